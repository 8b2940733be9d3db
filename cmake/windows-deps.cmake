# The Windows build's libraries, as the same targets the Linux build gets
# from find_package and pkg-config, so the rest of the build is shared.

# nlohmann/json is header-only: include it from a folder that holds nothing
# but nlohmann/, so no other host header can slip into the Windows build.
set(VELQUOR_JSON_INCLUDE ${CMAKE_BINARY_DIR}/nlohmann-only)
file(MAKE_DIRECTORY ${VELQUOR_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${VELQUOR_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VELQUOR_JSON_INCLUDE})

# libgcrypt and libgpg-error from the MinGW packages, linked statically.
find_path(VELQUOR_GCRYPT_INCLUDE gcrypt.h REQUIRED)
find_library(VELQUOR_GCRYPT_LIB NAMES libgcrypt.a REQUIRED)
find_library(VELQUOR_GPG_ERROR_LIB NAMES libgpg-error.a REQUIRED)
add_library(PkgConfig::GCRYPT INTERFACE IMPORTED)
set_target_properties(PkgConfig::GCRYPT PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VELQUOR_GCRYPT_INCLUDE}
  INTERFACE_LINK_LIBRARIES "${VELQUOR_GCRYPT_LIB};${VELQUOR_GPG_ERROR_LIB};ws2_32")

# The system libraries the Windows platform layer calls into.
set(VELQUOR_WINDOWS_SYSTEM_LIBS crypt32 winhttp advapi32 bcrypt ws2_32 shell32 ole32 shlwapi)
