#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "platform/autostart.h"

namespace velquor {

inline constexpr std::string_view app_version_text = "0.3.19";

// The only addresses open_url hands on: "https://" in lower case, 8 to 500
// UTF-8 bytes, no white space, no control character, none of " < > ^ |.
bool url_acceptable(std::string_view url);

// "\"PROGRAM\" \"ARG\"... --autostart"; invalid UTF-8 becomes U+FFFD.
std::string engine_command_text(const platform::EngineCommand& engine);

// The value handed to `reg /d`: every double quote escaped with a backslash,
// the whole in one pair of double quotes.
std::string reg_data_argument(std::string_view command_text);

// The Exec line of the Linux autostart entry: the same command, quoted as
// desktop entries require.
std::string desktop_exec_line(const platform::EngineCommand& engine);

std::expected<void, std::string> open_url(std::string_view url);

// Switches the sign-in start on with `engine` (nothing found: "Engine nicht
// gefunden.", nothing changes) or off.
std::expected<void, std::string> set_autostart(bool enabled, const std::optional<platform::EngineCommand>& engine);

// set_autostart, open_url, computer_name, app_version, quit_app,
// is_background, exit_background.
void add_os_commands(std::vector<Command>& table);

} // namespace velquor
