#pragma once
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
    bool has_window() const override { return true; }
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
    ManagedState state_;
};

} // namespace velquor::testing
