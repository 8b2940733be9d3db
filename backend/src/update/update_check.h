#pragma once
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/build_settings.h"
#include "update/manifest.h"

namespace velquor {

// Where updates come from and whom they must be signed by. The program uses
// default_update_source(); tests point it at a local service and their own key.
struct UpdateSource {
    std::string base;       // the service's base address
    std::string public_key; // Ed25519 public key, standard base64
    std::string own_version;
    std::chrono::milliseconds check_limit{10000};
    std::chrono::milliseconds download_limit{300000};
};

// The build's service address, update-signing key and version.
UpdateSource default_update_source();

inline constexpr std::uint64_t max_installer_size = 209'715'200; // 200 MiB

// Asks the service for a newer version: a validated manifest (sha256 in
// lower case), nothing when there is none, or the reason for refusing it.
std::expected<std::optional<UpdateManifest>, std::string> check_update(const UpdateSource& source);

} // namespace velquor
