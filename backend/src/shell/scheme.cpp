/*
 * Answers requests to the app scheme and holds the web view to the embedded page. on_request
 * passes a POST to the registered handler and looks up any other request among the page's assets.
 * Asset and plain text answers both go through new_response, so both carry the content security
 * policy.
 */
#include "shell/scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/assets.h"

namespace velquor {
namespace {

// The text moves to the heap and the GBytes borrows its buffer, so the bytes are not copied again;
// the string is deleted with the last reference to them. The stream and the response hold
// references of their own, which is why both are released here. The headers are not, since the
// response takes them over.
WebKitURISchemeResponse* new_response(std::string text, int status, const char* content_type) {
    auto* body = new std::string(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", std::string(page_csp).c_str());
    soup_message_headers_append(headers, "Content-Type", content_type);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    return response;
}

void finish(WebKitURISchemeRequest* request, WebKitURISchemeResponse* response) {
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& posts = *static_cast<const PostHandler*>(data);
    if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") == 0) {
        // A handler that takes the request must also finish it; nothing is sent here afterwards.
        if (posts.handle != nullptr) posts.handle(request, posts.data);
        else finish_with_text(request, 405, "invalid request");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    AssetResponse asset = serve_asset(page_assets(), path != nullptr ? path : "/");
    finish(request, new_response(std::move(asset.body), asset.status, asset.content_type.c_str()));
}

// FALSE leaves the decision to WebKit, TRUE says it has been made here. Response decisions leave
// first because they are not navigation decisions and the cast below would not fit them. A new
// window is refused even for an address of the page itself.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_page_uri(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

} // namespace

void finish_with_text(WebKitURISchemeRequest* request, int status, const std::string& text) {
    finish(request, new_response(text, status, "text/plain; charset=utf-8"));
}

// The closing slash matters: without it, a host whose name merely begins with localhost would
// match too.
bool is_page_uri(const char* uri) { return uri != nullptr && g_str_has_prefix(uri, "app://localhost/"); }

void keep_on_page(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

// The context keeps its own copy of `posts` and deletes it when done, but only the pointer in
// posts.data is copied: what it points to must outlive the requests.
void register_app_scheme(WebKitWebContext* context, PostHandler posts) {
    webkit_web_context_register_uri_scheme(context, "app", on_request, new PostHandler(posts),
                                           [](gpointer data) { delete static_cast<PostHandler*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

} // namespace velquor
