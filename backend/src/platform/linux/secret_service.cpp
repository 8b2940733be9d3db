/*
 * Stores, finds and removes secrets in the user's Secret Service through libsecret's blocking
 * calls. The three functions share one schema and the same two attributes, service and account, so
 * what store writes is what lookup and clear match. libsecret hands over its errors and secrets as
 * allocated memory, which is copied into strings and freed here.
 */
#include "platform/linux/secret_service.h"

#include <libsecret/secret.h>

#include <memory>

namespace velquor::platform::linux_secret {
namespace {

// The schema is static because callers get a pointer to it. Its name and attribute names are part
// of every search: after a change to them, secrets stored earlier are no longer found.
const SecretSchema* schema() {
    static const SecretSchema schema = {
        "de.velquor.Secret",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// Takes ownership of the error; the text is copied into the result before the error is freed.
std::string describe(GError* error) {
    std::unique_ptr<GError, ErrorFree> owned(error);
    return std::string("Schlüsselbund nicht verfügbar: ") + (error && error->message ? error->message : "unbekannter Fehler");
}

} // namespace

std::expected<std::optional<std::string>, std::string> lookup(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                account.c_str(), nullptr);
    // A null secret comes back both on failure and when nothing matches, so the error is tested
    // first. "Not found" is a success with an empty optional.
    if (error != nullptr) return std::unexpected(describe(error));
    if (secret == nullptr) return std::optional<std::string>();
    std::string value(secret);
    secret_password_free(secret); // wipes the copy libsecret kept
    return std::optional<std::string>(std::move(value));
}

std::expected<void, std::string> store(const std::string& service, const std::string& account,
                                       const std::string& label, const std::string& secret) {
    GError* error = nullptr;
    // Storing under the same service and account replaces the earlier secret. The attribute list
    // has no count, so the closing nullptr is what ends it.
    gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                                 nullptr, &error, "service", service.c_str(), "account",
                                                 account.c_str(), nullptr);
    if (error != nullptr) return std::unexpected(describe(error));
    if (!stored) return std::unexpected(std::string("Schlüsselbund nicht verfügbar: nicht gespeichert"));
    return {};
}

std::expected<void, std::string> clear(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    // The return value only says whether something was removed. It is ignored, so clearing a
    // secret that does not exist succeeds.
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                               nullptr);
    if (error != nullptr) return std::unexpected(describe(error));
    return {};
}

} // namespace velquor::platform::linux_secret
