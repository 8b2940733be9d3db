#include "store/atomic_write.h"

#include <mutex>

#include "platform/durable_file.h"
#include "store/temp_files.h"
#include "util/io_error.h"

namespace velquor {
namespace {

// Never destroyed: writes may still run from detached threads at exit.
std::mutex& write_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

} // namespace

std::expected<void, std::string> write_atomic(const std::filesystem::path& target,
                                              std::string_view bytes) {
    std::lock_guard guard(write_lock());
    std::filesystem::path temp = temp_path_for(target);
    // A name of its own, made afresh: another instance saving at the same
    // moment never removes it, and a link left at it is never written
    // through. What a failure leaves is removed: the name is not reused.
    std::error_code ec = platform::write_flushed_fresh(temp, bytes);
    if (!ec) ec = platform::replace_file(temp, target);
    if (!ec) return {};
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(io_error_text(ec));
}

} // namespace velquor
