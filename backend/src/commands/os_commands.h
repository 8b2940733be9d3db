#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "platform/autostart.h"
#include "platform/autostart_text.h"

namespace velquor {

// The build's version, as CMake's project() names it.
inline constexpr std::string_view app_version_text = VELQUOR_VERSION;

// The only addresses open_url hands on: "https://" in lower case, 8 to 500
// UTF-8 bytes, no white space, no control character, none of " < > ^ |.
bool url_acceptable(std::string_view url);

std::expected<void, std::string> open_url(std::string_view url);

// Switches the sign-in start on with `engine` (nothing found: "Engine nicht
// gefunden.", nothing changes) or off.
std::expected<void, std::string> set_autostart(bool enabled, const std::optional<platform::EngineCommand>& engine);

// set_autostart, open_url, computer_name, app_version, quit_app,
// is_background, exit_background.
void add_os_commands(std::vector<Command>& table);

} // namespace velquor
