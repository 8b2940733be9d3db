/*
 * Hands standard input to the caller as raw bytes from read(2), waiting again only when a signal
 * interrupted the call.
 */
#include "platform/stdio.h"

#include <unistd.h>

#include <cerrno>

namespace velquor::platform {

// POSIX streams never translate.
void use_binary_stdio() {}

std::size_t read_stdin(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;
    }
}

} // namespace velquor::platform
