/*
 * Checks two text judges for updates: parse_version, which turns a version text into three 64-bit
 * numbers, and valid_installer_name, which accepts or refuses the file name of an installer. Both
 * are table-driven: a struct pairs an input with its expected result, a parameterised suite
 * compares the two, and PrintTo lets a failure show the input as text. A new case is one more
 * entry in a table and needs no new test body.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "update/version.h"

namespace velquor {
namespace {

struct VersionCase {
    const char* text;
    // std::nullopt means that the text must be refused as a whole, not read in part.
    std::optional<VersionTriple> expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// VersionCase; without it a failing case would be shown as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ParseVersion, ReadsThreeDottedNumbersOnly) { EXPECT_EQ(parse_version(GetParam().text), GetParam().expected); }

// 2^64 - 1, the largest value a part can hold; the case one above it must be refused, not wrap
// round to 0.
constexpr std::uint64_t max64 = 18446744073709551615ull;

// Leading zeros and a single plus sign per part are accepted, so "0.03.019" equals 0.3.19, while
// "-0", "++0" and a bare "+" are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseVersion,
    ::testing::Values(VersionCase{"0.3.19", VersionTriple{0, 3, 19}}, VersionCase{"0.03.019", VersionTriple{0, 3, 19}},
                      VersionCase{"+1.+2.+3", VersionTriple{1, 2, 3}},
                      VersionCase{"18446744073709551615.0.0", VersionTriple{max64, 0, 0}},
                      VersionCase{"18446744073709551616.0.0", std::nullopt}, VersionCase{"0.4", std::nullopt},
                      VersionCase{"0.3.19.1", std::nullopt}, VersionCase{"1.0.0-beta", std::nullopt},
                      VersionCase{"1.0.", std::nullopt}, VersionCase{".1.0", std::nullopt},
                      VersionCase{"1..0", std::nullopt}, VersionCase{"1.0.0.", std::nullopt},
                      VersionCase{"1.0. 0", std::nullopt}, VersionCase{"1.0.-0", std::nullopt},
                      VersionCase{"1.0.++0", std::nullopt}, VersionCase{"1.0.+", std::nullopt},
                      VersionCase{"v1.0.0", std::nullopt}, VersionCase{"", std::nullopt},
                      VersionCase{"1.0.0\n", std::nullopt}));

struct NameCase {
    const char* name;
    bool valid;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class InstallerName : public ::testing::TestWithParam<NameCase> {};

TEST_P(InstallerName, StaysInsideTheDownloadFolder) { EXPECT_EQ(valid_installer_name(GetParam().name), GetParam().valid); }

// The fixed start takes 14 bytes and ".exe" 4, which leaves 41 for the middle: 41 digits give 59
// bytes and pass, 42 give 60 and fail. The middle may be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerName,
    ::testing::Values(NameCase{"Velquor-Setup-0.3.20.exe", true}, NameCase{"Velquor-Setup-.exe", true},
                      NameCase{"Velquor-Setup-1.0.0-x64.exe", true},
                      // 59 bytes is the longest name
                      NameCase{"Velquor-Setup-123456789012345678901234567890123456789012.exe", false},
                      NameCase{"Velquor-Setup-12345678901234567890123456789012345678901.exe", true},
                      NameCase{"velquor-setup-0.3.20.exe", false}, NameCase{"Velquor-Setup-0.3.20.EXE", false},
                      NameCase{"Velquor-Setup-0.3.20", false}, NameCase{"Velquor-Setup-0 3.exe", false},
                      NameCase{"Velquor-Setup-../x.exe", false}, NameCase{"Velquor-Setup-..\\x.exe", false},
                      NameCase{"Velquor-Setup-x:y.exe", false}, NameCase{"Velquor-Setup-ü.exe", false},
                      NameCase{"Velquor-Setup-exe", false}, NameCase{"Velquor-Setup-0_3.exe", false},
                      NameCase{"Other-Setup-0.3.20.exe", false}, NameCase{"", false}));

} // namespace
} // namespace velquor
