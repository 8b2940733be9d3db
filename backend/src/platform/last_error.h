#pragma once
#include <string>
#include <system_error>

#include "util/io_error.h"

namespace velquor::platform {

// The calling thread's last system error, in the system's own category.
std::error_code last_error();

// Its text, as every German message that reports an I/O failure ends.
inline std::string last_io_error_text() { return io_error_text(last_error()); }

} // namespace velquor::platform
