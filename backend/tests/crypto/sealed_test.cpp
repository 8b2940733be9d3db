// Sealing and opening, the records as command arguments, and the master key's wraps.
#include <gtest/gtest.h>

#include "commands/crypto_commands.h"
#include "crypto/hex.h"
#include "crypto/key_derivation.h"
#include "crypto/master_key.h"
#include "crypto/recovery_key.h"
#include "crypto/sealed.h"
#include "util/aes_gcm.h"

namespace velquor {
namespace {

using testing::as_bytes;

// The key is drawn once, on the first call, and then stays the same for the whole test run.
// Sealing in one place and opening through the default argument of `opened_text` therefore use the
// same key.
const SecureBytes& test_key() {
    static const SecureBytes key = random_secret(32);
    return key;
}

// Folds both results of `open_sealed` into one string, so a test can compare a single value. The
// "error: " prefix keeps a failure apart from an opened text; an empty plaintext gives "" and no
// prefix.
std::string opened_text(const Sealed& sealed, const SecureBytes& key = test_key()) {
    auto opened = open_sealed(key.span(), sealed);
    return opened ? std::string(opened->view()) : "error: " + opened.error();
}

// The same text under the same key must still give different `n` and `c`, because each seal takes
// a fresh nonce. The nonce is 12 bytes, which base64 writes as 12 / 3 * 4 = 16 characters without
// padding.
TEST(Seal, EverySealDrawsANewNonceAndOpens) {
    Sealed first = seal(test_key().span(), as_bytes("Geheimer Text"));
    Sealed second = seal(test_key().span(), as_bytes("Geheimer Text"));
    EXPECT_NE(first.n, second.n);
    EXPECT_NE(first.c, second.c);
    EXPECT_EQ(first.n.size(), 16u);
    EXPECT_EQ(opened_text(first), "Geheimer Text");
    EXPECT_EQ(opened_text(second), "Geheimer Text");
}

// With nothing to encrypt, `c` holds only the 16-byte tag. Base64 turns 16 bytes into six groups
// of four, the last one padded, hence 24 characters.
TEST(Seal, EmptyPlaintextIsJustTheTag) {
    Sealed sealed = seal(test_key().span(), {});
    EXPECT_EQ(sealed.c.size(), 24u);
    EXPECT_EQ(opened_text(sealed), "");
}

// Verification failures share one message: a wrong key, an altered byte and a value too short to
// hold a tag cannot be told apart by the caller.
TEST(Seal, WrongKeyAndEveryChangedCharacterFailVerification) {
    Sealed sealed = seal(test_key().span(), as_bytes("Text"));
    EXPECT_EQ(opened_text(sealed, random_secret(32)), "error: Falsches Passwort oder beschädigte Daten");
    // Change each character of c to another valid base64 character that keeps the form canonical.
    for (size_t i = 0; i + 2 < sealed.c.size(); ++i) {
        // "Text" and its tag are 4 + 16 = 20 bytes, so `c` has 28 characters ending in one '='.
        // The loop stops before index 26, the last data character, whose two lowest bits must be
        // zero: putting 'B' there would set one of them and give a format error instead of a
        // failed verification.
        Sealed changed = sealed;
        changed.c[i] = changed.c[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(opened_text(changed), "error: Falsches Passwort oder beschädigte Daten") << i;
    }
    Sealed short_c = sealed;
    // Fifteen bytes encode to clean base64 but are one byte short of a tag. The value passes the
    // format check and has to be refused as a failed verification, not as an invalid ciphertext.
    short_c.c = base64_encode(Bytes(15, 1));
    EXPECT_EQ(opened_text(short_c), "error: Falsches Passwort oder beschädigte Daten");
}

struct BadSealedCase {
    const char* name;
    std::string n;
    std::string c;
    const char* message;
};

void PrintTo(const BadSealedCase& c, std::ostream* os) { *os << c.name; }

class BadSealed : public ::testing::TestWithParam<BadSealedCase> {};

// The cases pin the order of the checks: first the base64 of `n`, then the base64 of `c`, and only
// then the length of the nonce. That is why a nonce of 8 bytes with a broken `c` reports the
// ciphertext, while the same nonce with a valid `c` reports the nonce.
TEST_P(BadSealed, ReportsTheFirstProblemInOrder) {
    EXPECT_EQ(opened_text({GetParam().n, GetParam().c}), std::string("error: ") + GetParam().message);
}

const std::string valid_n = base64_encode(Bytes(12, 7));
const std::string n_of_8 = base64_encode(Bytes(8, 7));
// Twenty bytes leave a remainder of two when split into threes, so this text ends in exactly one
// '='. CWithoutPadding needs that: cutting the last character removes padding and no data.
const std::string valid_c = base64_encode(Bytes(20, 9));

// The base64 reader must accept only the canonical form. Eleven bytes encode to 15 characters and
// one '=', so `substr(0, 15)` drops just the padding. In "AAB=" the 'B' stands for 000001; its two
// lowest bits belong to no byte and have to be zero, so the text is refused although its length is
// right.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSealed,
    ::testing::Values(BadSealedCase{"BothBroken", "no base64!", "also not", "Ungültiger Wert (Nonce)"},
                      BadSealedCase{"ShortNonceBrokenC", n_of_8, "%%%%", "Ungültiger Wert (Chiffrat)"},
                      BadSealedCase{"ShortNonceValidC", n_of_8, valid_c, "Ungültiger Wert (Nonce)"},
                      BadSealedCase{"LongNonce", base64_encode(Bytes(13, 7)), valid_c, "Ungültiger Wert (Nonce)"},
                      BadSealedCase{"NonceWithoutPadding", base64_encode(Bytes(11, 7)).substr(0, 15), valid_c,
                                    "Ungültiger Wert (Nonce)"},
                      BadSealedCase{"CWithoutPadding", valid_n, valid_c.substr(0, valid_c.size() - 1),
                                    "Ungültiger Wert (Chiffrat)"},
                      BadSealedCase{"CWithLineBreak", valid_n, valid_c.substr(0, 4) + "\n" + valid_c.substr(4),
                                    "Ungültiger Wert (Chiffrat)"},
                      BadSealedCase{"CWithNonZeroPadBits", valid_n, "AAB=", "Ungültiger Wert (Chiffrat)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The argument kinds as the commands decode them.
struct ArgCase {
    const char* name;
    const char* kind; // "meta" or "sealed"
    const char* json;
    const char* reason; // "" when the value reads
};

void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

class RecordArgument : public ::testing::TestWithParam<ArgCase> {};

// Reads one record through the same `ArgReader` path for both kinds and compares either the value
// or the full error text. A read that wrongly succeeds leaves `error` empty and so fails a case
// that expects a reason.
TEST_P(RecordArgument, ReadsOrRefusesWithTheExactText) {
    const ArgCase& c = GetParam();
    Json args = Json::parse(c.json);
    ArgReader reader(args, "crypto_unlock");
    // The kind also fixes the argument name, which has to match the key used in the case's JSON
    // and which appears again in the expected error text.
    std::string key = std::string(c.kind) == "meta" ? "crypto" : "enc";
    std::string error;
    if (key == "crypto") {
        auto meta = crypto_meta_arg(reader, key);
        if (meta) {
            // One expected value serves every readable case: keys in another order, an unknown key
            // such as "x", and the array form, even with an object nested inside it, must all give
            // the same record.
            EXPECT_EQ(to_json(*meta), OrderedJson::parse(R"({"v":1,"iter":1000000,"salt":"AAAA","saltRec":"BBBB",
                "wrapPw":{"n":"n1","c":"c1"},"wrapRec":{"n":"n2","c":"c2"}})"));
        } else {
            error = meta.error();
        }
    } else {
        auto sealed = sealed_arg(reader, key);
        if (sealed) EXPECT_EQ(to_json(*sealed), OrderedJson::parse(R"({"n":"n1","c":"c1"})"));
        else error = sealed.error();
    }
    if (*c.reason == '\0') EXPECT_EQ(error, "");
    else EXPECT_EQ(error, "invalid args `" + key + "` for command `crypto_unlock`: " + c.reason);
}

// Objects may carry extra keys, but arrays must have the exact length. Of several missing fields
// the first in declared order is named: without `iter`, `saltRec` and `wrapRec` the error is about
// `iter`. The largest u32 is 4294967295, so 4294967296 is the first value refused as too large,
// and 1e0 counts as a floating point number although it is whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordArgument,
    ::testing::Values(
        ArgCase{"MetaObject", "meta",
                R"({"crypto":{"wrapRec":{"c":"c2","n":"n2"},"x":5,"saltRec":"BBBB","salt":"AAAA","iter":1000000,"v":1,"wrapPw":{"n":"n1","c":"c1"}}})",
                ""},
        ArgCase{"MetaArrayMixed", "meta", R"({"crypto":[1,1000000,"AAAA","BBBB",["n1","c1"],{"n":"n2","c":"c2"}]})", ""},
        ArgCase{"MetaMissing", "meta", R"({"password":"x"})",
                "command crypto_unlock missing required key crypto"},
        ArgCase{"MetaMissingFirstInDeclaredOrder", "meta",
                R"({"crypto":{"v":1,"salt":"AAAA","wrapPw":{"n":"n1","c":"c1"}}})", "missing field `iter`"},
        ArgCase{"MetaMissingWrapRec", "meta",
                R"({"crypto":{"v":1,"iter":1,"salt":"AAAA","saltRec":"B","wrapPw":{"n":"n1","c":"c1"}}})",
                "missing field `wrapRec`"},
        ArgCase{"MetaNestedMissing", "meta",
                R"({"crypto":{"v":1,"iter":1,"salt":"AAAA","saltRec":"B","wrapPw":{"n":"n1"},"wrapRec":["n","c"]}})",
                "missing field `c`"},
        ArgCase{"MetaText", "meta", R"({"crypto":"x"})", "invalid type: string \"x\", expected struct CryptoMeta"},
        ArgCase{"MetaNull", "meta", R"({"crypto":null})", "invalid type: null, expected struct CryptoMeta"},
        ArgCase{"MetaArrayOf5", "meta", R"({"crypto":[1,1000000,"AAAA","BBBB",["n1","c1"]]})",
                "invalid length 5, expected struct CryptoMeta with 6 elements"},
        ArgCase{"MetaArrayOf7", "meta", R"({"crypto":[1,1000000,"AAAA","BBBB",["n1","c1"],["n2","c2"],0]})",
                "invalid length 7, expected struct CryptoMeta with 6 elements"},
        ArgCase{"VersionFraction", "meta", R"({"crypto":[1.0,1,"A","B",["n","c"],["n","c"]]})",
                "invalid type: floating point `1.0`, expected u32"},
        ArgCase{"VersionExponent", "meta", R"({"crypto":[1e0,1,"A","B",["n","c"],["n","c"]]})",
                "invalid type: floating point `1.0`, expected u32"},
        ArgCase{"IterNegative", "meta", R"({"crypto":[1,-1,"A","B",["n","c"],["n","c"]]})",
                "invalid value: integer `-1`, expected u32"},
        ArgCase{"IterTooLarge", "meta", R"({"crypto":[1,4294967296,"A","B",["n","c"],["n","c"]]})",
                "invalid value: integer `4294967296`, expected u32"},
        ArgCase{"IterAsText", "meta", R"({"crypto":[1,"1","A","B",["n","c"],["n","c"]]})",
                "invalid type: string \"1\", expected u32"},
        ArgCase{"SaltNotText", "meta", R"({"crypto":[1,1,5,"B",["n","c"],["n","c"]]})",
                "invalid type: integer `5`, expected a string"},
        ArgCase{"WrapPwText", "meta", R"({"crypto":[1,1,"A","B","nc",["n","c"]]})",
                "invalid type: string \"nc\", expected struct Sealed"},
        ArgCase{"WrapRecOf3", "meta", R"({"crypto":[1,1,"A","B",["n","c"],["n","c","x"]]})",
                "invalid length 3, expected struct Sealed with 2 elements"},
        ArgCase{"SealedObject", "sealed", R"({"enc":{"c":"c1","n":"n1","extra":[]}})", ""},
        ArgCase{"SealedArray", "sealed", R"({"enc":["n1","c1"]})", ""},
        ArgCase{"SealedMissingN", "sealed", R"({"enc":{"c":"c1"}})", "missing field `n`"},
        ArgCase{"SealedArrayOf1", "sealed", R"({"enc":["n1"]})",
                "invalid length 1, expected struct Sealed with 2 elements"},
        ArgCase{"SealedNumberC", "sealed", R"({"enc":["n1",2]})", "invalid type: integer `2`, expected a string"},
        ArgCase{"SealedBoolean", "sealed", R"({"enc":true})", "invalid type: boolean `true`, expected struct Sealed"},
        ArgCase{"SealedMissing", "sealed", R"({})", "command crypto_unlock missing required key enc"}),
    [](const auto& info) { return std::string(info.param.name); });

// Metadata with few iterations, so the tests run fast; the rules do not depend on the count.
struct FastMeta {
    SecureBytes master_key = random_secret(32);
    std::string recovery = format_recovery_key(random_bytes(20));
    CryptoMeta meta;
    // Builds the two wraps by hand: the same master key is sealed once under the password and once
    // under the recovery key, each with its own salt. `meta.v` keeps its default, which must be
    // the accepted version for the other tests to get past the version check.
    FastMeta(std::string_view password, std::uint32_t iter = 10) {
        Bytes salt = random_bytes(16), salt_rec = random_bytes(16);
        // The key has to be derived from the normalized form, because opening normalizes what the
        // user typed before deriving. Deriving from the text with its dashes would give a wrap
        // that `open_with_recovery_key` cannot open.
        std::string normalized = normalize_recovery_key(recovery);
        meta.iter = iter;
        meta.salt = base64_encode(salt);
        meta.saltRec = base64_encode(salt_rec);
        // The derived key is a temporary that lives until the end of the full statement, so its
        // span stays valid while `seal` runs. Keeping the span in a variable for a later statement
        // would leave it dangling.
        meta.wrapPw = seal(derive_key(as_bytes(password), salt, iter).span(), master_key.span());
        meta.wrapRec = seal(derive_key(as_bytes(normalized), salt_rec, iter).span(), master_key.span());
    }
};

// Gives the error text, "master key" or "another key". The last one separates a wrap that opened
// to the wrong bytes from a real success.
std::string outcome(const std::expected<SecureBytes, std::string>& opened, const SecureBytes& expected) {
    if (!opened) return opened.error();
    return *opened == expected ? "master key" : "another key";
}

// Both ways in must lead to the same master key. The password is compared exactly, so a capital
// letter is enough to fail, and each way has its own error text for a wrong secret.
TEST(MasterKey, PasswordAndRecoveryOpenTheSameKey) {
    FastMeta fast("geheim");
    EXPECT_EQ(outcome(verify_password(fast.meta, as_bytes("geheim")), fast.master_key), "master key");
    EXPECT_EQ(outcome(verify_password(fast.meta, as_bytes("Geheim")), fast.master_key), "Falsches Master-Passwort");
    EXPECT_EQ(outcome(open_with_recovery_key(fast.meta, fast.recovery), fast.master_key), "master key");
    EXPECT_EQ(outcome(open_with_recovery_key(fast.meta, "AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA"), fast.master_key),
              "Falscher Wiederherstellungsschlüssel");
}

TEST(MasterKey, MessyTypedRecoveryKeysOpenAndAnEnDashDoesNot) {
    FastMeta fast("pw");
    std::string lower = fast.recovery;
    // The cast to unsigned char is needed because `std::tolower` is undefined for negative values
    // other than EOF, and char may be signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string spaced = fast.recovery, no_dashes, en_dash;
    for (char& c : spaced) if (c == '-') c = ' ';
    for (char c : fast.recovery) if (c != '-') no_dashes += c;
    // The en dash takes several bytes in UTF-8 and is not dropped like the ASCII hyphen, so the
    // normalized text differs from the real key.
    for (char c : fast.recovery) en_dash += c == '-' ? std::string("\u2013") : std::string(1, c);
    std::string broken_lines;
    // The key without dashes has 32 characters, so this gives four lines of eight, each ended by
    // CR LF, including the last.
    for (size_t i = 0; i < no_dashes.size(); i += 8) broken_lines += no_dashes.substr(i, 8) + "\r\n";
    for (const std::string& typed : {lower, no_dashes, spaced, broken_lines, " " + fast.recovery + "\n", lower + "\t"})
        EXPECT_EQ(outcome(open_with_recovery_key(fast.meta, typed), fast.master_key), "master key") << typed;
    EXPECT_EQ(outcome(open_with_recovery_key(fast.meta, en_dash), fast.master_key),
              "Falscher Wiederherstellungsschlüssel");
}

// Each step breaks one more thing and expects the earliest check to answer: version, then salt,
// then nonce, and the length of the opened key last.
TEST(MasterKey, UnwrapChecksInOrder) {
    FastMeta fast("pw");
    const std::string newer = "Die Verschlüsselung stammt von einer neueren VELQUOR-Version. Bitte VELQUOR aktualisieren.";
    for (std::uint32_t v : {0u, 2u}) {
        CryptoMeta meta = fast.meta;
        meta.v = v;
        // The salt is broken as well, so the password path would report the salt if the version
        // were not checked first. Version 0 gets the same text as version 2: anything but 1 is
        // refused.
        meta.salt = "kaputt";
        EXPECT_EQ(outcome(verify_password(meta, as_bytes("pw")), fast.master_key), newer) << v;
        EXPECT_EQ(outcome(open_with_recovery_key(meta, fast.recovery), fast.master_key), newer) << v;
    }
    CryptoMeta broken_salt = fast.meta;
    broken_salt.salt = "AAA";
    EXPECT_EQ(outcome(verify_password(broken_salt, as_bytes("pw")), fast.master_key), "Ungültige Einstellungen (Salz)");
    CryptoMeta broken_nonce = fast.meta;
    // "AAAA" is valid base64 for three bytes, so it is the length of the nonce that is refused and
    // not its encoding.
    broken_nonce.wrapPw.n = "AAAA";
    EXPECT_EQ(outcome(verify_password(broken_nonce, as_bytes("pw")), fast.master_key), "Ungültiger Wert (Nonce)");

    // A wrap that opens to 16 bytes is no master key; an empty salt is used as it is.
    CryptoMeta short_key = fast.meta;
    short_key.salt = "";
    // The wrap is sealed under the key that the password and the empty salt really give. It
    // therefore opens, and only the check for 32 bytes is left to refuse it.
    short_key.wrapPw = seal(derive_key(as_bytes("pw"), {}, short_key.iter).span(), Bytes(16, 3));
    EXPECT_EQ(outcome(verify_password(short_key, as_bytes("pw")), fast.master_key), "Ungültiger Schlüssel");
}

// Changing the password needs the master key but not the recovery key, so the recovery wrap and
// its salt have to be carried over untouched. The count of 7 differs from the 10 of the other
// tests and from the 1000000 of new metadata, which shows that it is taken from the old record.
TEST(MasterKey, RewrapKeepsTheRecoveryPartByteForByte) {
    FastMeta fast("alt", 7);
    CryptoMeta rewrapped = rewrap_password(fast.meta, fast.master_key.span(), as_bytes("neu"));
    EXPECT_EQ(rewrapped.v, 1u);
    EXPECT_EQ(rewrapped.iter, 7u);
    EXPECT_EQ(rewrapped.saltRec, fast.meta.saltRec);
    EXPECT_EQ(to_json(rewrapped.wrapRec), to_json(fast.meta.wrapRec));
    EXPECT_NE(rewrapped.salt, fast.meta.salt);
    EXPECT_EQ(outcome(verify_password(rewrapped, as_bytes("neu")), fast.master_key), "master key");
    EXPECT_EQ(outcome(verify_password(rewrapped, as_bytes("alt")), fast.master_key), "Falsches Master-Passwort");
    EXPECT_EQ(outcome(open_with_recovery_key(rewrapped, fast.recovery), fast.master_key), "master key");
}

// Runs with the real iteration count, so it is much slower than the tests built on `FastMeta`. It
// also shows that an empty password is accepted.
TEST(MasterKey, NewMetadataHasTheIssuedShape) {
    NewCrypto created = create_crypto_meta(as_bytes(""));
    EXPECT_EQ(created.meta.v, 1u);
    EXPECT_EQ(created.meta.iter, 1000000u);
    EXPECT_EQ(created.meta.salt.size(), 24u);
    EXPECT_EQ(base64_decode(created.meta.saltRec)->size(), 16u);
    EXPECT_NE(created.meta.salt, created.meta.saltRec);
    // A wrapped master key is 32 bytes of ciphertext and 16 bytes of tag, 48 in all.
    EXPECT_EQ(base64_decode(created.meta.wrapPw.c)->size(), 48u);
    // Twenty random bytes are 160 bits, or 32 characters of five bits; eight groups of four with
    // seven dashes between them make 39. The check must stop the test here, because the loop below
    // indexes up to position 34.
    ASSERT_EQ(created.recovery.size(), 39u);
    EXPECT_TRUE(std::ranges::all_of(created.recovery, [](char c) {
        return c == '-' || (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7');
    })) << created.recovery;
    for (size_t dash = 4; dash < 39; dash += 5) EXPECT_EQ(created.recovery[dash], '-');
    EXPECT_EQ(outcome(verify_password(created.meta, as_bytes("")), created.master_key), "master key");
    EXPECT_EQ(outcome(open_with_recovery_key(created.meta, created.recovery), created.master_key), "master key");
}

} // namespace
} // namespace velquor
