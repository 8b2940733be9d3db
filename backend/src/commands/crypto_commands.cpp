/*
 * Answers the calls that set up, unlock, use and change the encryption. A body decodes its
 * arguments first, stopping at the first that fails, and then works with the master key, which
 * comes from the password or recovery key in the call or from the session. Setup, unlock and
 * recovery put that key into the session; encrypting, decrypting and remembering need it there and
 * otherwise answer the locked text. Metadata is not stored here: it arrives with a call or leaves
 * in the answer, so the caller must keep what it receives.
 */
#include "commands/crypto_commands.h"

#include "crypto/master_key.h"
#include "crypto/remembered_key.h"
#include "crypto/sealed.h"
#include "crypto/session.h"
#include "util/utf8.h"

namespace velquor {
namespace {

constexpr std::string_view locked_text = "Gesperrt: bitte das Master-Passwort eingeben";

Answer fail(std::string_view message) { return std::unexpected(std::string(message)); }

// A password argument, taken out of its text so that only wiping copies remain.
std::expected<SecureBytes, std::string> secret_arg(const ArgReader& args, std::string_view key) {
    auto text = args.text(key);
    if (!text) return std::unexpected(text.error());
    return SecureBytes::take(*text);
}

Answer crypto_setup(const ArgReader& args, AppContext&) {
    auto password = secret_arg(args, "password");
    if (!password) return std::unexpected(password.error());
    auto remember = args.boolean("remember");
    if (!remember) return std::unexpected(remember.error());
    NewCrypto created = create_crypto_meta(password->span());
    if (auto opened = set_session_key(created.master_key.span(), *remember); !opened)
        return std::unexpected(opened.error()); // the new metadata and recovery key are dropped
    // This is the one answer that carries the recovery key; no other command here returns it.
    OrderedJson answer = {{"crypto", to_json(created.meta)}, {"recovery", created.recovery}};
    return answer;
}

Answer crypto_unlock(const ArgReader& args, AppContext&) {
    auto meta = crypto_meta_arg(args, "crypto");
    if (!meta) return std::unexpected(meta.error());
    auto password = secret_arg(args, "password");
    if (!password) return std::unexpected(password.error());
    auto remember = args.boolean("remember");
    if (!remember) return std::unexpected(remember.error());
    // A failed check returns before set_session_key, so the session stays as it was.
    auto master_key = verify_password(*meta, password->span());
    if (!master_key) return std::unexpected(master_key.error());
    return to_answer(set_session_key(master_key->span(), *remember));
}

Answer crypto_lock(const ArgReader& args, AppContext&) {
    auto forget = args.boolean("forget");
    if (!forget) return std::unexpected(forget.error());
    // Locking comes first: if it fails, the remembered key is kept even when "forget" is true.
    if (auto locked = lock_session(); !locked) return std::unexpected(locked.error());
    if (*forget) return to_answer(forget_remembered_key());
    return Json(nullptr);
}

Answer crypto_status(const ArgReader&, AppContext&) {
    bool unlocked = session_key().has_value();
    // Anything but a loaded key counts as not remembered; the answer gives no reason.
    bool remembered = load_remembered_key().has_value();
    return OrderedJson{{"unlocked", unlocked}, {"remembered", remembered}};
}

Answer crypto_remember(const ArgReader&, AppContext&) {
    auto key = session_key();
    if (!key) return fail(locked_text);
    return to_answer(remember_key(key->span()));
}

Answer crypto_encrypt(const ArgReader& args, AppContext&) {
    auto text = args.text("text");
    if (!text) return std::unexpected(text.error());
    auto key = session_key();
    if (!key) return fail(locked_text);
    // The span only points into `text`, which must therefore live until seal has returned.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    return to_json(seal(key->span(), bytes));
}

Answer crypto_decrypt(const ArgReader& args, AppContext&) {
    auto sealed = sealed_arg(args, "enc");
    if (!sealed) return std::unexpected(sealed.error());
    // Looked up after decoding, so a malformed "enc" is reported as such even while the session is
    // locked.
    auto key = session_key();
    if (!key) return fail(locked_text);
    auto plaintext = open_sealed(key->span(), *sealed);
    if (!plaintext) return std::unexpected(plaintext.error());
    // The answer is a JSON string, which must be Unicode text, so other bytes are refused even
    // though they opened correctly.
    if (!is_valid_utf8(plaintext->view())) return fail("Ungültiger Text");
    return Json(std::string(plaintext->view()));
}

Answer crypto_recover(const ArgReader& args, AppContext&) {
    auto meta = crypto_meta_arg(args, "crypto");
    if (!meta) return std::unexpected(meta.error());
    auto recovery = args.text("recovery");
    if (!recovery) return std::unexpected(recovery.error());
    auto new_password = secret_arg(args, "newPassword");
    if (!new_password) return std::unexpected(new_password.error());
    auto remember = args.boolean("remember");
    if (!remember) return std::unexpected(remember.error());
    auto master_key = open_with_recovery_key(*meta, *recovery);
    // Wiped before the result is looked at, so that it happens whether or not the recovery key
    // opened the metadata.
    secure_wipe(*recovery);
    if (!master_key) return std::unexpected(master_key.error());
    // The master key stays the same and only its password wrapping is renewed. If opening the
    // session then fails, the new metadata is dropped and the caller goes on with the old.
    CryptoMeta rewrapped = rewrap_password(*meta, master_key->span(), new_password->span());
    if (auto opened = set_session_key(master_key->span(), *remember); !opened) return std::unexpected(opened.error());
    return to_json(rewrapped);
}

Answer crypto_change_password(const ArgReader& args, AppContext&) {
    auto meta = crypto_meta_arg(args, "crypto");
    if (!meta) return std::unexpected(meta.error());
    auto old_password = secret_arg(args, "oldPassword");
    if (!old_password) return std::unexpected(old_password.error());
    auto new_password = secret_arg(args, "newPassword");
    if (!new_password) return std::unexpected(new_password.error());
    // The key comes from the old password rather than the session, so this works while locked and
    // leaves the session as it is.
    auto master_key = verify_password(*meta, old_password->span());
    if (!master_key) return std::unexpected(master_key.error());
    return to_json(rewrap_password(*meta, master_key->span(), new_password->span()));
}

} // namespace

std::expected<CryptoMeta, std::string> crypto_meta_arg(const ArgReader& args, std::string_view key) {
    auto member = args.member(key);
    if (!member) return std::unexpected(std::move(member.error()));
    auto meta = read_crypto_meta(**member);
    // An absent member keeps the reader's own error; one that is there but has the wrong form gets
    // an argument error naming `key` and the cause.
    if (!meta) return std::unexpected(args.invalid(key, meta.error()));
    return meta;
}

std::expected<Sealed, std::string> sealed_arg(const ArgReader& args, std::string_view key) {
    auto member = args.member(key);
    if (!member) return std::unexpected(std::move(member.error()));
    auto sealed = read_sealed(**member);
    if (!sealed) return std::unexpected(args.invalid(key, sealed.error()));
    return sealed;
}

// All of them run at once, so the calling thread waits for the whole body, password checks
// included.
void add_crypto_commands(std::vector<Command>& table) {
    table.push_back({"crypto_setup", Runs::at_once, crypto_setup});
    table.push_back({"crypto_unlock", Runs::at_once, crypto_unlock});
    table.push_back({"crypto_lock", Runs::at_once, crypto_lock});
    table.push_back({"crypto_status", Runs::at_once, crypto_status});
    table.push_back({"crypto_remember", Runs::at_once, crypto_remember});
    table.push_back({"crypto_encrypt", Runs::at_once, crypto_encrypt});
    table.push_back({"crypto_decrypt", Runs::at_once, crypto_decrypt});
    table.push_back({"crypto_recover", Runs::at_once, crypto_recover});
    table.push_back({"crypto_change_password", Runs::at_once, crypto_change_password});
}

} // namespace velquor
