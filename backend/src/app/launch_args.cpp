/*
 * Looks for the background switch by comparing whole arguments, case included.
 */
#include "app/launch_args.h"

#include <algorithm>

namespace velquor {

bool is_background_start(const std::vector<std::string>& arguments) {
    return std::ranges::find(arguments, "--action=sync") != arguments.end();
}

} // namespace velquor
