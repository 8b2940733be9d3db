/*
 * Holds the process's opened master key in one shared state that is reached through with_session.
 * Setting the key opens the session, locking wipes it, and reading hands out a copy. File access
 * for the remembered key happens outside the lock.
 */
#include "crypto/session.h"

#include <array>
#include <cstring>
#include <exception>
#include <mutex>

#include "crypto/remembered_key.h"

namespace velquor {
namespace {

constexpr size_t key_size = 32;
using KeyArray = std::array<std::uint8_t, key_size>;

struct SessionState {
    // Guards the other three fields.
    std::mutex lock;
    bool broken = false;
    bool unlocked = false;
    KeyArray key{};
};

SessionState& state() {
    // Built on first use, once even when several threads arrive together, and shared by all
    // callers.
    static SessionState session;
    return session;
}

// Runs `section` under the lock; false when the session is broken. An
// exception leaving the section marks it broken while the lock is still held.
template <typename Section>
bool with_session(Section&& section) {
    SessionState& session = state();
    std::lock_guard guard(session.lock);
    if (session.broken) return false;
    struct Poison {
        SessionState& session;
        int uncaught;
        ~Poison() {
            // Compares with the count at entry, so an exception already in flight does not break
            // the session. `poison` is declared after `guard` and so is destroyed before the lock
            // is released.
            if (std::uncaught_exceptions() > uncaught) session.broken = true;
        }
    } poison{session, std::uncaught_exceptions()};
    section(session);
    return true;
}

} // namespace

std::optional<SecureBytes> session_key() {
    KeyArray copy{};
    bool unlocked = false;
    if (!with_session([&](SessionState& session) {
            unlocked = session.unlocked;
            if (unlocked) copy = session.key;
        }))
        return std::nullopt;
    if (!unlocked) return load_remembered_key();
    SecureBytes key(copy.data(), copy.size());
    secure_wipe(copy.data(), copy.size());
    return key;
}

std::expected<void, std::string> set_session_key(std::span<const std::uint8_t> master_key, bool remember) {
    if (master_key.size() != key_size) return std::unexpected(std::string("Ungültiger Schlüssel"));
    if (remember) {
        // A failed save returns before the session is touched, so its earlier state remains.
        if (auto remembered = remember_key(master_key); !remembered) return remembered;
    }
    if (!with_session([&](SessionState& session) {
            std::memcpy(session.key.data(), master_key.data(), key_size);
            session.unlocked = true;
        }))
        return std::unexpected(std::string(session_broken_text));
    return {};
}

std::expected<void, std::string> lock_session() {
    if (!with_session([](SessionState& session) {
            session.unlocked = false;
            secure_wipe(session.key.data(), session.key.size());
        }))
        return std::unexpected(std::string(session_broken_text));
    return {};
}

} // namespace velquor
