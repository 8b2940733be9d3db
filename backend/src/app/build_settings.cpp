/*
 * Hands out the service address and the update key the build passes as macros; without either one,
 * compiling stops.
 */
#include "app/build_settings.h"

#if !defined(VELQUOR_SERVICE_URL) || !defined(VELQUOR_UPDATE_PUBLIC_KEY)
#error "VELQUOR_SERVICE_URL and VELQUOR_UPDATE_PUBLIC_KEY must be set by the build"
#endif

namespace velquor {

std::string_view service_base_address() { return VELQUOR_SERVICE_URL; }

std::string_view update_public_key() { return VELQUOR_UPDATE_PUBLIC_KEY; }

} // namespace velquor
