/*
 * Gives tests temporary folders, environment changes that are undone, and whole-file reading and
 * writing. ScopedEnv saves a variable's value before its first change and puts the saved values
 * back when it is destroyed. IsolatedUser combines both: its environment member is declared after
 * its folder and so is destroyed first, which means the variables stop pointing into the folder
 * before it is removed. The environment belongs to the whole process, so these changes are seen by
 * other threads too.
 */
#include "support/temp_env.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/env.h"
#include "util/path_text.h"
#ifdef _WIN32
#include <stdlib.h>

#include "platform/windows/wide_text.h"
#endif

namespace velquor::testing {
namespace {

// Both the C runtime's copy and the system's own environment change, so that
// getenv, GetEnvironmentVariableW and child processes all see the value.
void put_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    std::wstring wide_value = value ? platform::wide_from_utf8(*value) : std::wstring();
    // An empty value removes the variable there; one set to "" stays a rare case we do not need.
    if (_wputenv_s(platform::wide_from_utf8(name).c_str(), wide_value.c_str()) != 0)
        throw std::runtime_error("cannot set " + name);
#else
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
#endif
}

} // namespace

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("velquor-test-" + std::to_string(random()));
        // create_directory returns false for a folder that already exists, so a name in use leads
        // to another random one and a folder is never shared.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
    // The error_code overloads keep failures here from throwing out of the destructor.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The iterator visits only what is inside the folder, so the folder itself needs its own call.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::~ScopedEnv() {
    // A variable that did not exist before was saved as an empty optional and is unset again.
    for (const auto& [name, value] : saved_) put_env(name, value);
}

void ScopedEnv::remember(const std::string& name) {
    // Only the value from before the first change counts. If a variable goes from "old" to "1" and
    // then "2", "old" is what comes back.
    if (saved_.contains(name)) return;
    saved_[name] = platform::env(name.c_str());
}

void ScopedEnv::set(const std::string& name, const std::string& value) {
    remember(name);
    put_env(name, value);
}

void ScopedEnv::unset(const std::string& name) {
    remember(name);
    put_env(name, std::nullopt);
}

IsolatedUser::IsolatedUser() {
    // Only the paths are set here; the folders below the root are not created. write_file makes
    // parent folders when a test puts a file there.
    const auto& root = dir_.path();
    env_.set("APPDATA", utf8_of(root / "appdata"));
    env_.set("LOCALAPPDATA", utf8_of(root / "localappdata"));
    env_.set("HOME", utf8_of(root / "home"));
    env_.set("XDG_CONFIG_HOME", utf8_of(root / "home/.config"));
    env_.set("XDG_DATA_HOME", utf8_of(root / "home/.local/share"));
    env_.set("VELQUOR_KEY_FILE", utf8_of(root / "key/key.bin"));
}

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are on Windows, so the bytes read equal those in the
    // file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace velquor::testing
