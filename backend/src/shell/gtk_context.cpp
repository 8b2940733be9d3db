/*
 * Moves window, script and dialog requests onto the GTK loop and carries dialog answers back.
 * Requests become jobs through run_on_loop, and those that need the window or view read it when
 * they run, so a job that outlives the window finds null. choose_file also blocks its caller on a
 * future, which on_dialog_response or close_dialogs fulfils.
 */
#include "shell/gtk_context.h"

#include <future>
#include <memory>

#include "shell/main_loop.h"

namespace velquor {

// Links a blocked caller to its dialog on the loop. choose_file allocates it; whichever of
// on_dialog_response and close_dialogs ends the dialog fulfils the promise and deletes it.
struct DialogWait {
    std::promise<std::optional<std::filesystem::path>> answer;
    GtkContext* owner = nullptr;
    GtkFileChooserNative* chooser = nullptr;
};

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<DialogWait> wait(static_cast<DialogWait*>(data));
    wait->owner->open_dialogs_.erase(wait.get());
    std::optional<std::filesystem::path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        g_autofree char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        // An accepted choice without a local path has no name and is answered like a cancel.
        if (name != nullptr) chosen = std::filesystem::path(name);
    }
    wait->answer.set_value(std::move(chosen));
    g_object_unref(dialog);
}

void GtkContext::attach(GtkWindow* window, WebKitWebView* view) {
    window_.store(window);
    view_ = view;
}

void GtkContext::with_window(void (*operation)(GtkWindow*)) {
    run_on_loop(loop_, [this, operation] {
        if (GtkWindow* window = window_.load()) operation(window);
    });
}

void GtkContext::minimize() { with_window([](GtkWindow* window) { gtk_window_iconify(window); }); }
void GtkContext::unminimize() { with_window([](GtkWindow* window) { gtk_window_deiconify(window); }); }
void GtkContext::show() { with_window([](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); }); }
void GtkContext::focus() { with_window([](GtkWindow* window) { gtk_window_present(window); }); }

// Event "saved" with payload {"n":1} runs as
// window.__velquor&&window.__velquor._emit("saved",{"n":1}), which does nothing on a page without
// the bridge object. Payload bytes that are not UTF-8 become replacement characters instead of
// throwing.
void GtkContext::emit(const std::string& event, const Json& payload) {
    // ASCII-only JSON is a valid script literal whatever the payload holds.
    std::string script = "window.__velquor&&window.__velquor._emit(" + Json(event).dump(-1, ' ', true) + "," +
                         payload.dump(-1, ' ', true, Json::error_handler_t::replace) + ")";
    run_on_loop(loop_, [this, script = std::move(script)] {
        if (view_ == nullptr) return;
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

void GtkContext::exit(int code) {
    exit_code_.store(code);
    run_on_loop(loop_, [this] { g_application_quit(application_); });
}

void GtkContext::close_dialogs() {
    {
        // The lock splits the callers: one that held it earlier has already queued its dialog job,
        // which the drain below runs; a later one sees closed_ and returns at once.
        std::lock_guard guard(closing_lock_);
        closed_ = true;
    }
    while (g_main_context_iteration(loop_, FALSE)) {
    }
    for (DialogWait* wait : open_dialogs_) {
        g_signal_handlers_disconnect_by_data(wait->chooser, wait);
        g_object_unref(wait->chooser);
        wait->answer.set_value(std::nullopt);
        delete wait;
    }
    open_dialogs_.clear();
}

std::optional<std::filesystem::path> GtkContext::choose_file(const FileDialog& dialog) {
    std::unique_lock guard(closing_lock_);
    if (closed_) return std::nullopt;
    auto* wait = new DialogWait;
    wait->owner = this;
    auto answer = wait->answer.get_future();
    run_on_loop(loop_, [this, wait, dialog] {
        GtkFileChooserAction action = dialog.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            dialog.title.c_str(), window_.load(), action, dialog.save ? "_Speichern" : "_Öffnen", "_Abbrechen");
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        // The folder first: the name typed into a save dialog belongs to it.
        if (!dialog.folder.empty()) gtk_file_chooser_set_current_folder(files, dialog.folder.c_str());
        if (dialog.save) {
            gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
            if (!dialog.proposed_name.empty()) gtk_file_chooser_set_current_name(files, dialog.proposed_name.c_str());
        }
        for (const FileType& type : dialog.types) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, type.name.c_str());
            for (const auto& pattern : type.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
            gtk_file_chooser_add_filter(files, filter);
        }
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        wait->chooser = chooser;
        open_dialogs_.insert(wait);
        g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), wait);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    });
    // Released before waiting, because close_dialogs needs this lock to answer the dialog. The
    // caller must not be on the loop's thread: that thread delivers the response awaited here.
    guard.unlock();
    return answer.get();
}

} // namespace velquor
