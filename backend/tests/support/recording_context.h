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
        if (dialog_answers_.size() > 1) {
            auto answer = dialog_answers_.front();
            dialog_answers_.erase(dialog_answers_.begin());
            return answer;
        }
        return dialog_answers_.empty() ? std::nullopt : dialog_answers_.front();
    }
    // What the next dialogs answer: a path, or nothing for a cancel.
    void answer_dialogs_with(std::optional<std::filesystem::path> answer) {
        answer_dialogs_in_turn({std::move(answer)});
    }
    // The next dialogs answer these in turn; the last one answers every later dialog.
    void answer_dialogs_in_turn(std::vector<std::optional<std::filesystem::path>> answers) {
        std::lock_guard guard(lock_);
        dialog_answers_ = std::move(answers);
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
    std::vector<std::optional<std::filesystem::path>> dialog_answers_;
    std::atomic<bool> window_{true};
    ManagedState state_;
};

} // namespace velquor::testing
