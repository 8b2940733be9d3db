// A stand-in child for the process tests: writes the arguments it got, as the
// C runtime split them and as CommandLineToArgvW splits them, to the file
// that VELQUOR_ECHO_FILE names, then exits with VELQUOR_ECHO_EXIT (or 0).
#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/env.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "util/path_text.h"

namespace {

nlohmann::json arguments_of(int count, wchar_t** values) {
    auto list = nlohmann::json::array();
    for (int i = 1; i < count; ++i) list.push_back(velquor::platform::utf8_from_wide(values[i]));
    return list;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    int shell_count = 0;
    velquor::platform::LocalMemory<wchar_t*> shell(CommandLineToArgvW(GetCommandLineW(), &shell_count));
    nlohmann::json report{{"crt", arguments_of(argc, argv)},
                          {"shell", shell ? arguments_of(shell_count, shell.get()) : nullptr},
                          {"console", GetConsoleWindow() != nullptr}};
    if (auto file = velquor::platform::env("VELQUOR_ECHO_FILE")) {
        std::ofstream out(velquor::path_from_utf8(*file), std::ios::binary);
        out << report.dump();
    }
    auto code = velquor::platform::env("VELQUOR_ECHO_EXIT");
    return code ? std::stoi(*code) : 0;
}
