#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_text.h"

namespace velquor {

// Reads one command's named arguments by key and kind. Every failure is the
// complete argument error: "invalid args `key` for command `name`: reason".
class ArgReader {
public:
    ArgReader(const Json& args, std::string_view command) : args_(args), command_(command) {}

    std::expected<std::string, std::string> text(std::string_view key) const;
    // The same text without a copy, valid while the arguments live: a
    // document handed in whole need not be copied on its way to the disk.
    std::expected<std::string_view, std::string> text_view(std::string_view key) const;
    std::expected<bool, std::string> boolean(std::string_view key) const;
    std::expected<std::uint64_t, std::string> integer(std::string_view key) const;
    std::expected<Json, std::string> value(std::string_view key) const;
    std::expected<std::optional<std::string>, std::string> optional_text(std::string_view key) const;

    std::string_view command() const { return command_; }
    // The member itself, for record readers of other modules; the argument
    // error when it is missing or was refused for its depth.
    std::expected<const Json*, std::string> member(std::string_view key) const;
    std::string missing(std::string_view key) const;
    std::string invalid(std::string_view key, const std::string& reason) const;

private:
    // The member, or null when missing (a marker of depth included).
    const Json* find(std::string_view key) const;

    const Json& args_;
    std::string_view command_;
};

} // namespace velquor
