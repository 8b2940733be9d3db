#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "util/json_text.h"

namespace velquor::testing {

struct CmdhostRun {
    int exit_code = -1;
    std::vector<Json> lines; // every line the host wrote, parsed
    std::vector<std::string> texts; // the same lines as written
    std::string stderr_text;
};

// Runs velquor-cmdhost with these launch arguments, feeds it `input` (one
// request per line) and collects what it writes until it ends. The child
// inherits this process's environment. `host` may name a copy of the host
// placed elsewhere, as an install would place it.
CmdhostRun run_cmdhost(const std::vector<std::string>& arguments, const std::string& input,
                       const std::filesystem::path& host = VELQUOR_CMDHOST);

// The answer line for request `id`, or null when there is none.
Json answer_for(const CmdhostRun& run, int id);

} // namespace velquor::testing
