#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/managed_state.h"

namespace velquor::testing {

// Records what commands do to the window and the application, in order.
class RecordingContext final : public AppContext {
public:
    void minimize() override { record("minimize"); }
    void unminimize() override { record("unminimize"); }
    void show() override { record("show"); }
    void focus() override { record("focus"); }
    void emit(const std::string& event, const Json& payload) override {
        record("event " + event + " " + payload.dump());
    }
    void exit(int code) override { record("exit " + std::to_string(code)); }
    bool has_window() const override { return window_; }
    // From now on there is no window "main".
    void close_window() { window_ = false; }
    std::optional<std::filesystem::path> choose_file(const FileDialog& dialog) override {
        std::lock_guard guard(lock_);
        dialogs_.push_back(dialog);
        return dialog_answer_;
    }
    // What the next dialogs answer: a path, or nothing for a cancel.
    void answer_dialogs_with(std::optional<std::filesystem::path> answer) {
        std::lock_guard guard(lock_);
        dialog_answer_ = std::move(answer);
    }
    std::vector<FileDialog> dialogs() {
        std::lock_guard guard(lock_);
        return dialogs_;
    }
    ManagedState& state() override { return state_; }

    std::vector<std::string> calls() {
        std::lock_guard guard(lock_);
        return calls_;
    }

private:
    void record(std::string what) {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(what));
    }

    std::mutex lock_;
    std::vector<std::string> calls_;
    std::vector<FileDialog> dialogs_;
    std::optional<std::filesystem::path> dialog_answer_;
    std::atomic<bool> window_{true};
    ManagedState state_;
};

} // namespace velquor::testing
