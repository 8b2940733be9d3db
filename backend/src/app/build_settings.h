#pragma once
#include <string_view>

// What the build fixes about the program (CMake cache variables); nothing at
// run time changes it. Below the account and the update modules, which both
// talk to the one service.
namespace velquor {

// The online service: scheme and host, no trailing "/"; empty when the build
// names none.
std::string_view service_base_address();

// The Ed25519 key every update must be signed with, in standard base64;
// empty when the build trusts none.
std::string_view update_public_key();

} // namespace velquor
