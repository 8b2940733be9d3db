#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/windows/command_line.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "support/cmdhost_runner.h"
#include "support/temp_env.h"
#include "util/path_text.h"

namespace velquor {
namespace {

// The spelling reg expects, with the hive in front; registry_value names the same key without it,
// and the two must stay in step.
const std::string run_key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct RegOutput {
    DWORD exit_code = 0;
    std::string text;
};

// Runs the system's reg with these arguments, its output into a file.
RegOutput run_reg(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    std::vector<std::wstring> wide;
    for (const auto& argument : arguments) wide.push_back(platform::wide_from_utf8(argument));
    auto line = platform::windows_command_line(L"reg.exe", wide);
    if (!line) return {1, "cannot quote"};
    // TRUE makes the file handle inheritable; together with the TRUE passed to CreateProcessW it
    // lets reg write into the file.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    platform::KernelHandle file(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {1, "cannot open the output file"};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // STARTF_USESTDHANDLES applies to all three handles, so the input has to be given as well.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file.get();
    startup.hStdError = file.get();
    PROCESS_INFORMATION process{};
    // This text stands for a failed start. It is cleared once reg has run, and only an empty text
    // lets the output file be read.
    RegOutput result{1, "cannot start reg"};
    // Without an application name the program is looked up from the first word of the line.
    // CreateProcessW may change the line while it works, so it needs a writable buffer.
    if (CreateProcessW(nullptr, line->data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process)) {
        platform::KernelHandle started(process.hProcess), thread(process.hThread);
        WaitForSingleObject(started.get(), INFINITE);
        GetExitCodeProcess(started.get(), &result.exit_code);
        result.text.clear();
    }
    file.reset(); // reg's output is read back below
    if (result.text.empty()) result.text = testing::read_file(output);
    return result;
}

// The data of the Run value "Velquor" as the registry holds it, or nothing.
std::optional<std::string> registry_value() {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    DWORD size = 0;
    // The first call only asks for the size, in bytes and with the terminating null; a missing
    // value ends here.
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"Velquor", RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"Velquor", RRF_RT_REG_SZ, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Cuts the terminator off: a value of three characters takes 8 bytes, gives a string of 4 and
    // ends up with 3.
    data.resize(wcsnlen(data.c_str(), data.size()));
    return platform::utf8_from_wide(data);
}

struct InstallCase {
    const char* name;
    const char* folder; // UTF-8
};

void PrintTo(const InstallCase& c, std::ostream* out) { *out << c.name; }

// The command host and a stand-in engine in an install folder with blanks;
// the Run value is removed before and after, so that each test starts clean.
class Autostart : public ::testing::TestWithParam<InstallCase> {
protected:
    Autostart() {
        std::filesystem::create_directories(folder());
        std::filesystem::copy_file(VELQUOR_CMDHOST, folder() / "velquor.exe");
        std::filesystem::copy_file(VELQUOR_ARGV_ECHO, engine());
        // The result is ignored, since reg also fails when there is nothing to delete. Without /f
        // it would ask for confirmation.
        run_reg({"delete", run_key, "/v", "Velquor", "/f"}, user_.root() / "reg.txt");
    }
    // The body runs before user_ is destroyed, so the folder for reg.txt still exists.
    ~Autostart() override { run_reg({"delete", run_key, "/v", "Velquor", "/f"}, user_.root() / "reg.txt"); }

    std::filesystem::path folder() const { return user_.root() / "Program Files" / path_from_utf8(GetParam().folder); }
    std::filesystem::path engine() const { return folder() / "velquor-engine.exe"; }
    // The path contains blanks in every case, so it must be stored in quotes, with the switch
    // outside them: "...\Velquor App\velquor-engine.exe" --autostart.
    std::string expected() const { return "\"" + utf8_of(engine()) + "\" --autostart"; }

    // Each call starts a new host process from the install folder, so only the registry carries
    // state from one call to the next.
    testing::CmdhostRun set_autostart(bool enabled) {
        Json request{{"id", 1}, {"cmd", "set_autostart"}, {"args", {{"enabled", enabled}}}};
        return testing::run_cmdhost({}, to_json_text(request) + "\n", folder() / "velquor.exe");
    }

    // The data of the value as reg query shows it, or nothing when reg finds
    // none. reg writes in the console's code page, so only ASCII compares exactly.
    std::optional<std::string> queried() {
        RegOutput out = run_reg({"query", run_key, "/v", "Velquor"}, user_.root() / "reg.txt");
        if (out.exit_code != 0) return std::nullopt;
        std::istringstream lines(out.text);
        for (std::string line; std::getline(lines, line);) {
            // getline removes the line feed but leaves the carriage return of a Windows line end,
            // which would spoil the comparison.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string marker = "Velquor    REG_SZ    ";
            auto at = line.find(marker);
            if (at != std::string::npos) return line.substr(at + marker.size());
        }
        // The value exists but not as the expected text type. Returning the output instead of
        // nothing keeps this from passing as not registered.
        return "(no REG_SZ value in: " + out.text + ")";
    }

    void expect_registered() {
        EXPECT_EQ(registry_value(), expected());
        auto shown = queried();
        ASSERT_TRUE(shown.has_value()) << "reg query does not find the value";
        // Looks at the whole expected text, because the path above the install folder may hold
        // other characters too. For such a path it is enough that reg finds the value; the exact
        // comparison is the one through the API.
        bool ascii = std::ranges::all_of(expected(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) EXPECT_EQ(shown, expected());
    }

    testing::IsolatedUser user_;
};

TEST_P(Autostart, EnableStoresTheQuotedEngineCommandAndDisableRemovesIt) {
    // Confirms that the constructor's delete worked, as a value left from before could hide a
    // failed enable.
    ASSERT_EQ(queried(), std::nullopt);
    auto enabled = set_autostart(true);
    EXPECT_EQ(testing::answer_for(enabled, 1), Json({{"id", 1}, {"ok", nullptr}})) << enabled.stderr_text;
    expect_registered();

    // Enabling again replaces the value instead of failing.
    EXPECT_EQ(testing::answer_for(set_autostart(true), 1), Json({{"id", 1}, {"ok", nullptr}}));
    expect_registered();

    auto disabled = set_autostart(false);
    EXPECT_EQ(testing::answer_for(disabled, 1), Json({{"id", 1}, {"ok", nullptr}})) << disabled.stderr_text;
    EXPECT_EQ(queried(), std::nullopt);
    EXPECT_EQ(registry_value(), std::nullopt);
    // Disabling what is not registered is no failure.
    EXPECT_EQ(testing::answer_for(set_autostart(false), 1), Json({{"id", 1}, {"ok", nullptr}}));
}

TEST_P(Autostart, WithoutAnEngineNothingIsRegistered) {
    std::filesystem::remove(engine());
    auto enabled = set_autostart(true);
    EXPECT_EQ(testing::answer_for(enabled, 1), Json({{"id", 1}, {"err", "Engine nicht gefunden."}}));
    EXPECT_EQ(queried(), std::nullopt);
}

// The umlaut checks the way of the path from UTF-8 to the registry's wide text and back.
INSTANTIATE_TEST_SUITE_P(Folders, Autostart,
                         ::testing::Values(InstallCase{"blanks", "Velquor App"},
                                           InstallCase{"umlaut", "Velquor Büro"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velquor
