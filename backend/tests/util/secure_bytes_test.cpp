/*
 * Checks that SecureBytes::take keeps the text and overwrites the source string with zeros.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "util/secure_bytes.h"

namespace velquor {
namespace {

TEST(SecureBytes, TakingATextWipesItsBytes) {
    std::string password = "ein langes Passwort, länger als der kurze Puffer";
    const size_t size = password.size();
    SecureBytes taken = SecureBytes::take(password);
    EXPECT_EQ(taken.view(), "ein langes Passwort, länger als der kurze Puffer");
    // The size must be unchanged: all_of is true for an empty string without looking at a byte.
    ASSERT_EQ(password.size(), size);
    EXPECT_TRUE(std::ranges::all_of(password, [](char c) { return c == '\0'; }));
}

} // namespace
} // namespace velquor
