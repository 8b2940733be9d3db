#pragma once
#include <windows.h>
#include <wincred.h>
#include <winhttp.h>

#include <utility>

namespace velquor::platform {

// Owns one system handle and gives it back through `Closer::close` exactly
// once. A closer names the handle's type, which values hold nothing, and how
// to close it; every Windows handle this program owns goes through one.
template <typename Closer>
class UniqueHandle {
public:
    using Value = typename Closer::Value;

    UniqueHandle() = default;
    explicit UniqueHandle(Value value) : value_(value) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Value get() const { return value_; }
    explicit operator bool() const { return Closer::holds(value_); }

    // For calls that hand a new handle back through a pointer: drops the one held.
    Value* out() {
        reset();
        return &value_;
    }
    Value release() { return std::exchange(value_, Value{}); }
    void reset(Value value = Value{}) {
        Value old = std::exchange(value_, value);
        if (Closer::holds(old)) Closer::close(old);
    }
    // Closes now, for callers that must know whether closing worked (a
    // written file reports late write errors here).
    bool close() {
        Value old = release();
        return !Closer::holds(old) || Closer::close(old);
    }

private:
    Value value_{};
};

// Kernel objects: files, pipes, processes, threads. Some calls answer
// INVALID_HANDLE_VALUE for no handle, others nullptr.
struct KernelCloser {
    using Value = HANDLE;
    static bool holds(HANDLE value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    static bool close(HANDLE value) { return CloseHandle(value) != FALSE; }
};
using KernelHandle = UniqueHandle<KernelCloser>;

struct InternetCloser {
    using Value = HINTERNET;
    static bool holds(HINTERNET value) { return value != nullptr; }
    static bool close(HINTERNET value) { return WinHttpCloseHandle(value) != FALSE; }
};
using InternetHandle = UniqueHandle<InternetCloser>;

// Memory the system allocated with LocalAlloc for us (FormatMessage,
// CommandLineToArgvW, CryptProtectData).
template <typename T>
struct LocalCloser {
    using Value = T*;
    static bool holds(T* value) { return value != nullptr; }
    static bool close(T* value) { return LocalFree(value) == nullptr; }
};
template <typename T>
using LocalMemory = UniqueHandle<LocalCloser<T>>;

struct CredentialCloser {
    using Value = PCREDENTIALW;
    static bool holds(PCREDENTIALW value) { return value != nullptr; }
    static bool close(PCREDENTIALW value) {
        CredFree(value);
        return true;
    }
};
using CredentialHandle = UniqueHandle<CredentialCloser>;

// A thread attribute list lives in memory we allocate with new[].
struct AttributeListCloser {
    using Value = LPPROC_THREAD_ATTRIBUTE_LIST;
    static bool holds(LPPROC_THREAD_ATTRIBUTE_LIST value) { return value != nullptr; }
    static bool close(LPPROC_THREAD_ATTRIBUTE_LIST value) {
        DeleteProcThreadAttributeList(value);
        delete[] reinterpret_cast<char*>(value);
        return true;
    }
};
using AttributeList = UniqueHandle<AttributeListCloser>;

} // namespace velquor::platform
