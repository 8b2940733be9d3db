#pragma once
#include <string>
#include <system_error>

namespace velquor::platform {

// Hands an already checked web address to the user's default handler,
// without a shell and without waiting for it.
std::error_code open_with_default_handler(const std::string& url);

// The computer's name: COMPUTERNAME when set, else the host name; empty
// when neither is known or valid UTF-8.
std::string computer_name();

} // namespace velquor::platform
