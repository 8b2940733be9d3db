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
using Answer = std::expected<Json, std::string>;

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
    return Json(nullptr);
}

template <typename T>
Answer to_answer(std::expected<T, std::string> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    return Json(std::move(*result));
}

} // namespace velquor
