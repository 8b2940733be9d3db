#include "platform/stdio.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace velquor::platform {

void use_binary_stdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::size_t read_stdin(char* buffer, std::size_t size) {
    // _read takes an unsigned count; a pipe hands over what it holds.
    int got = _read(_fileno(stdin), buffer, static_cast<unsigned>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

} // namespace velquor::platform
