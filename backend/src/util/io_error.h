#pragma once
#include <string>
#include <system_error>

namespace velquor {

// The system's message for a failed file or process operation, followed by
// " (os error N)". Every German message that reports an I/O failure appends this.
std::string io_error_text(std::error_code ec);

// The same text for the calling thread's last error (errno here, GetLastError on Windows).
std::string last_io_error_text();

} // namespace velquor
