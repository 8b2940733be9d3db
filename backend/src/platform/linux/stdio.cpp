#include "platform/stdio.h"

namespace velquor::platform {

// POSIX streams never translate.
void use_binary_stdio() {}

} // namespace velquor::platform
