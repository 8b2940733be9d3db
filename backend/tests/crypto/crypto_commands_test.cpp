// The encryption commands through the command host, each process a fresh
// start of the program: the session lives in one, key.bin outlives it.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "crypto/master_key.h"
#include "crypto/sealed.h"
#include "platform/process.h"
#include "support/os_error.h"
#include "support/cmdhost_runner.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using testing::answer_for;

// The answer encrypt, decrypt and remember give while no master key is open. The tests compare it
// word for word, so a change to the program's wording must be made here as well.
constexpr const char* locked_text = "Gesperrt: bitte das Master-Passwort eingeben";

// Runs one command-host process with these commands (ids 1, 2, ...) and answers
// each as {"ok": value} or {"err": text}.
std::vector<Json> run(const std::vector<std::pair<std::string, Json>>& commands) {
    // All commands go into one input before the host starts, so they share one process and its
    // session. A test that needs a restart calls run again.
    std::string input;
    // Ids start at 1, so commands[0] is sent with id 1 and its answer comes back as answers[0].
    for (size_t i = 0; i < commands.size(); ++i)
        input += to_json_text({{"id", i + 1}, {"cmd", commands[i].first}, {"args", commands[i].second}}) + "\n";
    // A bad exit code is reported with the host's stderr but does not stop the helper, so the
    // answers are still collected and compared.
    auto host = testing::run_cmdhost({}, input);
    EXPECT_EQ(host.exit_code, 0) << host.stderr_text;
    std::vector<Json> answers;
    for (size_t i = 0; i < commands.size(); ++i) {
        // Each answer is looked up by its id, not by its position in the output. The id is then
        // removed, so that what is left compares equal to ok(...) or err(...).
        Json line = answer_for(host, static_cast<int>(i + 1));
        line.erase("id");
        answers.push_back(line);
    }
    return answers;
}

// Builds a whole answer, so EXPECT_EQ also fails on an unexpected extra member. A command without
// a result answers null, which is written ok(nullptr).
Json ok(const Json& value) { return {{"ok", value}}; }
Json err(const std::string& text) { return {{"err", text}}; }
// The two flags are independent: unlocked tells whether a key can be used now, remembered whether
// key.bin yields one. After an unlock with remember false they are true and false.
Json status(bool unlocked, bool remembered) { return ok({{"unlocked", unlocked}, {"remembered", remembered}}); }

// What a test carries from the setup's process into later ones. The host is handed the metadata
// again with each unlock, recovery or password change, so the test has to keep crypto itself.
struct SetUpAnswer {
    Json crypto;
    std::string recovery;
    Json enc; // "Grüße, Welt" sealed in the setup's process
};

// Seals the sample text without an unlock in between, because a successful setup leaves the
// session open. The checks are EXPECT, since the ASSERT macros return without a value and can't be
// used in a function that returns one.
SetUpAnswer set_up(const std::string& password, bool remember) {
    auto answers = run({{"crypto_setup", {{"password", password}, {"remember", remember}}},
                        {"crypto_encrypt", {{"text", "Grüße, Welt"}}}});
    EXPECT_TRUE(answers[0].contains("ok")) << answers[0];
    EXPECT_TRUE(answers[1].contains("ok")) << answers[1];
    return {answers[0]["ok"]["crypto"], answers[0]["ok"]["recovery"], answers[1]["ok"]};
}

