/*
 * Copies the command line into owned strings without the program name in argv[0].
 */
#include "platform/arguments.h"

namespace velquor::platform {

std::vector<std::string> launch_arguments(int argc, char** argv) {
    // With argc 0 the range below would start past its own end.
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace velquor::platform
