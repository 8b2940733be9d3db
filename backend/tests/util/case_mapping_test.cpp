// The backend's case mapping against Node's own, from the fixture that
// scripts/gen-case-tables.js writes with the same Unicode data as the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "account/auth_proof.h"
#include "crypto/recovery_key.h"
#include "support/temp_env.h"
#include "util/json_text.h"
#include "util/unicode_case.h"
#include "util/utf8.h"

namespace velquor {
namespace {

// The path climbs two folders from VELQUOR_FIXTURES, so it breaks if either that folder or the
// fixture moves.
const std::filesystem::path fixture_file =
    std::filesystem::path(VELQUOR_FIXTURES) / ".." / ".." / "tests" / "fixtures" / "case-mapping.json";

// Parsed on first use and kept until the program ends, so the references handed out stay valid. A
// file that does not parse throws, as there is nothing to compare with.
const Json& fixture() {
    static const Json parsed = [] {
        auto read = parse_json_text(testing::read_file(fixture_file));
        if (!read) throw std::runtime_error(read.error());
        return *read;
    }();
    return parsed;
}

// The value is a string because one code point can map to several, as "ß" does to "SS" in upper
// case.
std::unordered_map<char32_t, std::string> changed(const char* direction) {
    std::unordered_map<char32_t, std::string> out;
    for (const Json& pair : fixture()[direction]) out[pair[0].get<char32_t>()] = pair[1].get<std::string>();
    return out;
}

// Every code point, mapped alone: what Node changes must come out the same,
// and everything else must stay.
void expect_every_code_point(const char* direction, std::string (*map)(std::string_view)) {
    auto expected = changed(direction);
    // With an empty or cut table, the loop below would mostly compare unchanged characters and
    // prove little.
    ASSERT_GT(expected.size(), 1000u) << "the fixture lists too few mappings";
    size_t wrong = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates have no valid UTF-8 form, so they cannot be given to the mapping.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        append_utf8(text, c);
        auto found = expected.find(c);
        const std::string& want = found == expected.end() ? text : found->second;
        // The count goes up only on a mismatch and covers all of them, but just the first ten are
        // reported one by one.
        if (map(text) != want && ++wrong <= 10) ADD_FAILURE() << direction << " of U+" << std::hex << std::uppercase
                                                              << static_cast<std::uint32_t>(c);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(CaseMapping, UpperCaseOfEveryCodePointIsNodes) { expect_every_code_point("upper", to_upper_full); }
TEST(CaseMapping, LowerCaseOfEveryCodePointIsNodes) { expect_every_code_point("lower", to_lower_full); }

struct Typed {
    std::string typed;
    std::string normalised;
};
void PrintTo(const Typed& c, std::ostream* out) { *out << '"' << c.typed << '"'; }

// Runs while googletest registers the cases, before a test body starts. An empty list throws,
// since it would otherwise leave the suite with nothing to compare.
std::vector<Typed> typed_cases(const char* kind) {
    std::vector<Typed> out;
    for (const Json& pair : fixture()[kind]) out.push_back({pair[0].get<std::string>(), pair[1].get<std::string>()});
    if (out.empty()) throw std::runtime_error(std::string("the fixture has no ") + kind);
    return out;
}

// The expected side comes from the fixture, so a change to normalise_email that departs from it
// fails here even if it looks harmless.
class EmailAsNode : public ::testing::TestWithParam<Typed> {};
TEST_P(EmailAsNode, NormalisesAlike) { EXPECT_EQ(normalise_email(GetParam().typed), GetParam().normalised); }
INSTANTIATE_TEST_SUITE_P(Fixture, EmailAsNode, ::testing::ValuesIn(typed_cases("emails")));

class RecoveryKeyAsNode : public ::testing::TestWithParam<Typed> {};
TEST_P(RecoveryKeyAsNode, NormalisesAlike) {
    EXPECT_EQ(normalize_recovery_key(GetParam().typed), GetParam().normalised);
}
INSTANTIATE_TEST_SUITE_P(Fixture, RecoveryKeyAsNode, ::testing::ValuesIn(typed_cases("recovery_keys")));

} // namespace
} // namespace velquor
