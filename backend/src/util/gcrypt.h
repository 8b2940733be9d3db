#pragma once

namespace velquor {

// Initialises libgcrypt once per process (version check, secure memory,
// initialisation finished). Every user of libgcrypt calls it first.
void ensure_gcrypt();

} // namespace velquor
