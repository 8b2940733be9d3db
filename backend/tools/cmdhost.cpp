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
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/managed_state.h"
#include "commands/call_text.h"
#include "commands/dispatcher.h"
#include "platform/arguments.h"
#include "platform/env.h"
#include "platform/stdio.h"
#include "startup/start_up.h"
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
    // several lines answer the dialogs in turn, the last one every later
    // dialog. Unset or empty, every dialog is cancelled. The request is
    // written out.
    std::optional<std::filesystem::path> choose_file(const velquor::FileDialog& dialog) override {
        Json types = Json::array();
        for (const auto& type : dialog.types) types.push_back({{"name", type.name}, {"patterns", type.patterns}});
        out_.line({{"dialog",
                    {{"save", dialog.save}, {"title", dialog.title}, {"proposedName", dialog.proposed_name},
                     {"types", types}, {"defaultExtension", dialog.default_extension},
                     {"folder", velquor::utf8_of(dialog.folder)}}}});
        auto script = velquor::platform::env("VELQUOR_CMDHOST_DIALOG");
        if (!script || script->empty()) return std::nullopt;
        std::string_view answers = *script;
        for (int earlier = dialogs_shown_++; earlier > 0; --earlier) {
            auto end = answers.find('\n');
            if (end == std::string_view::npos) break;
            answers.remove_prefix(end + 1);
        }
        return velquor::path_from_utf8(answers.substr(0, answers.find('\n')));
    }
    velquor::ManagedState& state() override { return state_; }

    int exit_code() const { return exit_code_; }

private:
    void window(const char* operation) { out_.line({{"window", operation}}); }

    Output& out_;
    velquor::ManagedState state_;
    std::atomic<int> exit_code_{0};
    std::atomic<int> dialogs_shown_{0};
};

void answer(Output& out, const Json& id, const velquor::Answer& result) {
    if (result) out.ordered_line({{"id", id}, {"ok", *result}});
    else out.ordered_line({{"id", id}, {"err", result.error()}});
}

// Standard input line by line, read in large blocks: the stream's own
// getline reads a character at a time, which dominated a large save.
class LineReader {
public:
    bool next(std::string& line) {
        for (;;) {
            if (auto end = buffer_.find('\n', searched_); end != std::string::npos) {
                line.assign(buffer_, start_, end - start_);
                start_ = searched_ = end + 1;
                return true;
            }
            buffer_.erase(0, start_);
            start_ = 0;
            searched_ = buffer_.size();
            if (ended_) break;
            char block[1 << 16];
            size_t got = velquor::platform::read_stdin(block, sizeof block);
            if (got == 0) ended_ = true;
            buffer_.append(block, got);
        }
        if (buffer_.empty()) return false;
        line = std::move(buffer_); // the last line needs no line end
        buffer_.clear();
        searched_ = 0;
        return true;
    }

private:
    std::string buffer_;
    size_t start_ = 0;    // where the next line begins
    size_t searched_ = 0; // no line end before this
    bool ended_ = false;
};

// Launch arguments as the program's first start handles them; none: only commands.
void handle_launch(RecordingContext& context, const std::vector<std::string>& args) {
    if (args.empty()) return;
    bool start_engine = std::ranges::find(args, "--start-engine") != args.end();
    velquor::start_up(context, args, {.start_engine = start_engine, .auto_backup = false});
}

} // namespace

int main(int argc, char** argv) {
    velquor::platform::use_binary_stdio();
    Output out;
    RecordingContext context(out);
    handle_launch(context, velquor::platform::launch_arguments(argc, argv));
    {
        velquor::CommandRuntime runtime;
        LineReader input;
        std::string line;
        while (input.next(line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            auto request = velquor::parse_call_text(line);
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
            Json args = request->contains("args") ? std::move((*request)["args"]) : Json::object();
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
