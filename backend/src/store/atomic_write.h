#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velquor {

// The fixed temporary name beside `target`: its extension replaced by "tmp".
std::filesystem::path temp_path_for(const std::filesystem::path& target);

// Replaces `target` with exactly `bytes`: written to the temporary file,
// flushed to disk, then renamed over the target. One process-wide lock
// serialises every such write, whatever the target. On failure the target
// keeps its old content and the answer is the I/O error text alone.
std::expected<void, std::string> write_atomic(const std::filesystem::path& target,
                                              std::string_view bytes);

} // namespace velquor