// Follows one master key through setup, a restart, failed and successful unlocks, and a lock.
// Nothing is remembered, so the key lives only as long as each process's session.
TEST(CryptoCommands, SetupEncryptLockUnlockDecrypt) {
    testing::IsolatedUser user;
    // With no key.bin and no setup there is nothing to open: status still answers, while
    // encrypting is refused.
    auto fresh = run({{"crypto_status", Json::object()}, {"crypto_encrypt", {{"text", "x"}}}});
    EXPECT_EQ(fresh[0], status(false, false));
    EXPECT_EQ(fresh[1], err(locked_text));

    SetUpAnswer setup = set_up("Pa55wort", false);
    EXPECT_EQ(setup.crypto["v"], 1);
    EXPECT_EQ(setup.crypto["iter"], 1000000);
    // Eight groups of four characters and seven dashes between them: 32 + 7 = 39.
    EXPECT_EQ(setup.recovery.size(), 39u);
    EXPECT_FALSE(std::filesystem::exists(user.root() / "key/key.bin"));

    // A new process, so the session of the setup is gone. The order of the commands matters,
    // because each status or decrypt shows what the command before it did to the session. The
    // sealed value is also passed once as an array [n, c], which must open just like the object
    // form.
    auto answers = run({{"crypto_decrypt", {{"enc", setup.enc}}},
                        {"crypto_unlock", {{"crypto", setup.crypto}, {"password", "pa55wort"}, {"remember", false}}},
                        {"crypto_status", Json::object()},
                        {"crypto_unlock", {{"crypto", setup.crypto}, {"password", "Pa55wort"}, {"remember", false}}},
                        {"crypto_decrypt", {{"enc", setup.enc}}},
                        {"crypto_decrypt", {{"enc", Json::array({setup.enc["n"], setup.enc["c"]})}}},
                        {"crypto_unlock", {{"crypto", setup.crypto}, {"password", "falsch"}, {"remember", false}}},
                        {"crypto_status", Json::object()},
                        {"crypto_encrypt", {{"text", ""}}},
                        {"crypto_lock", {{"forget", false}}},
                        {"crypto_decrypt", {{"enc", setup.enc}}},
                        {"crypto_status", Json::object()}});
    EXPECT_EQ(answers[0], err(locked_text));
    // The attempt differs from the real password only in the case of its first letter, so
    // passwords are compared without case folding, unlike recovery keys.
    EXPECT_EQ(answers[1], err("Falsches Master-Passwort"));
    EXPECT_EQ(answers[2], status(false, false));
    EXPECT_EQ(answers[3], ok(nullptr));
    EXPECT_EQ(answers[4], ok("Grüße, Welt"));
    EXPECT_EQ(answers[5], ok("Grüße, Welt"));
    EXPECT_EQ(answers[6], err("Falsches Master-Passwort")) << "a wrong password leaves the session open";
    EXPECT_EQ(answers[7], status(true, false));
    // An empty text still seals to the 16-byte tag, and 16 bytes are 24 characters in Base64 with
    // padding.
    EXPECT_EQ(answers[8]["ok"]["c"].get<std::string>().size(), 24u);
    EXPECT_EQ(answers[9], ok(nullptr));
    EXPECT_EQ(answers[10], err(locked_text));
    // The lock ends the session, and without key.bin no later command can reopen it. The status
    // therefore goes back to what a fresh user sees.
    EXPECT_EQ(answers[11], status(false, false));
    // None of the unlocks asked to remember, so a key.bin here would mean the key was stored
    // without consent.
    EXPECT_FALSE(std::filesystem::exists(user.root() / "key/key.bin"));
}

