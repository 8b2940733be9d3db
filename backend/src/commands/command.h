#pragma once
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "commands/args.h"
#include "util/json_text.h"

namespace velquor {

// A command's answer: a JSON value (null for nothing) or an error text.
// Records keep their declared member order on the way to the page; a Json
// converted into it keeps its sorted order.
using Answer = std::expected<OrderedJson, std::string>;

enum class Runs {
    at_once,     // decoded, run and answered on the calling thread
    task_pool,   // body on the blocking pool, answered when it ends
    task_worker, // body on a worker of the task run time
};

// Decodes the arguments in table order (stopping at the first failure) and
// runs the body.
using CommandBody = std::function<Answer(const ArgReader& args, AppContext& context)>;

struct Command {
    std::string_view name;
    Runs runs;
    CommandBody run;
};

// Answers for the shapes handlers return.
inline Answer to_answer(std::expected<void, std::string> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    return OrderedJson(nullptr);
}

template <typename T>
Answer to_answer(std::expected<T, std::string> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    return OrderedJson(std::move(*result));
}

} // namespace velquor
