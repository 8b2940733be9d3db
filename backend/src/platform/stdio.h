#pragma once

namespace velquor::platform {

// Makes standard input and output carry bytes unchanged: no CR added before
// each LF, no end of input at a Ctrl-Z. A line protocol needs exactly that.
void use_binary_stdio();

} // namespace velquor::platform
