#include "util/gcrypt.h"

#include <mutex>

#include <gcrypt.h>

namespace velquor {

void ensure_gcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        gcry_check_version(GCRYPT_VERSION);
        // Key material is wiped by its owners; secure memory would need
        // privileges the program does not have.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

} // namespace velquor
