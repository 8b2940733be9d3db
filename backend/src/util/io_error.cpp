#include "util/io_error.h"

#include "platform/last_error.h"

namespace velquor {

std::string io_error_text(std::error_code ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

std::string last_io_error_text() { return io_error_text(platform::last_error()); }

} // namespace velquor
