#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "app/file_dialog.h"
#include "util/json_text.h"

namespace velquor {

struct ManagedState;

// What the backend needs of the window "main" and of the application. The
// shell implements it on the real window; the command host and the tests
// implement it by recording.
class AppContext {
public:
    virtual ~AppContext() = default;

    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    // Safe from any thread; delivered to the page on its own loop.
    virtual void emit(const std::string& event, const Json& payload) = 0;
    // Ends the program with this exit code.
    virtual void exit(int code) = 0;
    virtual bool has_window() const = 0;

    // Shows the dialog, modal to the main window when there is one, and waits
    // for the user: the chosen path, or nothing when cancelled. Called from a
    // task thread, never from the loop that serves the window.
    virtual std::optional<std::filesystem::path> choose_file(const FileDialog& dialog) = 0;

    // The states created once at start (Pending, Background).
    virtual ManagedState& state() = 0;
};

} // namespace velquor
