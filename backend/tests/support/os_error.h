#pragma once
#include <string>
#include <system_error>

#include "util/io_error.h"

namespace velquor::testing {

// The I/O error texts the store's tests provoke, as this system words them.
// Windows words its messages per release and language, so there only the
// code is fixed and the message is the system's own.
#ifdef _WIN32
inline std::string is_a_directory_text() { return io_error_text(std::error_code(5, std::system_category())); }
inline std::string missing_folder_text() { return io_error_text(std::error_code(3, std::system_category())); }
inline std::string file_not_found_text() { return io_error_text(std::error_code(2, std::system_category())); }
#else
inline std::string is_a_directory_text() { return "Is a directory (os error 21)"; }
inline std::string missing_folder_text() { return "No such file or directory (os error 2)"; }
inline std::string file_not_found_text() { return "No such file or directory (os error 2)"; }
#endif

} // namespace velquor::testing
