#pragma once
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "util/secure_bytes.h"

// The encryption session: the one opened master key of this process, behind
// one lock. An abnormal end inside the lock breaks the session for good.
namespace velquor {

inline constexpr std::string_view session_broken_text = "Sitzung gesperrt";

// The open master key, else the remembered one (used for this call only), else nothing.
std::optional<SecureBytes> session_key();

// Remembers the key first when asked, then opens the session with it.
std::expected<void, std::string> set_session_key(std::span<const std::uint8_t> master_key, bool remember);

// Closes the session and wipes the key it held.
std::expected<void, std::string> lock_session();

} // namespace velquor
