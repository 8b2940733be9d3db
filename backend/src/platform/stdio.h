#pragma once
#include <cstddef>

namespace velquor::platform {

// Makes standard input and output carry bytes unchanged: no CR added before
// each LF, no end of input at a Ctrl-Z. A line protocol needs exactly that.
void use_binary_stdio();

// Reads what standard input has at hand, at most `size` bytes, waiting only
// until there is some: 0 at the end of input (or on a read error). A request
// must be answered as soon as its line is complete.
std::size_t read_stdin(char* buffer, std::size_t size);

} // namespace velquor::platform
