/*
 * Seals bytes with the account's protection and opens them again, then checks that damaged blobs
 * are refused. One platform function does both directions, chosen by its flag: true seals, false
 * opens. The sealing helper is shared by all tests, and the damage table changes its result in one
 * way per case before opening it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/key_protection.h"

namespace velquor {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes sample(size_t size) {
    Bytes bytes(size);
    // Gives 11, 48, 85, 122 and so on, modulo 256. As 37 is odd, the values repeat only after 256
    // bytes, which makes a misplaced or repeated piece visible.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

Bytes protect(const Bytes& data) {
    auto sealed = platform::account_protect(data, true);
    EXPECT_TRUE(sealed) << (sealed ? "" : sealed.error());
    // A failed call is already recorded above; the empty result keeps the helper from reading a
    // value that isn't there.
    return sealed ? *sealed : Bytes();
}

TEST(AccountProtection, RoundTripOfSeveralSizesAndTheDataIsNotInTheClear) {
    // Covers a single byte, whole multiples of 16, one byte past such a multiple and a longer run.
    for (size_t size : {1u, 16u, 32u, 33u, 1000u}) {
        Bytes data = sample(size);
        Bytes sealed = protect(data);
        ASSERT_FALSE(sealed.empty()) << size;
        EXPECT_GT(sealed.size(), data.size()) << size;
        // A single byte may well turn up in the sealed data by chance, so the search is meaningful
        // only for longer input.
        if (size >= 16) {
            EXPECT_EQ(std::search(sealed.begin(), sealed.end(), data.begin(), data.end()), sealed.end()) << size;
        }
        auto opened = platform::account_protect(sealed, false);
        ASSERT_TRUE(opened) << size << ": " << opened.error();
        EXPECT_EQ(*opened, data) << size;
    }
}

TEST(AccountProtection, TwoProtectionsOfTheSameDataDiffer) {
    Bytes data = sample(32);
    // CryptProtectData mixes in fresh random data on each call, so equal input gives different
    // blobs. Two failed calls would both be empty and fail here too.
    EXPECT_NE(protect(data), protect(data));
}

struct DamageCase {
    const char* name;
    // Gets an intact blob and answers a damaged copy, so each case starts from a blob that would
    // open.
    std::function<Bytes(const Bytes& sealed)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedBlob : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBlob, IsRefusedWithTheCallNamed) {
    Bytes damaged = GetParam().damage(protect(sample(32)));
    auto opened = platform::account_protect(damaged, false);
    ASSERT_FALSE(opened) << "opened to " << opened->size() << " bytes";
    // Only the start is compared, as the error number may differ with the kind of damage.
    EXPECT_TRUE(opened.error().starts_with("CryptUnprotectData failed (error ")) << opened.error();
}

// The garbage keeps the blob's length, so length alone can't be the reason for refusal. The last
// three cases flip the lowest bit of one byte at the front, in the middle and at the end.
INSTANTIATE_TEST_SUITE_P(
    Blobs, DamagedBlob,
    ::testing::Values(DamageCase{"empty", [](const Bytes&) { return Bytes(); }},
                      DamageCase{"garbage", [](const Bytes& sealed) { return Bytes(sealed.size(), 0x78); }},
                      DamageCase{"first_half", [](const Bytes& sealed) {
                                     return Bytes(sealed.begin(), sealed.begin() + sealed.size() / 2);
                                 }},
                      DamageCase{"last_byte_missing", [](const Bytes& sealed) {
                                     return Bytes(sealed.begin(), sealed.end() - 1);
                                 }},
                      DamageCase{"header_changed", [](const Bytes& sealed) {
                                     Bytes copy = sealed;
                                     copy[0] ^= 0x01;
                                     return copy;
                                 }},
                      DamageCase{"byte_in_the_middle_changed", [](const Bytes& sealed) {
                                     Bytes copy = sealed;
                                     copy[copy.size() / 2] ^= 0x01;
                                     return copy;
                                 }},
                      DamageCase{"last_byte_changed", [](const Bytes& sealed) {
                                     Bytes copy = sealed;
                                     copy.back() ^= 0x01;
                                     return copy;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velquor
