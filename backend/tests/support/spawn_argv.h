#pragma once
#ifndef _WIN32
#include <filesystem>
#include <string>
#include <vector>

namespace velquor::testing {

// The argument vector posix_spawn takes: the program, its arguments, a null.
// Owns the texts the pointers point into.
class SpawnArgv {
public:
    SpawnArgv(const std::filesystem::path& program, const std::vector<std::string>& arguments)
        : texts_{program.string()} {
        texts_.insert(texts_.end(), arguments.begin(), arguments.end());
        for (auto& text : texts_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    SpawnArgv(const SpawnArgv&) = delete;
    SpawnArgv& operator=(const SpawnArgv&) = delete;

    const char* program() const { return texts_[0].c_str(); }
    char* const* argv() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

} // namespace velquor::testing
#endif
