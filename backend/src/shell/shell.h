#pragma once

namespace velquor {

// The program: the single instance, the window "main" with the page, the
// bridge and the start-up. Returns the exit code when the program ends.
int run(int argc, char** argv);

} // namespace velquor
