/*
 * Starts child processes, optionally waits for them, and answers questions about this process and
 * others. Both ways of starting go through spawn, which builds one command line, copies the
 * standard handles as inheritable ones and limits inheritance to those copies. start_detached lets
 * go of the process handle it gets back, while run_and_wait blocks on it and then reads the exit
 * code.
 */
#include "platform/process.h"

#include <windows.h>

#include "platform/last_error.h"
#include "platform/windows/command_line.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace velquor::platform {
namespace {

// Inheritable copies of this process's standard handles, so that the child
// writes where we write; only these are handed down, no other handle leaks.
struct StandardHandles {
    KernelHandle in, out, err;
    // Raw values of the non-empty handles above, which keep the ownership. Each copy has a value
    // of its own, even when output and error go to the same place.
    std::vector<HANDLE> unique;
};

KernelHandle inheritable_copy(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    // A process may have no standard handle at all; the result is then empty, just as when
    // duplicating fails, and the child starts without that stream.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return {};
    return KernelHandle(copy);
}

StandardHandles standard_handles() {
    StandardHandles handles{inheritable_copy(STD_INPUT_HANDLE), inheritable_copy(STD_OUTPUT_HANDLE),
                            inheritable_copy(STD_ERROR_HANDLE), {}};
    for (const auto* owned : {&handles.in, &handles.out, &handles.err})
        if (*owned) handles.unique.push_back(owned->get());
    return handles;
}

std::expected<KernelHandle, std::error_code> spawn(const std::filesystem::path& program,
                                                   const std::vector<std::string>& arguments) {
    std::vector<std::wstring> wide_arguments;
    for (const auto& argument : arguments) wide_arguments.push_back(wide_from_utf8(argument));
    auto line = windows_command_line(program.wstring(), wide_arguments);
    if (!line) return std::unexpected(line.error());

    StandardHandles handles = standard_handles();
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
    AttributeList attributes;
    bool inherit = !handles.unique.empty();
    if (inherit) {
        SIZE_T size = 0;
        // This call is meant to fail: it only reports how many bytes a list with one attribute
        // needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(new char[size]);
        // Until this succeeds the list must not go into attributes, whose closer would call
        // DeleteProcThreadAttributeList on an uninitialised list. The error is saved before
        // delete[] can change it.
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            auto error = last_error();
            delete[] reinterpret_cast<char*>(list);
            return std::unexpected(error);
        }
        attributes.reset(list);
        // The list keeps a pointer to the handle array rather than a copy, so handles must stay
        // alive and unchanged until CreateProcessW has returned.
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.unique.data(),
                                       handles.unique.size() * sizeof(HANDLE), nullptr, nullptr))
            return std::unexpected(last_error());
        startup.lpAttributeList = list;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = handles.in.get();
        startup.StartupInfo.hStdOutput = handles.out.get();
        startup.StartupInfo.hStdError = handles.err.get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    // A bare name is searched for the way the system does it; a path is
    // started as it stands.
    std::wstring application = program.wstring();
    PROCESS_INFORMATION info{};
    // For "rundll32" the application is nullptr and the system searches for the first word of the
    // command line; for "C:\tools\a.exe" the path itself is passed and no search happens.
    if (!CreateProcessW(program.has_parent_path() ? application.c_str() : nullptr, line->data(), nullptr,
                        nullptr, inherit ? TRUE : FALSE, flags, nullptr, nullptr, &startup.StartupInfo, &info))
        return std::unexpected(last_error());
    KernelHandle thread(info.hThread);
    return KernelHandle(info.hProcess);
}

} // namespace

std::error_code start_detached(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    auto process = spawn(program, arguments);
    return process ? std::error_code{} : process.error();
}

std::expected<int, std::error_code> run_and_wait(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments) {
    auto process = spawn(program, arguments);
    if (!process) return std::unexpected(process.error());
    if (WaitForSingleObject(process->get(), INFINITE) != WAIT_OBJECT_0) return std::unexpected(last_error());
    DWORD code = 0;
    if (!GetExitCodeProcess(process->get(), &code)) return std::unexpected(last_error());
    // The unsigned code is reinterpreted as signed, so 0xFFFFFFFF comes back as -1.
    return static_cast<int>(code);
}

std::filesystem::path current_executable() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A path that does not fit is cut off and the buffer size is returned, so only a smaller
        // length proves the name complete. The buffer grows from 260 to 520, 1040 and so on.
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

std::uint64_t current_process_id() { return GetCurrentProcessId(); }

bool process_running(std::uint64_t id) {
    // The range is checked before the cast to 32 bits, which would otherwise turn 0x100000005 into
    // process 5.
    if (id == 0 || id > 0xFFFFFFFFull) return false;
    KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
    // Refused access means the process exists, as another user's.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    // A process handle is signalled once its process ends, so a zero wait that times out means it
    // still runs. Opening alone proves nothing, since an ended process remains openable while
    // someone holds a handle to it.
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

} // namespace velquor::platform
