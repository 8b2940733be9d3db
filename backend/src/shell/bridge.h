#pragma once
#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_context.h"
#include "commands/dispatcher.h"

namespace velquor {

// Everything a page call needs; lives as long as the content manager.
struct BridgeTarget {
    CommandRuntime& runtime;
    AppContext& context;
    GMainContext* loop;
    WebKitWebView* view = nullptr; // calls are answered only while it shows the embedded page
    // Long texts the page sent ahead of the call that names them, by key.
    std::vector<std::pair<std::string, std::string>> uploads;
};

// Installs window.__velquor (invoke, listen) at document start and routes
// the page's calls to the command table.
void install_bridge(WebKitUserContentManager* manager, BridgeTarget& target);

// Takes the page's POST requests to the app scheme: the long texts of calls.
void take_upload(WebKitURISchemeRequest* request, gpointer target);

} // namespace velquor
