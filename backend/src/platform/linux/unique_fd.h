#pragma once
#include <cerrno>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace velquor::platform {

inline std::error_code errno_code() { return {errno, std::system_category()}; }

// Owns one file descriptor and closes it exactly once.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closing can report a late write error; a writer must see it.
    std::error_code close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code{} : errno_code();
    }

private:
    int fd_;
};

} // namespace velquor::platform
