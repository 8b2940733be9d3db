// Known-answer vectors for the primitives the sealed format rests on.
#include <gtest/gtest.h>

#include <gcrypt.h>

#include "crypto/hex.h"
#include "crypto/key_derivation.h"
#include "crypto/recovery_key.h"
#include "util/aes_gcm.h"
#include "util/gcrypt.h"
#include "util/unicode_case.h"

namespace velquor {
namespace {

using testing::as_bytes;
using testing::from_hex;
using testing::to_hex;

// One known answer. The secret and salt are C strings, so a case can't contain a zero byte.
struct KdfCase {
    const char* secret;
    const char* salt;
    std::uint32_t iter;
    const char* key_hex; // the first 32 bytes of the derived key
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// KdfCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const KdfCase& c, std::ostream* os) { *os << '"' << c.secret << "\" \"" << c.salt << "\" " << c.iter; }

class Pbkdf2 : public ::testing::TestWithParam<KdfCase> {};

// Compares as hex text, so a mismatch can be read and held against the published vector.
TEST_P(Pbkdf2, DerivesTheKnownKey) {
    const KdfCase& c = GetParam();
    EXPECT_EQ(to_hex(derive_key(as_bytes(c.secret), as_bytes(c.salt), c.iter).span()), c.key_hex);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Pbkdf2,
    ::testing::Values(
        // RFC 7914, section 11 (one 32-byte block of the 64-byte results).
        KdfCase{"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        KdfCase{"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
        // Empty secret and empty salt, which libgcrypt's own PBKDF2 refuses (values from OpenSSL).
        KdfCase{"", "", 1, "f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"},
        KdfCase{"pw", "", 1000, "a03530222d131b47d982c9810ef8e3b6b6c6766b6b1a1bad561bacbcc7966fe0"},
        // 0 iterations derive what 1 does.
        KdfCase{"passwd", "salt", 0, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"}));

// Fixed vectors cover few inputs, so this compares with a second implementation over a grid of
// secrets and counts. The instantiated suite is called Vectors/Pbkdf2, so a plain TEST under the
// name Pbkdf2 does not clash with it.
TEST(Pbkdf2, AgreesWithLibgcryptsOwnDerivation) {
    // libgcrypt must be initialised before the direct call below.
    ensure_gcrypt();
    const std::string salt = "0123456789abcdef";
    // The 100-byte secret is longer than SHA-256's 64-byte block, so HMAC hashes it first, a path
    // the short secrets don't take.
    for (const std::string& secret : {std::string("x"), std::string("Passwörter mit Umlaut"), std::string(100, 'k')}) {
        // The counts 1, 2 and 3 would show a loop that runs once too often or too seldom.
        for (std::uint32_t iter : {1u, 2u, 3u, 4096u}) {
            unsigned char expected[32];
            ASSERT_EQ(gcry_kdf_derive(secret.data(), secret.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt.data(),
                                      salt.size(), iter, sizeof expected, expected),
                      0u);
            EXPECT_EQ(to_hex(derive_key(as_bytes(secret), as_bytes(salt), iter).span()), to_hex(expected))
                << secret << " " << iter;
        }
    }
}

// All values are lower-case hex. The tag is the last 16 bytes of the last field: for the empty
// plaintext the 32 digits are the tag alone, and for one block of 16 bytes there are 64 digits.
struct GcmCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* key;
    const char* nonce;
    const char* plaintext;
    const char* ciphertext_and_tag;
};

void PrintTo(const GcmCase& c, std::ostream* os) { *os << c.name; }

class AesGcm : public ::testing::TestWithParam<GcmCase> {};

// Checks both directions against the vector and then that two kinds of damage are refused.
TEST_P(AesGcm, EncryptsAndDecryptsTheKnownAnswer) {
    const GcmCase& c = GetParam();
    Bytes key = from_hex(c.key), nonce = from_hex(c.nonce), plain = from_hex(c.plaintext);
    EXPECT_EQ(to_hex(aes256_gcm_encrypt(key, nonce, plain)), c.ciphertext_and_tag);
    auto opened = aes256_gcm_decrypt(key, nonce, from_hex(c.ciphertext_and_tag));
    ASSERT_TRUE(opened);
    EXPECT_EQ(to_hex(opened->span()), c.plaintext);

    Bytes tampered = from_hex(c.ciphertext_and_tag);
    // Flips one bit in the last byte of the tag, while the ciphertext stays right. Decryption must
    // give nothing, not the plaintext with a warning.
    tampered.back() ^= 1;
    EXPECT_FALSE(aes256_gcm_decrypt(key, nonce, tampered));
    // Starts again from the intact vector, so that only the missing byte is tested. For the empty
    // plaintext this leaves 15 bytes, less than a tag; for the others the tag is read one byte too
    // early.
    tampered = from_hex(c.ciphertext_and_tag);
    tampered.pop_back();
    EXPECT_FALSE(aes256_gcm_decrypt(key, nonce, tampered));
}

// The AES-256 test cases 13 to 15 of McGrew and Viega's GCM paper, as NIST's validation uses them.
INSTANTIATE_TEST_SUITE_P(
    Nist, AesGcm,
    ::testing::Values(
        GcmCase{"EmptyPlaintext", "0000000000000000000000000000000000000000000000000000000000000000",
                "000000000000000000000000", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        GcmCase{"OneZeroBlock", "0000000000000000000000000000000000000000000000000000000000000000",
                "000000000000000000000000", "00000000000000000000000000000000",
                "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
        GcmCase{"FourBlocks", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
                "cafebabefacedbaddecaf888",
                "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
                "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
                "b094dac5d93471bdec1a502270e3cc6c"}),
    [](const auto& info) { return std::string(info.param.name); });

// Below 16 bytes there is no room for a tag, and an unchecked size minus 16 would wrap around to a
// huge length. 15 is the largest size that must be refused for this reason.
TEST(AesGcm, ShorterThanTheTagNeverOpens) {
    Bytes key(32), nonce(12);
    for (size_t size : {0u, 1u, 15u}) EXPECT_FALSE(aes256_gcm_decrypt(key, nonce, Bytes(size))) << size;
}

// Base32 takes five bits per character and fills the last one with zero bits. The eight bits of
// "f" therefore give two characters, "MY", where the RFC's form would add six '=' signs.
TEST(Base32, Rfc4648VectorsWithoutPadding) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},           {"f", "MY"},
                                                           {"fo", "MZXQ"},     {"foo", "MZXW6"},
                                                           {"foob", "MZXW6YQ"}, {"fooba", "MZXW6YTB"},
                                                           {"foobar", "MZXW6YTBOI"}};
    for (auto [plain, encoded] : vectors) EXPECT_EQ(base32_encode(as_bytes(plain)), encoded) << plain;
}

// 20 bytes are 160 bits, which is 32 characters of five bits and so eight full groups with nothing
// left over.
TEST(RecoveryKey, TwentyBytesGiveEightGroupsOfFour) {
    Bytes counting(20);
    // The bytes 00 01 02 ... make the order of the bits visible: the first 20 bits are 0, 0, 0, 16
    // in groups of five, which reads "AAAQ". A run of 0xFF gives 31 each time, the last letter of
    // the alphabet, '7'.
    for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(format_recovery_key(counting), "AAAQ-EAYE-AUDA-OCAJ-BIFQ-YDIO-B4IB-CEQT");
    EXPECT_EQ(format_recovery_key(Bytes(20, 0xFF)), "7777-7777-7777-7777-7777-7777-7777-7777");
    // Takes the dashes out again, so the displayed and the normalized form stand for the same key.
    EXPECT_EQ(normalize_recovery_key("AAAQ-EAYE-AUDA-OCAJ-BIFQ-YDIO-B4IB-CEQT"), "AAAQEAYEAUDAOCAJBIFQYDIOB4IBCEQT");
}

// Both strings are UTF-8, and the typed one is also what a failure prints.
struct NormalizeCase {
    const char* typed;
    const char* normalized;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class NormalizeRecoveryKey : public ::testing::TestWithParam<NormalizeCase> {};

// The result has to be exact, because a recovery key that normalizes differently would not open
// the wrapped master key.
TEST_P(NormalizeRecoveryKey, RemovesWhiteSpaceAndDashesAndUpperCases) {
    EXPECT_EQ(normalize_recovery_key(GetParam().typed), GetParam().normalized);
}

// White space is meant in Unicode's sense, so the no-break space and the line separator go. The
// zero-width space U+200B lacks that property and stays. The dotless i and the long s become plain
// ASCII "IS".
INSTANTIATE_TEST_SUITE_P(
    Typed, NormalizeRecoveryKey,
    ::testing::Values(NormalizeCase{"abcd-efgh", "ABCDEFGH"}, NormalizeCase{"ab cd\tef\r\ngh\n", "ABCDEFGH"},
                      NormalizeCase{"\u00A0ab\u2003cd\u3000\u2028ef\u0085gh\u202F", "ABCDEFGH"},
                      NormalizeCase{"--a-b--", "AB"},
                      // Only the ASCII hyphen-minus goes; other dashes stay.
                      NormalizeCase{"ab\u2013cd\u2010ef", "AB\u2013CD\u2010EF"},
                      // Full case mapping: one letter may become several.
                      NormalizeCase{"stra\u00DFe", "STRASSE"}, NormalizeCase{"\uFB01x", "FIX"},
                      NormalizeCase{"\u0131\u017F", "IS"}, NormalizeCase{"\u00E9\u03C9\u0434", "\u00C9\u03A9\u0414"},
                      NormalizeCase{"\u0149", "\u02BCN"}, NormalizeCase{"\U00010428", "\U00010400"},
                      NormalizeCase{"\u200B", "\u200B"}, NormalizeCase{"", ""}));

// Digits, ideographs and emoji have no case and must come through byte for byte, including the
// emoji's four-byte sequence.
TEST(UnicodeUpper, LeavesWhatHasNoUpperCase) {
    EXPECT_EQ(to_upper_full("ABC 123 \u00C4 \u4E2D \U0001F600"), "ABC 123 \u00C4 \u4E2D \U0001F600");
    // The alternating Latin Extended-A runs: odd code points map, even ones are upper already.
    EXPECT_EQ(to_upper_full("\u0101\u0100\u012F\u012E"), "\u0100\u0100\u012E\u012E");
}

} // namespace
} // namespace velquor
