#pragma once
#include <webkit2/webkit2.h>

#include "app/app_context.h"
#include "commands/dispatcher.h"

namespace velquor {

// Everything a page call needs; lives as long as the content manager.
struct BridgeTarget {
    CommandRuntime& runtime;
    AppContext& context;
    GMainContext* loop;
    WebKitWebView* view = nullptr; // calls are answered only while it shows the embedded page
};

// Installs window.__velquor (invoke, listen) at document start and routes
// the page's calls to the command table.
void install_bridge(WebKitUserContentManager* manager, BridgeTarget& target);

} // namespace velquor
