#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

// Protection of small secrets bound to the current user account: what one
// account protects, only the same account can turn back. Windows uses the
// data protection interface; Linux seals under a key the user's Secret
// Service keeps.
namespace velquor::platform {

// Protects (`protect` true) or unprotects `data`. The error is a technical
// description for logs and tests; callers show their own message.
std::expected<std::vector<std::uint8_t>, std::string> account_protect(std::span<const std::uint8_t> data, bool protect);

} // namespace velquor::platform
