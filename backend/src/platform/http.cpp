#include "platform/http.h"

namespace velquor::platform {

// Each system provides the transport through http_stream; the whole answer
// is gathered here, the same on all of them.
std::expected<HttpResponse, std::string> http_send(const HttpRequest& request) {
    HttpResponse response;
    bool too_large = false;
    HttpStreamHandlers handlers{nullptr, [&](std::string_view chunk) {
                                    if (response.body.size() + chunk.size() > max_http_body) {
                                        too_large = true;
                                        return false;
                                    }
                                    response.body.append(chunk);
                                    return true;
                                }};
    auto outcome = http_stream(request, handlers);
    if (!outcome) return std::unexpected(outcome.error());
    if (too_large) return std::unexpected(std::string("Antwort ist zu groß"));
    response.status = outcome->status;
    return response;
}

} // namespace velquor::platform
