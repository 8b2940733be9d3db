#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// How deep arrays and objects may nest in what the user's data holds: an
// import file as a whole, and so every record and setting in it. The page
// refuses deeper imports with the same number (IMPORT_DEPTH in
// src/transfer/export.js).
inline constexpr std::size_t json_depth_limit = 128;

// What a request or an answer may add around the stored data: the sync
// body's list and row around a record, the service's answer around the same
// rows. A command's argument value and a service's answer may nest this much
// beyond the limit, so what one computer can store and send, every other
// reads back.
inline constexpr std::size_t json_envelope_room = 16;

// The deepest value that enters from outside: a command's argument value (the
// bridge and the command host) and a service's answer. Checked on the text,
// before any value is built: copying or writing a value calls itself once
// per level, and a deep enough one would overrun the stack.
inline constexpr std::size_t json_read_depth = json_depth_limit + json_envelope_room;

// The reason given for a value refused for its depth.
std::string too_deep_reason(std::size_t limit = json_read_depth);

// Where `text`, read as JSON, first opens an array or object deeper than
// `limit` levels (the offset of that bracket); nothing when it never does.
// Brackets inside strings do not count; everything else about the text is
// left to the JSON reader. Runs in one pass, without recursion.
std::optional<std::size_t> find_too_deep(std::string_view text, std::size_t limit = json_read_depth);

} // namespace velquor
