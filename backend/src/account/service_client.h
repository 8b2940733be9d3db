#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/build_settings.h"
#include "util/json_text.h"

namespace velquor {

// Where requests go and how long one may take. Tests point it at a local
// service and shorten the limit; the program uses default_service().
struct ServiceEndpoint {
    std::string base;
    std::chrono::milliseconds time_limit{15000};
};

ServiceEndpoint default_service();

// The failure of one request: the text for the user, and the status of the
// service's error answer (0 when no answer arrived or a success was not JSON).
struct ServiceError {
    std::string message;
    std::uint16_t status = 0;
};

inline constexpr std::string_view unreachable_text = "Der Server ist nicht erreichbar. Bitte Internetverbindung prüfen.";
// A success answer whose body is not one JSON value.
inline constexpr std::string_view unreadable_answer_text =
    "Die Antwort des Servers konnte nicht gelesen werden (kein gültiges JSON).";

// A success answer nested deeper than the program reads (json_read_depth):
// what any computer can send stays within it.
std::string too_deep_answer_text();

// The user's message for an error code the service answered with.
std::string_view service_error_message(std::string_view code);

// One request: "GET" or "POST", a path beginning with "/", an optional JSON
// body and an optional session token. Blocks for the whole exchange.
std::expected<Json, ServiceError> service_request(const ServiceEndpoint& endpoint, std::string_view method,
                                                  std::string_view path, const std::optional<Json>& body,
                                                  const std::optional<std::string>& token);

} // namespace velquor
