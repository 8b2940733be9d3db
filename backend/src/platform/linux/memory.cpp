#include "platform/memory.h"

#include <malloc.h>

namespace velquor::platform {

void keep_freed_memory_for_reuse() {
    // Blocks up to the largest mapping threshold come from the heap, and the
    // heap's free top is given back only beyond what a large save uses.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

} // namespace velquor::platform
