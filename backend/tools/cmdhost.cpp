// velquor-cmdhost: the program's command table without a window. One JSON
// request per line on standard input, one answer per line on standard output;
// what the commands do to the window and the application is written as lines too.
//
// Launch arguments are handled as the program handles its own start's: the
// first "--action=" argument goes to the action handler. Without any launch
// argument the host only serves commands. "--start-engine" also starts the
// engine as the program's start does (not for a start with "--action=sync").
// At the end of input the host waits for running tasks and then for pending
// watchdogs and the quit timer, so that what they report is never lost.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/managed_state.h"
#include "commands/dispatcher.h"
#include "engine/actions.h"
#include "engine/engine_start.h"
#include "platform/arguments.h"
#include "platform/env.h"
#include "platform/stdio.h"
#include "util/json_text.h"
#include "util/path_text.h"

namespace {

using velquor::Json;

class Output {
public:
    void line(const Json& value) { write(velquor::to_json_text(value)); }
    // For answers: their records keep the member order they were written in.
    void ordered_line(const velquor::OrderedJson& value) { write(velquor::to_ordered_json_text(value)); }

private:
    void write(std::string text) {
        std::lock_guard guard(lock_);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

    std::mutex lock_;
};

class RecordingContext final : public velquor::AppContext {
public:
    explicit RecordingContext(Output& out) : out_(out) {}

    void minimize() override { window("minimize"); }
    void unminimize() override { window("unminimize"); }
    void show() override { window("show"); }
    void focus() override { window("focus"); }
    void emit(const std::string& event, const Json& payload) override {
        out_.line({{"event", event}, {"payload", payload}});
    }
    void exit(int code) override {
        exit_code_ = code;
        out_.line({{"exit", code}});
    }
    bool has_window() const override { return true; }
    // Scripted: VELQUOR_CMDHOST_DIALOG names the path every dialog answers;
    // unset or empty, every dialog is cancelled. The request is written out.
    std::optional<std::filesystem::path> choose_file(const velquor::FileDialog& dialog) override {
        Json types = Json::array();
        for (const auto& type : dialog.types) types.push_back({{"name", type.name}, {"patterns", type.patterns}});
        out_.line({{"dialog",
                    {{"save", dialog.save}, {"title", dialog.title}, {"proposedName", dialog.proposed_name},
                     {"types", types}, {"defaultExtension", dialog.default_extension}}}});
        auto answer = velquor::platform::env("VELQUOR_CMDHOST_DIALOG");
        if (!answer || answer->empty()) return std::nullopt;
        return velquor::path_from_utf8(*answer);
    }
    velquor::ManagedState& state() override { return state_; }

    int exit_code() const { return exit_code_; }

private:
    void window(const char* operation) { out_.line({{"window", operation}}); }

    Output& out_;
    velquor::ManagedState state_;
    std::atomic<int> exit_code_{0};
};

void answer(Output& out, const Json& id, const velquor::Answer& result) {
    if (result) out.ordered_line({{"id", id}, {"ok", *result}});
    else out.ordered_line({{"id", id}, {"err", result.error()}});
}

void handle_launch(RecordingContext& context, const std::vector<std::string>& args) {
    if (args.empty()) return;
    bool start_engine = false, sync = false;
    for (const std::string& arg : args) {
        start_engine = start_engine || arg == "--start-engine";
        sync = sync || arg == "--action=sync";
    }
    if (start_engine && !sync) velquor::start_engine();
    velquor::handle_action(context, args);
}

} // namespace

int main(int argc, char** argv) {
    velquor::platform::use_binary_stdio();
    Output out;
    RecordingContext context(out);
    handle_launch(context, velquor::platform::launch_arguments(argc, argv));
    {
        velquor::CommandRuntime runtime;
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            auto request = velquor::parse_json_text(line);
            if (!request || !request->is_object()) {
                answer(out, nullptr, std::unexpected("invalid request: " +
                                                     (request ? std::string("not an object") : request.error())));
                continue;
            }
            Json id = request->value("id", Json(nullptr));
            const Json& name = (*request)["cmd"];
            if (!name.is_string()) {
                answer(out, id, std::unexpected("invalid request: cmd must be a string"));
                continue;
            }
            Json args = request->contains("args") ? (*request)["args"] : Json::object();
            std::string command = name.get<std::string>();
            velquor::Call call{command, std::move(args), context,
                               [&out, id](velquor::Answer result) { answer(out, id, result); }};
            if (!velquor::command_handler(runtime, std::move(call)))
                answer(out, id, std::unexpected(velquor::command_not_found_text(command)));
        }
    } // the runtime waits here for tasks still running
    context.state().delayed.wait_until_idle();
    return context.exit_code();
}
