#pragma once
#include <system_error>

namespace velquor::platform {

// The calling thread's last system error, in the system's own category.
std::error_code last_error();

} // namespace velquor::platform