// Sends values that must each be refused with their own message, all in one process. The setup
// remembers the key, so this process can decrypt without an unlock, and the last command can show
// that the session survived.
TEST(CryptoCommands, DamagedValuesAndNewerMetadataAreRefused) {
    testing::IsolatedUser user;
    SetUpAnswer setup = set_up("pw", true);
    Json tampered = setup.enc;
    std::string c = tampered["c"];
    // The fourth Base64 character holds the low six bits of the third byte, so the swap keeps the
    // text valid Base64 but alters the sealed data. An 'A' becomes 'B' and anything else becomes
    // 'A', so the value is sure to change.
    c[3] = c[3] == 'A' ? 'B' : 'A';
    tampered["c"] = c;
    // Both the version and the salt are wrong here. The expected answer names the newer version,
    // so the version has to be checked before the other fields are decoded; otherwise the user
    // would be told of damaged settings instead of an update.
    Json newer = setup.crypto;
    newer["v"] = 2;
    newer["salt"] = "kaputt";
    Json bad_salt = setup.crypto;
    // Not valid Base64: a single character left over in the last group carries six bits, too few
    // for a byte.
    bad_salt["salt"] = "AAAAA===";
    // Sealed under the right key but not UTF-8.
    auto master_key = verify_password(read_crypto_meta(setup.crypto).value(), testing::as_bytes("pw"));
    // Fatal, because the lines below dereference the key.
    ASSERT_TRUE(master_key);
    // The byte 0xFF occurs nowhere in UTF-8. The value passes the authentication and fails only
    // when the plaintext is turned into text, hence a different message from the tampered one.
    const std::uint8_t not_utf8[] = {'o', 'k', 0xFF};
    Json binary = to_json(seal(master_key->span(), not_utf8));
    // Sealed from no bytes at all. It has to open to an empty string and must not be mistaken for
    // a failure.
    Json empty = to_json(seal(master_key->span(), {}));

    // The recovery with the number 5 has three bad arguments: recovery has the wrong type,
    // newPassword is absent and remember is a string. Only the first of them, recovery, is
    // reported.
    auto answers = run({{"crypto_decrypt", {{"enc", tampered}}},
                        {"crypto_decrypt", {{"enc", binary}}},
                        {"crypto_decrypt", {{"enc", empty}}},
                        {"crypto_decrypt", {{"enc", {{"n", "x"}, {"c", setup.enc["c"]}}}}},
                        {"crypto_unlock", {{"crypto", newer}, {"password", "pw"}, {"remember", false}}},
                        {"crypto_unlock", {{"crypto", bad_salt}, {"password", "pw"}, {"remember", false}}},
                        {"crypto_recover", {{"crypto", newer}, {"recovery", setup.recovery}, {"newPassword", "n"},
                                            {"remember", false}}},
                        {"crypto_change_password", {{"crypto", newer}, {"oldPassword", "pw"}, {"newPassword", "n"}}},
                        {"crypto_recover", {{"crypto", setup.crypto}, {"recovery", 5}, {"remember", "ja"}}},
                        {"crypto_unlock", {{"crypto", Json::array({1, 1})}, {"password", "pw"}, {"remember", false}}},
                        {"crypto_decrypt", {{"enc", setup.enc}}}});
    const std::string newer_text =
        "Die Verschlüsselung stammt von einer neueren VELQUOR-Version. Bitte VELQUOR aktualisieren.";
    EXPECT_EQ(answers[0], err("Falsches Passwort oder beschädigte Daten"));
    EXPECT_EQ(answers[1], err("Ungültiger Text"));
    EXPECT_EQ(answers[2], ok(""));
    // The nonce is refused while it is being read, so the message names it instead of the general
    // text about a wrong password or damaged data.
    EXPECT_EQ(answers[3], err("Ungültiger Wert (Nonce)"));
    EXPECT_EQ(answers[4], err(newer_text));
    EXPECT_EQ(answers[5], err("Ungültige Einstellungen (Salz)"));
    EXPECT_EQ(answers[6], err(newer_text));
    EXPECT_EQ(answers[7], err(newer_text));
    EXPECT_EQ(answers[8], err("invalid args `recovery` for command `crypto_recover`: invalid type: integer `5`, "
                              "expected a string"));
    // Metadata may not be cut short in array form: two elements where six are expected are refused
    // before any password is tried.
    EXPECT_EQ(answers[9], err("invalid args `crypto` for command `crypto_unlock`: invalid length 2, expected struct "
                              "CryptoMeta with 6 elements"));
    EXPECT_EQ(answers[10], ok("Grüße, Welt")) << "none of the failures touched key.bin";
}

