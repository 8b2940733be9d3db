#include "engine/flow_key_index.h"

#include <algorithm>

namespace velquor {
namespace {
constexpr std::string_view auto_tag = "@auto\t";
}

void FlowKeyIndex::catch_up(std::string_view text) {
    for (size_t at; (at = text.find(auto_tag, next_start_)) != std::string_view::npos;) {
        open_.push_back(at);
        next_start_ = at + 1;
    }
    // A tag cut off by the current end is found again once the text grows.
    if (text.size() >= auto_tag.size()) next_start_ = std::max(next_start_, text.size() - auto_tag.size() + 1);

    size_t closed = 0;
    for (size_t at : open_) {
        size_t id_start = at + auto_tag.size();
        size_t tab = text.find('\t', std::max(id_start, tab_from_));
        if (tab == std::string_view::npos) {
            tab_from_ = text.size();
            break;
        }
        ids_.emplace(text.substr(id_start, tab - id_start));
        tab_from_ = tab;
        ++closed;
    }
    open_.erase(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(closed));
}

bool FlowKeyIndex::contains(std::string_view text, std::string_view id) {
    // An id holding a TAB cannot be told by the index; ask the text itself.
    if (id.find('\t') != std::string_view::npos) {
        std::string key = std::string(auto_tag) + std::string(id) + "\t";
        return text.find(key) != std::string_view::npos;
    }
    catch_up(text);
    return ids_.contains(std::string(id));
}

} // namespace velquor
