#pragma once
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One HTTP(S) exchange. TLS certificates and host names are verified, and no
// redirect is followed: a 3xx answer comes back as it is, so a request never
// ends up at another host than the one it names.
namespace velquor::platform {

struct HttpRequest {
    std::string method; // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body; // none: no body is sent, not even an empty one
    // Bounds the whole exchange: name resolution, connecting, sending, waiting, reading.
    std::chrono::milliseconds time_limit{15000};
};

struct HttpResponse {
    int status = 0;
    std::string body;
};

// Larger answers are refused rather than held in memory.
inline constexpr std::size_t max_http_body = 64u * 1024 * 1024;

// The answer, or the client's description of why none arrived (no connection,
// TLS, time limit, an answer above max_http_body).
std::expected<HttpResponse, std::string> http_send(const HttpRequest& request);

// The streaming form for large downloads. `on_status` runs once when the
// answer's status is known, before any body; `on_chunk` then receives the body
// in pieces of at most http_chunk_size bytes. Either returning false stops the
// transfer at once.
inline constexpr std::size_t http_chunk_size = 64 * 1024;

struct HttpStreamHandlers {
    std::function<bool(int status)> on_status;
    std::function<bool(std::string_view chunk)> on_chunk;
};

struct HttpStreamOutcome {
    int status = 0;
    bool stopped = false; // a handler asked to stop; the body is incomplete
};

std::expected<HttpStreamOutcome, std::string> http_stream(const HttpRequest& request,
                                                          const HttpStreamHandlers& handlers);

} // namespace velquor::platform
