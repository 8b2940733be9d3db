/*
 * Checks Ed25519 verification against published vectors, against signatures made by the test
 * support code, and against malformed keys. Each valid signature is paired with altered messages,
 * signatures or keys, so that a verifier which accepts too much fails as surely as one which
 * accepts too little.
 */
#include <gtest/gtest.h>

#include "../crypto/hex.h"
#include "update/ed25519.h"
#include "update_support.h"

namespace velquor {
namespace {

using testing::from_hex;

// RFC 8032, section 7.1, tests 1 to 3.
struct Vector {
    const char* public_key;
    // Hex like the other two members: "af82" stands for a message of two bytes, not four
    // characters.
    const char* message;
    const char* signature;
};

constexpr Vector rfc_vectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
};

// The verifier takes the message as a string. Building it from iterators keeps zero bytes, which a
// C string would cut off.
std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Ed25519, AcceptsTheStandardVectorsAndNothingAltered) {
    for (const Vector& v : rfc_vectors) {
        SCOPED_TRACE(v.public_key);
        Bytes key = from_hex(v.public_key);
        Bytes signature = from_hex(v.signature);
        std::string message = as_text(from_hex(v.message));
        EXPECT_TRUE(check_ed25519_public_key(key));
        EXPECT_TRUE(verify_ed25519(key, signature, message));
        EXPECT_FALSE(verify_ed25519(key, signature, message + "x"));
        // A signature is two 32-byte halves, R and then S, so these are the first and last byte of
        // each half. One flipped bit in either must be enough to refuse it.
        for (size_t byte : {0u, 31u, 32u, 63u}) {
            Bytes altered = signature;
            altered[byte] ^= 0x01;
            EXPECT_FALSE(verify_ed25519(key, altered, message)) << "signature byte " << byte;
        }
        Bytes other_key = key;
        other_key[5] ^= 0x40;
        EXPECT_FALSE(verify_ed25519(other_key, signature, message));
        // One byte short, 63 instead of 64: a wrong length must give false, not a read past the
        // end.
        EXPECT_FALSE(verify_ed25519(key, Bytes(signature.begin(), signature.end() - 1), message));
    }
}

TEST(Ed25519, SignaturesOfTheTestKeyVerify) {
    const auto& key = testing::test_key();
    std::string message = R"({"version":"9.9.9"})";
    // Signer and verifier are separate functions here, so this also shows that the test key's seed
    // and public key belong together, which the update tests rely on.
    Bytes signature = testing::sign_ed25519(key.seed, key.public_key, message);
    ASSERT_EQ(signature.size(), 64u);
    EXPECT_TRUE(verify_ed25519(key.public_key, signature, message));
    EXPECT_FALSE(verify_ed25519(key.public_key, signature, R"({"version":"9.9.8"})"));
}

TEST(Ed25519, BrokenKeysAreReportedNotUsed) {
    // y = 2^255 - 1 is no field element; y = 2 (with many other bytes) is no
    // curve point; a key with the top 64 bits of y clear would make the
    // library abort the process.
    Bytes too_large(32, 0xFF);
    // The number is stored with its lowest byte first, and the top bit of the last byte is the
    // sign of x. Clearing that bit leaves y at 2^255 - 1.
    too_large[31] = 0x7F;
    Bytes off_curve(32, 0x02);
    Bytes tiny(32, 0x00);
    tiny[0] = 0x05;
    Bytes tiny_negative = tiny;
    // The same y of 5 with only the sign bit set, so the check must leave that bit out when it
    // judges the size of y.
    tiny_negative[31] = 0x80;
    for (const Bytes& key : {too_large, off_curve, tiny, tiny_negative, Bytes(31, 0x11)}) {
        auto checked = check_ed25519_public_key(key);
        ASSERT_FALSE(checked) << testing::to_hex(key);
        EXPECT_FALSE(checked.error().empty());
        // The verifier has to refuse these keys itself, even when the caller has not checked them
        // first.
        EXPECT_FALSE(verify_ed25519(key, Bytes(64, 0x01), "x"));
    }
}

} // namespace
} // namespace velquor
