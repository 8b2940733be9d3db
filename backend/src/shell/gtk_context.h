#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>

#include "app/app_context.h"
#include "app/managed_state.h"

namespace velquor {

// The application context on the real window: every request is carried out
// on the GTK loop, whichever thread asks.
class GtkContext final : public AppContext {
public:
    GtkContext(GApplication* application, GMainContext* loop) : application_(application), loop_(loop) {}

    // Called on the loop when the window exists, and with nulls when it is gone.
    void attach(GtkWindow* window, WebKitWebView* view);

    void minimize() override;
    void unminimize() override;
    void show() override;
    void focus() override;
    void emit(const std::string& event, const Json& payload) override;
    void exit(int code) override;
    bool has_window() const override { return window_.load() != nullptr; }
    std::optional<std::filesystem::path> choose_file(const FileDialog& dialog) override;
    ManagedState& state() override { return state_; }

    // Once the loop has ended: later dialogs answer "cancelled" at once, the
    // queued requests run, and every dialog still open is answered as
    // cancelled, so no task waits for ever. Called on the loop's thread.
    void close_dialogs();

    // The code a call of exit asked for; 0 when none did.
    int exit_code() const { return exit_code_.load(); }

private:
    void with_window(void (*operation)(GtkWindow*));

    GApplication* application_;
    GMainContext* loop_;
    std::atomic<GtkWindow*> window_{nullptr};
    WebKitWebView* view_ = nullptr; // touched on the loop only
    ManagedState state_;
    std::atomic<int> exit_code_{0};
    std::set<struct DialogWait*> open_dialogs_; // touched on the loop only
    std::mutex closing_lock_;
    bool closed_ = false; // guarded by closing_lock_

    friend void on_dialog_response(GtkNativeDialog*, gint, gpointer);
};

} // namespace velquor
