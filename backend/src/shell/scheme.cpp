#include "shell/scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/assets.h"

namespace velquor {
namespace {

void on_request(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    AssetResponse asset = serve_asset(page_assets(), path != nullptr ? path : "/");
    auto* body = new std::string(std::move(asset.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(asset.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, asset.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", std::string(page_csp).c_str());
    soup_message_headers_append(headers, "Content-Type", asset.content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

} // namespace

void register_app_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, "app", on_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

} // namespace velquor
