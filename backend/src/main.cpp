/*
 * Hands the arguments to velquor::run and returns its result as exit code.
 */
#include "shell/shell.h"

int main(int argc, char** argv) { return velquor::run(argc, argv); }
