#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/command_line.h"

namespace velquor::platform {
namespace {

std::error_code windows_error(DWORD code) { return {static_cast<int>(code), std::system_category()}; }
std::error_code last_windows_error() { return windows_error(::GetLastError()); }

std::expected<std::wstring, std::error_code> wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0);
    if (size <= 0) return std::unexpected(last_windows_error());
    std::wstring result(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), result.data(),
                          size);
    return result;
}

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct AttributeListDeleter {
    void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
        ::DeleteProcThreadAttributeList(list);
        ::HeapFree(::GetProcessHeap(), 0, list);
    }
};
using AttributeList = std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, AttributeListDeleter>;

// The standard handles the child may inherit, and nothing else: the engine
// outlives the program and must not keep its files or pipes open.
std::vector<HANDLE> inheritable_standard_handles() {
    std::vector<HANDLE> handles;
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE handle = ::GetStdHandle(which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
        if (std::find(handles.begin(), handles.end(), handle) != handles.end()) continue;
        if (!::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) continue;
        handles.push_back(handle);
    }
    return handles;
}

std::expected<AttributeList, std::error_code> handle_list(std::vector<HANDLE>& handles) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    auto* raw = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(::HeapAlloc(::GetProcessHeap(), 0, size));
    if (raw == nullptr) return std::unexpected(windows_error(ERROR_NOT_ENOUGH_MEMORY));
    if (!::InitializeProcThreadAttributeList(raw, 1, 0, &size)) {
        auto error = last_windows_error();
        ::HeapFree(::GetProcessHeap(), 0, raw);
        return std::unexpected(error);
    }
    AttributeList list(raw);
    if (!::UpdateProcThreadAttribute(list.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                     handles.size() * sizeof(HANDLE), nullptr, nullptr))
        return std::unexpected(last_windows_error());
    return list;
}

bool is_standard(HANDLE handle, const std::vector<HANDLE>& inherited) {
    return std::find(inherited.begin(), inherited.end(), handle) != inherited.end();
}

// Starts the program without a console window; the caller owns both handles.
std::expected<PROCESS_INFORMATION, std::error_code> spawn(const std::filesystem::path& program,
                                                          const std::vector<std::string>& arguments) {
    std::wstring program_text = program.wstring();
    if (program_text.find(L'"') != std::wstring::npos) return std::unexpected(windows_error(ERROR_INVALID_NAME));
    std::u8string program_utf8 = program.u8string();
    auto line = wide(windows_command_line(std::string(program_utf8.begin(), program_utf8.end()), arguments));
    if (!line) return std::unexpected(line.error());

    std::vector<HANDLE> inherited = inheritable_standard_handles();
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    AttributeList attributes;
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
    if (!inherited.empty()) {
        auto list = handle_list(inherited);
        if (!list) return std::unexpected(list.error());
        attributes = std::move(*list);
        startup.lpAttributeList = attributes.get();
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE), out = ::GetStdHandle(STD_OUTPUT_HANDLE),
               err = ::GetStdHandle(STD_ERROR_HANDLE);
        startup.StartupInfo.hStdInput = is_standard(in, inherited) ? in : nullptr;
        startup.StartupInfo.hStdOutput = is_standard(out, inherited) ? out : nullptr;
        startup.StartupInfo.hStdError = is_standard(err, inherited) ? err : nullptr;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    // A program without a folder part is looked up on the search path through
    // the command line; any other is named exactly.
    const wchar_t* application = program.has_parent_path() ? program_text.c_str() : nullptr;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(application, line->data(), nullptr, nullptr, inherited.empty() ? FALSE : TRUE, flags,
                          nullptr, nullptr, &startup.StartupInfo, &process))
        return std::unexpected(last_windows_error());
    return process;
}

} // namespace

std::error_code start_detached(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    auto process = spawn(program, arguments);
    if (!process) return process.error();
    Handle thread(process->hThread), child(process->hProcess);
    return {};
}

std::expected<int, std::error_code> run_and_wait(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments) {
    auto process = spawn(program, arguments);
    if (!process) return std::unexpected(process.error());
    Handle thread(process->hThread), child(process->hProcess);
    if (::WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0) return std::unexpected(last_windows_error());
    DWORD code = 0;
    if (!::GetExitCodeProcess(child.get(), &code)) return std::unexpected(last_windows_error());
    return static_cast<int>(code);
}

std::filesystem::path current_executable() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace velquor::platform
