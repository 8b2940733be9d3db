/*
 * Opens a URL through a detached rundll32 process, and reads the computer name from the
 * environment, empty when unset or not UTF-8.
 */
#include "platform/url_handler.h"

#include "platform/env.h"
#include "platform/process.h"
#include "util/utf8.h"

namespace velquor::platform {

std::error_code open_with_default_handler(const std::string& url) {
    return start_detached("rundll32", {"url.dll,FileProtocolHandler", url});
}

std::string computer_name() {
    auto name = env("COMPUTERNAME");
    if (!name || !is_valid_utf8(*name)) return {};
    return *name;
}

} // namespace velquor::platform
