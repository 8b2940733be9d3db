/*
 * Sends one JSON request to the service and turns the outcome into either a parsed value or a
 * message for the user with a status. Error answers are reduced to their code, which is looked up
 * in a fixed table, so no text from the service reaches the user. Status 0 marks failures that are
 * not an error answer, which lets callers react to a 401 alone.
 */
#include "account/service_client.h"

#include <array>
#include <utility>

#include "platform/http.h"
#include "util/json_depth.h"

namespace velquor {
namespace {

// The array size must match the number of entries: a larger one would add empty pairs, and an
// empty code would then find an empty message.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> error_messages{{
    {"bad_time", "Die Uhrzeit dieses PCs stimmt nicht. Bitte Datum und Uhrzeit prüfen."},
    {"rate_limited", "Zu viele Versuche. Bitte später erneut probieren."},
    {"invalid_code", "Der Code ist falsch oder abgelaufen."},
    {"invalid_auth", "Die Anmeldung konnte nicht verarbeitet werden. Bitte VELQUOR aktualisieren."},
    {"unauthorized", "Nicht angemeldet."},
    {"invalid_email", "Bitte eine gültige E-Mail-Adresse eingeben."},
    {"item_too_large", "Ein Eintrag ist zu groß für die Synchronisierung."},
    {"quota_exceeded", "Dein Konto hat die Höchstzahl an Einträgen erreicht."},
    {"invalid_request", "Die Anfrage ist abgelaufen. Bitte neu beginnen."},
    {"invalid_setup_token", "Die Bestätigung ist abgelaufen. Bitte neu beginnen."},
    {"invalid_credentials", "E-Mail oder Passwort stimmen nicht."},
}};

constexpr std::string_view fallback_message = "Der Server hat einen Fehler gemeldet.";

// Depth is checked before parsing, as for a success. A body that is too deep, not JSON, no object
// or without a text code ends in the fallback. The returned view points to a constant, not into
// body, so it stays valid afterwards.
std::string_view message_for_error_body(const std::string& body) {
    if (find_too_deep(body)) return fallback_message;
    auto value = parse_json_text(body);
    if (!value || !value->is_object()) return fallback_message;
    auto code = value->find("error");
    if (code == value->end() || !code->is_string()) return fallback_message;
    return service_error_message(code->get_ref<const std::string&>());
}

} // namespace

std::string too_deep_answer_text() {
    return "Die Antwort des Servers ist zu tief verschachtelt (mehr als " + std::to_string(json_read_depth) +
           " Ebenen).";
}

ServiceEndpoint default_service() { return ServiceEndpoint{std::string(service_base_address())}; }

std::string_view service_error_message(std::string_view code) {
    for (const auto& [known, message] : error_messages)
        if (known == code) return message;
    return fallback_message;
}

std::expected<Json, ServiceError> service_request(const ServiceEndpoint& endpoint, std::string_view method,
                                                  std::string_view path, const std::optional<Json>& body,
                                                  const std::optional<std::string>& token) {
    platform::HttpRequest request;
    request.method = std::string(method);
    // The two parts are joined as they are, so the base must not end in a slash.
    request.url = endpoint.base + std::string(path);
    request.time_limit = endpoint.time_limit;
    request.headers.emplace_back("Accept", "application/json");
    if (token) request.headers.emplace_back("Authorization", "Bearer " + *token);
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = to_json_text(*body); // compact, members sorted by name
    }

    // The client's own description is dropped: the user gets one clear text,
    // and nothing of the request (its token above all) can leak through it.
    auto response = platform::http_send(request);
    if (!response) return std::unexpected(ServiceError{std::string(unreachable_text), 0});

    // Anything below 400 counts as success, 3xx included, and must carry a JSON body.
    if (response->status < 400) {
        // Refused before it is built: every later copy or write of the value
        // nests one call per level.
        if (find_too_deep(response->body)) return std::unexpected(ServiceError{too_deep_answer_text(), 0});
        // The parser's own message may quote the answer, which can hold a token.
        auto value = parse_json_text(response->body);
        if (!value) return std::unexpected(ServiceError{std::string(unreadable_answer_text), 0});
        return std::move(*value);
    }
    // Capped before narrowing to 16 bits: 65937 would otherwise wrap to 401 and sign the user out.
    auto status = static_cast<std::uint16_t>(response->status > 0xFFFF ? 0xFFFF : response->status);
    return std::unexpected(ServiceError{std::string(message_for_error_body(response->body)), status});
}

} // namespace velquor
