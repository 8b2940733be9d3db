#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velquor {

// Answers "does `@auto` TAB id TAB occur in this text" for a text that only
// grows at its end, without rescanning it for every question: each
// occurrence of "@auto" TAB is read once, up to the TAB that closes its id.
class FlowKeyIndex {
public:
    bool contains(std::string_view text, std::string_view id);

private:
    void catch_up(std::string_view text);

    std::unordered_set<std::string> ids_;
    std::vector<size_t> open_; // ids whose closing TAB has not been seen yet
    size_t next_start_ = 0;
    size_t tab_from_ = 0;
};

} // namespace velquor
