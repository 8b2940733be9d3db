#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velquor {

// Replaces `target` with exactly `bytes`: written to a temporary file of its
// own beside it (temp_path_for), flushed to disk, then renamed over the
// target. One process-wide lock serialises every such write, whatever the
// target. On failure the target
// keeps its old content, the temporary file is gone and the answer is the
// I/O error text alone.
std::expected<void, std::string> write_atomic(const std::filesystem::path& target,
                                              std::string_view bytes);

} // namespace velquor
