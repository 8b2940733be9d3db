#include "platform/memory.h"

namespace velquor::platform {

// The process heap keeps freed blocks on its own.
void keep_freed_memory_for_reuse() {}

} // namespace velquor::platform