// Covers the life of key.bin over four processes: created by the setup, used after a restart,
// deleted by a lock with forget, and written again from an open session.
TEST(CryptoCommands, RememberedKeyOutlivesTheProcessUntilForgotten) {
    testing::IsolatedUser user;
    SetUpAnswer setup = set_up("pw", true);
    const auto key_file = user.root() / "key/key.bin";
    EXPECT_TRUE(std::filesystem::exists(key_file));

    // No unlock is sent. What works here works through key.bin alone.
    auto restarted = run({{"crypto_status", Json::object()},
                          {"crypto_decrypt", {{"enc", setup.enc}}},
                          {"crypto_lock", {{"forget", false}}},
                          {"crypto_status", Json::object()},
                          {"crypto_encrypt", {{"text", "weiter"}}}});
    EXPECT_EQ(restarted[0], status(true, true));
    EXPECT_EQ(restarted[1], ok("Grüße, Welt"));
    EXPECT_EQ(restarted[2], ok(nullptr));
    // A lock without forget leaves key.bin in place, and the key is available from it again at
    // once. That is why the status still says unlocked and the encryption after it succeeds.
    EXPECT_EQ(restarted[3], status(true, true));
    EXPECT_TRUE(restarted[4].contains("ok"));

    // With forget the file goes as well as the session. Remembering is then refused as locked,
    // since there is no open key to store.
    auto forgotten = run({{"crypto_lock", {{"forget", true}}},
                          {"crypto_status", Json::object()},
                          {"crypto_encrypt", {{"text", "x"}}},
                          {"crypto_remember", Json::object()},
                          {"crypto_lock", {{"forget", true}}}});
    EXPECT_EQ(forgotten[0], ok(nullptr));
    EXPECT_EQ(forgotten[1], status(false, false));
    EXPECT_EQ(forgotten[2], err(locked_text));
    EXPECT_EQ(forgotten[3], err(locked_text));
    EXPECT_EQ(forgotten[4], ok(nullptr)) << "forgetting without key.bin succeeds";
    EXPECT_FALSE(std::filesystem::exists(key_file));

    // Unlocking with remember false writes nothing, as the first status shows. The separate
    // crypto_remember then stores the key of the open session without asking for the password
    // again.
    auto remembered_later = run({{"crypto_unlock", {{"crypto", setup.crypto}, {"password", "pw"}, {"remember", false}}},
                                 {"crypto_status", Json::object()},
                                 {"crypto_remember", Json::object()},
                                 {"crypto_status", Json::object()}});
    EXPECT_EQ(remembered_later[0], ok(nullptr));
    EXPECT_EQ(remembered_later[1], status(true, false));
    EXPECT_EQ(remembered_later[2], ok(nullptr));
    EXPECT_EQ(remembered_later[3], status(true, true));
    // One more process proves that the file written by crypto_remember holds the same master key,
    // since it opens the value sealed at the setup.
    EXPECT_EQ(run({{"crypto_decrypt", {{"enc", setup.enc}}}})[0], ok("Grüße, Welt"));
}

// Storing the key is part of the command that asked for it: if key.bin can't be written, the
// unlock or setup fails as a whole and the session stays closed.
TEST(CryptoCommands, UnwritableKeyFileLeavesTheSessionAsItWas) {
    testing::IsolatedUser user;
    SetUpAnswer setup = set_up("pw", false);
    // Puts a folder with something in it where key.bin belongs, so no file can take its place.
    std::filesystem::create_directories(user.root() / "key/key.bin/occupied");
    auto answers = run({{"crypto_unlock", {{"crypto", setup.crypto}, {"password", "pw"}, {"remember", true}}},
                        {"crypto_status", Json::object()},
                        {"crypto_setup", {{"password", "pw"}, {"remember", true}}},
                        {"crypto_status", Json::object()}});
    const std::string failed = "Schlüssel konnte nicht gespeichert werden: " + testing::is_a_directory_text();
    EXPECT_EQ(answers[0], err(failed));
    // The password was right, yet the session is closed. An open session here would contradict the
    // error the user has just been given.
    EXPECT_EQ(answers[1], status(false, false));
    EXPECT_EQ(answers[2], err(failed)) << "a failed setup hands out no metadata";
    EXPECT_EQ(answers[3], status(false, false));
}

