#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace velquor::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    void remember(const std::string& name);
    std::map<std::string, std::optional<std::string>> saved_;
};

// A test's own user: APPDATA, LOCALAPPDATA, HOME and XDG folders in a fresh
// temporary folder, so that nothing touches the real home folder.
class IsolatedUser {
public:
    IsolatedUser();
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path appdata() const { return dir_.path() / "appdata"; }
    std::filesystem::path data_folder() const { return appdata() / "Velquor"; }
    ScopedEnv& env() { return env_; }

private:
    TempDir dir_;
    ScopedEnv env_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

} // namespace velquor::testing
