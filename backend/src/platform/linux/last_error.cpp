/*
 * Wraps errno, so call it before another system call overwrites the value.
 */
#include "platform/last_error.h"

#include <cerrno>

namespace velquor::platform {

std::error_code last_error() { return {errno, std::system_category()}; }

} // namespace velquor::platform
