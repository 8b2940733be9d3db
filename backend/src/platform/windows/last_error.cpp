/*
 * Wraps the calling thread's GetLastError value; ask before another system call replaces it.
 */
#include "platform/last_error.h"

#include <windows.h>

namespace velquor::platform {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

} // namespace velquor::platform
