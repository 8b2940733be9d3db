/*
 * Checks that environment lookups on Windows answer UTF-8 and tell an unset variable from an empty
 * one, then follows APPDATA through to the data folder built from it. Changes go through the
 * scoped helpers, except where a test needs the Windows call itself.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/env.h"
#include "store/data_dir.h"
#include "support/temp_env.h"
#include "util/path_text.h"

namespace velquor {
namespace {

struct EnvCase {
    const char* name;
    std::string value;
};

// Cut to 40 bytes so that the value of over 1000 bytes does not flood the test output.
void PrintTo(const EnvCase& c, std::ostream* out) { *out << c.name << "=" << c.value.substr(0, 40); }

class WindowsEnv : public ::testing::TestWithParam<EnvCase> {};

TEST_P(WindowsEnv, ValuesComeBackAsUtf8) {
    testing::ScopedEnv env;
    env.set(GetParam().name, GetParam().value);
    EXPECT_EQ(platform::env(GetParam().name), GetParam().value);
    env.unset(GetParam().name);
    EXPECT_EQ(platform::env(GetParam().name), std::nullopt);
}

// The Japanese characters and the euro sign lie outside Latin-1, so a lookup through a narrow code
// page could not bring all these values back.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowsEnv,
    ::testing::Values(EnvCase{"APPDATA", "C:\\Users\\Jürgen\\AppData\\Roaming"},
                      EnvCase{"LOCALAPPDATA", "C:\\Users\\日本\\AppData\\Local"},
                      EnvCase{"COMPUTERNAME", "BÜRO-PC"},
                      EnvCase{"ProgramW6432", "C:\\Program Files"},
                      EnvCase{"ProgramFiles", "D:\\Programme (x86) €"},
                      // Longer than the first buffer, so the lookup has to grow it.
                      EnvCase{"VELQUOR_LONG", std::string(1000, 'x') + "ä"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsEnvLookup, EmptyIsNotUnsetAndNamesIgnoreCase) {
    testing::ScopedEnv env;
    env.set("VELQUOR_PROBE", "Wert");
    EXPECT_EQ(platform::env("velquor_probe"), "Wert");
    // SetEnvironmentVariableW keeps a variable with an empty value, whereas the C runtime's
    // _putenv_s would remove it.
    ASSERT_TRUE(SetEnvironmentVariableW(L"VELQUOR_PROBE", L""));
    EXPECT_EQ(platform::env("VELQUOR_PROBE"), "");
    // The system fills these in for every user.
    EXPECT_TRUE(platform::env("COMPUTERNAME").has_value());
    EXPECT_TRUE(platform::env("ProgramFiles").has_value());
}

TEST(WindowsEnvLookup, DataFolderUnderANonAsciiAppdata) {
    testing::IsolatedUser user;
    auto appdata = user.root() / path_from_utf8("Roaming Jürgen");
    user.env().set("APPDATA", utf8_of(appdata));
    EXPECT_EQ(platform::appdata_folder(), appdata);
    auto folder = data_dir();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(*folder, appdata / "Velquor");
    // The test never creates "Roaming Jürgen" itself, so the missing parent has to be made along
    // with the folder inside it.
    EXPECT_TRUE(std::filesystem::is_directory(appdata / "Velquor"));
    user.env().unset("APPDATA");
    EXPECT_EQ(data_dir().error(), "APPDATA ist nicht gesetzt");
}

} // namespace
} // namespace velquor
