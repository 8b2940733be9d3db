/*
 * Words an error code as its message plus its number.
 */
#include "util/io_error.h"

namespace velquor {

std::string io_error_text(std::error_code ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

} // namespace velquor
