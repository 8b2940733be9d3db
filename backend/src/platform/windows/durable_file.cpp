#include "platform/durable_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/last_error.h"

namespace velquor::platform {
namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { if (valid()) CloseHandle(handle_); }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    std::error_code close() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) ? std::error_code{} : last_error();
    }

private:
    HANDLE handle_;
};

} // namespace

std::error_code write_flushed(const std::filesystem::path& path, std::string_view bytes) {
    // Readers such as the engine may hold the file open; sharing all three
    // ways keeps them from blocking our write and us from blocking them.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return last_error();
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) return last_error();
        bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file.get())) return last_error();
    return file.close();
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // WRITE_THROUGH returns only once the move is on disk.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_error();
    return {};
}

} // namespace velquor::platform
