#include "engine/engine_start.h"

#include <cstdio>

#include "platform/env.h"
#include "platform/process.h"
#include "util/io_error.h"

namespace velquor {
namespace {

// Any file system entry of that name counts, even a dangling link.
bool entry_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// The folder the interpreter is installed under. An empty value is treated as
// unset: it would make the interpreter's path relative to the working folder.
// The value is UTF-8, which Windows would misread as its ANSI code page if it
// came in as a plain string.
std::optional<std::filesystem::path> program_files() {
    for (const char* name : {"ProgramW6432", "ProgramFiles"}) {
        auto value = platform::env(name);
        if (value && !value->empty()) return std::filesystem::path(std::u8string(value->begin(), value->end()));
    }
    return std::nullopt;
}

// Arguments travel as UTF-8.
std::string utf8_text(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<std::filesystem::path> find_script(std::filesystem::path folder) {
    while (true) {
        auto script = folder / "engine" / "velquor-engine.ahk";
        if (entry_exists(script)) return script;
        auto parent = folder.parent_path();
        if (!folder.has_relative_path() || parent == folder) return std::nullopt; // the root
        folder = std::move(parent);
    }
}

void write_error(const std::string& line) {
    std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

std::optional<EngineCommand> find_engine() {
    std::filesystem::path executable = platform::current_executable();
    if (executable.empty() || !executable.has_parent_path()) return std::nullopt;
    std::filesystem::path folder = executable.parent_path();

    if (auto compiled = folder / "velquor-engine.exe"; entry_exists(compiled)) return EngineCommand{compiled, {}};

    auto script = find_script(folder);
    if (!script) return std::nullopt;
    auto base = program_files();
    if (!base) return std::nullopt;
    auto interpreter = *base / "AutoHotkey" / "v2" / "AutoHotkey64.exe";
    if (!entry_exists(interpreter)) return std::nullopt;
    return EngineCommand{interpreter, {utf8_text(*script)}};
}

void start_engine() {
    auto command = find_engine();
    if (!command) {
        write_error("Engine nicht gefunden.");
        return;
    }
    if (auto ec = platform::start_detached(command->program, command->arguments))
        write_error("Engine konnte nicht gestartet werden: " + io_error_text(ec));
}

} // namespace velquor
