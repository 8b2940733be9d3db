#include "platform/url_handler.h"

#include <unistd.h>

#include <climits>

#include "platform/env.h"
#include "platform/process.h"
#include "util/utf8.h"

namespace velquor::platform {

std::error_code open_with_default_handler(const std::string& url) {
    // An argument vector: the address reaches xdg-open as one argument, never a shell.
    return start_detached("xdg-open", {url});
}

std::string computer_name() {
    if (auto name = env("COMPUTERNAME")) return is_valid_utf8(*name) ? *name : std::string();
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    std::string name(host);
    return is_valid_utf8(name) ? name : std::string();
}

} // namespace velquor::platform
