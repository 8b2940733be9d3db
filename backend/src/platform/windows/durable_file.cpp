#include "platform/durable_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/last_error.h"
#include "platform/windows/unique_handle.h"

namespace velquor::platform {
namespace {

std::error_code write_all_flushed(const std::filesystem::path& path, std::string_view bytes, DWORD disposition) {
    // Readers such as the engine may hold the file open; sharing all three
    // ways keeps them from blocking our write and us from blocking them. A
    // new file takes the folder's permissions, which in the user's profile
    // are the user's own.
    KernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return last_error();
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) return last_error();
        bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file.get())) return last_error();
    return file.close() ? std::error_code{} : last_error();
}

} // namespace

std::error_code write_flushed(const std::filesystem::path& path, std::string_view bytes) {
    return write_all_flushed(path, bytes, CREATE_ALWAYS);
}

std::error_code write_flushed_fresh(const std::filesystem::path& path, std::string_view bytes) {
    // Deleting a link deletes the link; CREATE_NEW then refuses anything
    // that took its place meanwhile.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return last_error();
    return write_all_flushed(path, bytes, CREATE_NEW);
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // WRITE_THROUGH returns only once the move is on disk.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_error();
    return {};
}

} // namespace velquor::platform
