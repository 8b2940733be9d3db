#pragma once

namespace velquor::platform {

// Keeps freed large blocks for reuse instead of handing them back to the
// system: every save builds and frees several megabytes, and on a fresh page
// the first touch costs more than the work done in it.
void keep_freed_memory_for_reuse();

} // namespace velquor::platform
