/*
 * Asks the service for an update and lets a manifest through only after a fixed chain of checks.
 * The answer is parsed, its signature is verified over the payload text, and only then is that
 * payload parsed and its version compared with the program's own. The remaining details are
 * checked last, for a newer version only. An empty optional means no update, an error text means
 * the answer was refused or could not be fetched.
 */
#include "update/update_check.h"

#include <algorithm>

#include "app/build_settings.h"
#include "platform/http.h"
#include "update/ed25519.h"
#include "update/version.h"
#include "util/base64.h"
#include "util/utf8.h"

namespace velquor {
namespace {

constexpr std::string_view invalid_answer_text = "Antwort des Servers ist ungültig";

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The address must be exactly the one built from the source's base and the file name, so a
// manifest cannot send the download elsewhere. Only the length of sha256 is checked; 64 characters
// that are not hex digits can never equal the digest computed after the download.
bool valid_manifest(const UpdateManifest& manifest, const UpdateSource& source) {
    return valid_installer_name(manifest.file) && manifest.url == source.base + "/v1/update/file/" + manifest.file &&
           manifest.size >= 1 && manifest.size <= max_installer_size && manifest.sha256.size() == 64;
}

} // namespace

UpdateSource default_update_source() {
    return UpdateSource{std::string(service_base_address()), std::string(update_public_key()), VELQUOR_VERSION};
}

std::expected<std::optional<UpdateManifest>, std::string> check_update(const UpdateSource& source) {
    platform::HttpRequest request{"GET", source.base + "/v1/update", {}, std::nullopt, source.check_limit};
    auto response = platform::http_send(request);
    if (!response) return std::unexpected(response.error());
    if (response->status >= 400) return std::unexpected("HTTP-Status " + std::to_string(response->status));
    if (!is_valid_utf8(response->body)) return std::unexpected(std::string("stream did not contain valid UTF-8"));

    auto answer = parse_answer(response->body);
    if (!answer) return std::unexpected(std::string(invalid_answer_text));
    // Only the JSON boolean true counts; a number or the text "true" goes on to read_signed.
    if (answer->value.is_object()) {
        auto none = answer->value.find("none");
        if (none != answer->value.end() && *none == Json(true)) return std::nullopt;
    }
    auto signed_manifest = read_signed(*answer);
    if (!signed_manifest) return std::unexpected(std::string(invalid_answer_text));

    // The key is examined before the signature, so an unusable key gets its own message and is not
    // reported as a signature that does not match.
    auto key = base64_decode(source.public_key);
    if (!key || key->size() != 32) return std::unexpected(std::string("Schlüssel ungültig"));
    if (auto usable = check_ed25519_public_key(*key); !usable) return std::unexpected(usable.error());
    auto signature = base64_decode(signed_manifest->signature);
    if (!signature || signature->size() != 64) return std::unexpected(std::string("Signatur ungültig"));
    if (!verify_ed25519(*key, *signature, signed_manifest->payload))
        return std::unexpected(std::string("Signatur des Updates stimmt nicht"));

    // Must stay after the verification: nothing inside the payload is used until its signature has
    // matched.
    auto payload = parse_answer(signed_manifest->payload);
    auto manifest = payload ? read_manifest(*payload) : std::nullopt;
    if (!manifest) return std::unexpected(std::string(invalid_answer_text));

    auto offered = parse_version(manifest->version);
    if (!offered) return std::unexpected(std::string("Version ungültig"));
    auto own = parse_version(source.own_version);
    if (!own) return std::unexpected(std::string("Version ungültig"));
    // Parts compare as numbers, so 1.10.0 is newer than 1.9.5. An equal or older offer ends here
    // as no update, before its other details are looked at.
    if (!(*offered > *own)) return std::nullopt; // std::array compares major first

    if (!valid_manifest(*manifest, source)) return std::unexpected(std::string("Update-Angaben sind ungültig"));
    // The installer's hash is compared as plain text with lower-case hex, so capitals must go
    // here.
    manifest->sha256 = lower_ascii(std::move(manifest->sha256));
    return manifest;
}

} // namespace velquor
