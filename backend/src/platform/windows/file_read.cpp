#include "platform/file_read.h"

#include <windows.h>

#include "platform/bounded_read.h"
#include "platform/last_error.h"
#include "platform/windows/unique_handle.h"

namespace velquor::platform {
namespace {

std::unexpected<ReadFailure> failure(std::error_code ec) { return std::unexpected(ReadFailure{ec}); }

// A regular file is one on disk that is no folder; a pipe, a console or
// another device answers another type and is refused before any read. The
// refusals are worded as on Linux, where these tests have their texts.
std::expected<KernelHandle, std::error_code> open_regular(const std::filesystem::path& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::unexpected(last_error());
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    return file;
}

} // namespace

std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path,
                                                          std::uintmax_t max_bytes) {
    auto file = open_regular(path);
    if (!file) return failure(file.error());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file->get(), &size)) return failure(last_error());
    return read_bounded(static_cast<std::uintmax_t>(size.QuadPart), max_bytes,
                        [&](char* buffer, size_t capacity) -> std::expected<size_t, std::error_code> {
                            DWORD got = 0;
                            if (!ReadFile(file->get(), buffer, static_cast<DWORD>(capacity), &got, nullptr))
                                return std::unexpected(last_error());
                            return got;
                        });
}

std::error_code copy_regular_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    {
        auto source = open_regular(from);
        if (!source) return source.error();
    }
    // The copy takes the backups folder's permissions, the user's own.
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) return last_error();
    // Whole on disk before the caller renames it into place.
    KernelHandle copy(CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy) return last_error();
    if (!FlushFileBuffers(copy.get())) return last_error();
    return {};
}

} // namespace velquor::platform
