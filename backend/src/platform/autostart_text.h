#pragma once
#include <string>
#include <string_view>

#include "platform/autostart.h"

// How the sign-in start names the engine, on each system. Kept beside the
// registration so that the platform code needs nothing from the commands.
namespace velquor {

// "\"PROGRAM\" \"ARG\"... --autostart"; invalid UTF-8 becomes U+FFFD.
std::string engine_command_text(const platform::EngineCommand& engine);

// The value handed to `reg /d`: every double quote escaped with a backslash,
// the whole in one pair of double quotes.
std::string reg_data_argument(std::string_view command_text);

// The Exec line of the Linux autostart entry: the same command, quoted as
// desktop entries require.
std::string desktop_exec_line(const platform::EngineCommand& engine);

} // namespace velquor