// A recovery and a password change only wrap the same master key anew. The proof is that the value
// sealed at the setup opens after both, through metadata that each step returns and the next step
// needs.
TEST(CryptoCommands, RecoveryAndPasswordChangeKeepTheMasterKey) {
    testing::IsolatedUser user;
    SetUpAnswer setup = set_up("alt", false);
    // The recovery key as a user might type it: "ABCD-EFGH" becomes "abcd  efgh" with a newline at
    // the end. It must still be accepted.
    std::string messy;
    for (char c : setup.recovery) {
        if (c == '-') messy += "  ";
        else messy += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    messy += "\n";

    // The wrong recovery key comes first, so that the success after it also shows a failed attempt
    // does no lasting harm. A successful recovery opens the session by itself, without an unlock.
    auto recovered = run({{"crypto_recover", {{"crypto", setup.crypto}, {"recovery", "AAAA-BBBB"}, {"newPassword", "neu"},
                                              {"remember", false}}},
                          {"crypto_recover", {{"crypto", setup.crypto}, {"recovery", messy}, {"newPassword", "neu"},
                                              {"remember", false}}},
                          {"crypto_status", Json::object()},
                          {"crypto_decrypt", {{"enc", setup.enc}}}});
    EXPECT_EQ(recovered[0], err("Falscher Wiederherstellungsschlüssel"));
    ASSERT_TRUE(recovered[1].contains("ok")) << recovered[1];
    EXPECT_EQ(recovered[2], status(true, false));
    EXPECT_EQ(recovered[3], ok("Grüße, Welt"));
    // From here on this metadata replaces the setup's, because only it knows the new password.
    Json after_recovery = recovered[1]["ok"];

    // The old password must no longer open the new metadata, while the one set during the recovery
    // must.
    auto changed = run({{"crypto_change_password", {{"crypto", after_recovery}, {"oldPassword", "alt"},
                                                     {"newPassword", "neuer"}}},
                        {"crypto_change_password", {{"crypto", after_recovery}, {"oldPassword", "neu"},
                                                     {"newPassword", "neuer"}}},
                        {"crypto_status", Json::object()}});
    EXPECT_EQ(changed[0], err("Falsches Master-Passwort"));
    ASSERT_TRUE(changed[1].contains("ok")) << changed[1];
    EXPECT_EQ(changed[2], status(false, false)) << "changing the password does not open the session";
    Json after_change = changed[1]["ok"];
    // The recovery half stays as it was, so the recovery key the user wrote down remains valid.
    // The password half gets a fresh salt, compared here with the setup's in both cases.
    for (const Json& meta : {after_recovery, after_change}) {
        EXPECT_EQ(meta["saltRec"], setup.crypto["saltRec"]);
        EXPECT_EQ(meta["wrapRec"], setup.crypto["wrapRec"]);
        EXPECT_EQ(meta["iter"], setup.crypto["iter"]);
        EXPECT_NE(meta["salt"], setup.crypto["salt"]);
    }

    // The lock before the recovery closes the session, so the final status can only be the work of
    // the recovery itself, which this time also writes key.bin.
    auto later = run({{"crypto_unlock", {{"crypto", after_change}, {"password", "neu"}, {"remember", false}}},
                      {"crypto_unlock", {{"crypto", after_change}, {"password", "neuer"}, {"remember", false}}},
                      {"crypto_decrypt", {{"enc", setup.enc}}},
                      {"crypto_lock", {{"forget", false}}},
                      {"crypto_recover", {{"crypto", after_change}, {"recovery", setup.recovery},
                                          {"newPassword", "x"}, {"remember", true}}},
                      {"crypto_status", Json::object()}});
    EXPECT_EQ(later[0], err("Falsches Master-Passwort"));
    EXPECT_EQ(later[1], ok(nullptr));
    EXPECT_EQ(later[2], ok("Grüße, Welt"));
    EXPECT_EQ(later[3], ok(nullptr));
    EXPECT_TRUE(later[4].contains("ok")) << "the issued recovery key still opens after two password changes";
    EXPECT_EQ(later[5], status(true, true));
}

// A command host with its own session bus and keyring: another user's keyring.
std::vector<Json> run_in_other_keyring(const std::string& input) {
    testing::TempDir io;
    // Input and output go through files, because run_and_wait hands back only an exit code.
    testing::write_file(io.path() / "in", input);
    // The child inherits this process's environment, so the variable has to be gone before the
    // script starts.
    testing::ScopedEnv env;
    env.unset("VELQUOR_KEYRING_READY");
    // The shell takes the command host as $0 and the two files as $1 and $2. The quotes keep paths
    // with spaces whole, and exec puts the host in the shell's place, so the exit code is the
    // host's own.
    auto code = platform::run_and_wait(std::filesystem::path(VELQUOR_FIXTURES) / "../../scripts/with-keyring.sh",
                                       {"sh", "-c", "exec \"$0\" < \"$1\" > \"$2\" 2>/dev/null", VELQUOR_CMDHOST,
                                        (io.path() / "in").string(), (io.path() / "out").string()});
    // If the script could not be started at all, -1 stands in and the check fails without reading
    // a missing value.
    EXPECT_EQ(code.value_or(-1), 0);
    std::vector<Json> lines;
    std::istringstream out(testing::read_file(io.path() / "out"));
    // One JSON answer per line, in the order of the output and with its id left in, unlike the
    // answers from run.
    for (std::string line; std::getline(out, line);) lines.push_back(Json::parse(line));
    return lines;
}

// key.bin is bound to the keyring that protected it. From another keyring it counts as absent, not
// as an error, and a remember there takes the file over.
TEST(CryptoCommands, KeyFileOfAnotherKeyringIsNotRemembered) {
#ifdef _WIN32
    GTEST_SKIP() << "a second keyring and a missing Secret Service exist only on Linux";
#endif
    testing::IsolatedUser user;
    SetUpAnswer setup = set_up("pw", true);
    // Shows first that the file works in its own keyring, so the refusal below is due to the
    // change of keyring.
    EXPECT_EQ(run({{"crypto_status", Json::object()}})[0], status(true, true));
    Json unlock = {{"id", 3}, {"cmd", "crypto_unlock"},
                   {"args", {{"crypto", setup.crypto}, {"password", "pw"}, {"remember", false}}}};
    auto other = run_in_other_keyring("{\"id\":1,\"cmd\":\"crypto_status\"}\n"
                                      "{\"id\":2,\"cmd\":\"crypto_decrypt\",\"args\":{\"enc\":" +
                                      to_json_text(setup.enc) + "}}\n" + to_json_text(unlock) +
                                      "\n{\"id\":4,\"cmd\":\"crypto_remember\"}\n");
    // Fatal, because the lines below index all four answers.
    ASSERT_EQ(other.size(), 4u);
    EXPECT_EQ(other[0]["ok"], status(false, false)["ok"]);
    EXPECT_EQ(other[1]["err"], locked_text);
    EXPECT_TRUE(other[2]["ok"].is_null()) << other[2];
    EXPECT_TRUE(other[3]["ok"].is_null()) << "the other keyring works and now owns key.bin: " << other[3];
    // Back in the first keyring: the file now belongs to the other one and can't be opened here
    // any more.
    EXPECT_EQ(run({{"crypto_status", Json::object()}})[0], status(false, false));
}

// Without the service an existing key.bin is treated as not remembered, and only commands that
// must store the key fail. Unlocking with the password and decrypting go on working.
TEST(CryptoCommands, WithoutASecretServiceRememberingFailsClearly) {
#ifdef _WIN32
    GTEST_SKIP() << "a second keyring and a missing Secret Service exist only on Linux";
#endif
    testing::IsolatedUser user;
    SetUpAnswer setup = set_up("pw", true); // key.bin made while the service is there
    testing::ScopedEnv env;
    // Points to a socket that does not exist, so every host started from here on fails to reach a
    // session bus.
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velquor-bus");
    auto answers = run({{"crypto_status", Json::object()},
                        {"crypto_decrypt", {{"enc", setup.enc}}},
                        {"crypto_setup", {{"password", "pw"}, {"remember", true}}},
                        {"crypto_status", Json::object()},
                        {"crypto_unlock", {{"crypto", setup.crypto}, {"password", "pw"}, {"remember", false}}},
                        {"crypto_remember", Json::object()},
                        {"crypto_decrypt", {{"enc", setup.enc}}}});
    // The message speaks of the Windows account, and it is the one expected on Linux too.
    const std::string protection = "Der Schlüssel konnte mit dem Windows-Konto nicht ver- oder entschlüsselt werden";
    EXPECT_EQ(answers[0], status(false, false));
    EXPECT_EQ(answers[1], err(locked_text));
    EXPECT_EQ(answers[2], err(protection));
    // The setup failed while storing the key, so its new key must not stay open in the session
    // either.
    EXPECT_EQ(answers[3], status(false, false));
    EXPECT_EQ(answers[4], ok(nullptr));
    EXPECT_EQ(answers[5], err(protection));
    // The failed remember before this leaves the open session alone.
    EXPECT_EQ(answers[6], ok("Grüße, Welt"));
}

} // namespace
} // namespace velquor
