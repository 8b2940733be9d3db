#include "platform/autostart.h"

#include <windows.h>

#include <string_view>
#include <thread>

#include "platform/autostart_text.h"
#include "platform/windows/command_line.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "util/io_error.h"
#include "util/utf8.h"
#include "util/utf8_lossy.h"

namespace velquor::platform {
namespace {

constexpr const char* run_key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct RegResult {
    DWORD exit_code = 0;
    std::string standard_error;
};

// Runs reg without a console window, waits for it and keeps its error output.
std::expected<RegResult, std::error_code> run_reg(const std::vector<std::string>& arguments) {
    std::wstring line = L"reg";
    for (const auto& argument : arguments) {
        line += L' ';
        line += quote_windows_argument(wide_from_utf8(argument));
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    KernelHandle read_end, write_end;
    if (!CreatePipe(read_end.out(), write_end.out(), &inherit, 0))
        return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end.get();
    // Standard output is drained and dropped; reg's message comes on standard error.
    KernelHandle error_read, error_write;
    if (!CreatePipe(error_read.out(), error_write.out(), &inherit, 0))
        return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    SetHandleInformation(error_read.get(), HANDLE_FLAG_INHERIT, 0);
    startup.hStdError = error_write.get();

    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    KernelHandle process_handle(process.hProcess), thread_handle(process.hThread);
    // Our copies of the write ends go, or the reads below never see the end.
    write_end.reset();
    error_write.reset();

    std::string ignored;
    std::thread drain([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read_end.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) ignored.append(buffer, got);
    });
    RegResult result;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(error_read.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        result.standard_error.append(buffer, got);
    drain.join();
    if (WaitForSingleObject(process_handle.get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_handle.get(), &result.exit_code))
        return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    return result;
}

// Invalid UTF-8 becomes U+FFFD, then white space is trimmed at both ends.
std::string error_output_text(const std::string& raw) { return std::string(trim_white_space(utf8_lossy(raw))); }

} // namespace

std::expected<void, std::string> write_autostart(const EngineCommand& engine) {
    // run_reg quotes each argument for reg's own parsing; the command text
    // goes in as it is, or reg would store the escaping as well.
    auto result = run_reg({"add", run_key, "/v", "Velquor", "/t", "REG_SZ", "/f", "/d", engine_command_text(engine)});
    if (!result) return std::unexpected(io_error_text(result.error()));
    if (result->exit_code != 0) return std::unexpected(error_output_text(result->standard_error));
    return {};
}

std::expected<void, std::string> remove_autostart() {
    auto result = run_reg({"delete", run_key, "/v", "Velquor", "/f"});
    if (!result) return std::unexpected(io_error_text(result.error()));
    return {};
}

} // namespace velquor::platform
