/*
 * Checks the base64 encoder and decoder against known pairs, the decoder's strictness, and the
 * URL-safe encoder on bytes that reach the two characters where the alphabets differ.
 */
#include <gtest/gtest.h>

#include "util/base64.h"

namespace velquor {
namespace {

std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Lengths 0 to 6 cover each padding twice: "f" (0x66) splits into 25 and 32, hence "Zg==".
TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(std::string_view(plain)), encoded);
        auto decoded = base64_decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(as_text(*decoded), plain);
    }
}

// "Zh==" would also yield "f", but its unused low bits are not zero.
TEST(Base64, RefusesAllButTheCanonicalForm) {
    for (const char* text : {"Zg", "Zg=", "Zg===", "Zh==", "Zm9=", "Zm8 ", "Zm\n8=", "Z===", "Zm9v\n", "Zm-_",
                             "=Zm9", "Zg==Zg==", "Zm9v YmFy"})
        EXPECT_FALSE(base64_decode(text)) << text;
}

TEST(Base64, UrlSafeWithoutPadding) {
    const std::uint8_t bytes[] = {0xfb, 0xff, 0xbf};
    EXPECT_EQ(base64url_encode(bytes, 3), "-_-_");
    EXPECT_EQ(base64url_encode(bytes, 2), "-_8");
    EXPECT_EQ(base64_encode(bytes, 2), "+/8=");
}

} // namespace
} // namespace velquor
