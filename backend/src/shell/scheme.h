#pragma once
#include <webkit2/webkit2.h>

namespace velquor {

// The page's address inside the program.
inline constexpr const char* page_uri = "app://localhost/index.html";

// Serves the embedded page under app:// with its content security policy.
void register_app_scheme(WebKitWebContext* context);

} // namespace velquor
