#pragma once
#include <webkit2/webkit2.h>

#include <string>

namespace velquor {

// The page's address inside the program.
inline constexpr const char* page_uri = "app://localhost/index.html";

// True for an address inside the embedded page.
bool is_page_uri(const char* uri);

// Keeps `view` on the embedded page: navigation elsewhere and new windows
// are refused, so no other page ever reaches the bridge.
void keep_on_page(WebKitWebView* view);

// What takes the page's POST requests: they are no assets, so the scheme
// only hands them on.
struct PostHandler {
    void (*handle)(WebKitURISchemeRequest* request, gpointer data) = nullptr;
    gpointer data = nullptr;
};

// Serves the embedded page under app:// with its content security policy.
void register_app_scheme(WebKitWebContext* context, PostHandler posts);

// Finishes `request` with a short plain text.
void finish_with_text(WebKitURISchemeRequest* request, int status, const std::string& text);

} // namespace velquor
