#include "platform/stdio.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace velquor::platform {

void use_binary_stdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace velquor::platform
