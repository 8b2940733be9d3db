#include "store/atomic_write.h"

#include <mutex>

#include "platform/durable_file.h"
#include "util/io_error.h"

namespace velquor {
namespace {

// Never destroyed: writes may still run from detached threads at exit.
std::mutex& write_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

} // namespace

std::filesystem::path temp_path_for(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp.replace_extension("tmp");
    return temp;
}

std::expected<void, std::string> write_atomic(const std::filesystem::path& target,
                                              std::string_view bytes) {
    std::lock_guard guard(write_lock());
    std::filesystem::path temp = temp_path_for(target);
    // Made afresh: a link left at the temporary name must not carry the
    // document to wherever it points.
    if (auto ec = platform::write_flushed_fresh(temp, bytes)) return std::unexpected(io_error_text(ec));
    if (auto ec = platform::replace_file(temp, target)) return std::unexpected(io_error_text(ec));
    return {};
}

} // namespace velquor
