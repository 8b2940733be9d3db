#pragma once
#include <string>
#include <system_error>

namespace velquor {

// The system's message for a failed file or process operation, followed by
// " (os error N)". Every German message that reports an I/O failure appends this.
std::string io_error_text(std::error_code ec);

} // namespace velquor
