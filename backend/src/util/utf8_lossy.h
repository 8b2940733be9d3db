#pragma once
#include <string>
#include <string_view>

namespace velquor {

// `bytes` as UTF-8 text: each maximal ill-formed part becomes one U+FFFD,
// everything valid stays as it is. For names the system hands us as bytes.
std::string utf8_lossy(std::string_view bytes);

} // namespace velquor
