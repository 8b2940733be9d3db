#pragma once
#include <string>
#include <vector>

namespace velquor::platform {

// The program's launch arguments after its own name, as UTF-8. Windows hands
// main() its arguments in the ANSI code page, so there they are read anew
// from the wide command line.
std::vector<std::string> launch_arguments(int argc, char** argv);

} // namespace velquor::platform
