/*
 * Checks the text build_engine_tsv makes from a settings document, from whole files down to single
 * lines. The Golden cases compare complete output with stored .tsv files; the tables after them
 * pick one tagged line out with line_with, so their documents need only the members under test.
 * The case structs carry their input as JSON text, which each test parses into a document before
 * it builds and compares. The last test expects export_engine_file to put the same text on disk.
 */
#include <gtest/gtest.h>

#include "engine/engine_tsv.h"
#include "support/temp_env.h"
#include "util/json_text.h"

namespace velquor {
namespace {

const std::filesystem::path fixtures_dir = std::filesystem::path(VELQUOR_FIXTURES) / "engine" / "fixtures";

Json fixture_document(const std::string& name) {
    auto parsed = parse_json_text(testing::read_file(fixtures_dir / (name + ".json")));
    // GoogleTest reports the exception as a failure of the running test, so a broken fixture is
    // not mistaken for an empty document.
    if (!parsed) throw std::runtime_error(parsed.error());
    return *parsed;
}

// The parameter is a base name: a new case needs name.json, name.tsv and an entry in the list
// below.
class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesTheExpectedFile) {
    std::string expected = testing::read_file(fixtures_dir / (GetParam() + ".tsv"));
    // The whole text is compared, so the order of lines, empty fields and the final line feed
    // count too.
    EXPECT_EQ(build_engine_tsv(fixture_document(GetParam())), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, ::testing::Values("minimal", "globals", "snippets", "no_snippets", "hotkeys", "windows",
                                                               "flows", "menus", "everything"));

// An empty document still gets the header. Its 80 characters take 84 bytes in UTF-8, the dash
// needing three and the two umlauts two each; the line feed is therefore at index 84.
TEST(EngineTsv, HeaderIs85BytesWithItsLineFeed) {
    std::string tsv = build_engine_tsv(Json::object());
    EXPECT_EQ(tsv.find('\n'), 84u);
}

// Returns the first line with this tag, without its line feed, or "" if there is none. The tag
// must follow a line feed and be followed by a tab, so "@win" does not match "@winx"; the file's
// first line, the header, cannot be found this way.
std::string line_with(const std::string& tsv, const std::string& tag) {
    auto start = tsv.find("\n" + tag + "\t");
    if (start == std::string::npos) return "";
    auto end = tsv.find('\n', start + 1);
    // `start` is the line feed before the line, hence both offsets. Were the last line to lack its
    // line feed, `end` would be npos and substr would stop at the end of the text.
    return tsv.substr(start + 1, end - start - 1);
}

struct SecurityCase {
    const char* security; // JSON text of /settings/security, or null for missing
    const char* line;
};

// GoogleTest prints parameters through this; a null pointer must not be streamed, so it is spelled
// out.
void PrintTo(const SecurityCase& c, std::ostream* os) { *os << (c.security ? c.security : "missing"); }

class SecLock : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(SecLock, ModeAndMinutes) {
    Json document = {{"schemaVersion", 1}, {"settings", Json::object()}};
    if (GetParam().security) document["settings"]["security"] = Json::parse(GetParam().security);
    EXPECT_EQ(line_with(build_engine_tsv(document), "@seclock"), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecLock,
    ::testing::Values(SecurityCase{nullptr, "@seclock\tremember\t0"},
                      SecurityCase{R"({"mode":"always","minutes":10})", "@seclock\talways\t10"},
                      SecurityCase{R"({"mode":"session","minutes":12.5})", "@seclock\tsession\t12.5"},
                      SecurityCase{R"({"mode":"Always","minutes":1440})", "@seclock\tremember\t1440"},
                      SecurityCase{R"({"minutes":1440.0})", "@seclock\tremember\t1440"},
                      SecurityCase{R"({"minutes":0.1})", "@seclock\tremember\t0.1"},
                      SecurityCase{R"({"minutes":1e-7})", "@seclock\tremember\t0.0000001"},
                      SecurityCase{R"({"minutes":1441})", "@seclock\tremember\t0"},
                      SecurityCase{R"({"minutes":0})", "@seclock\tremember\t0"},
                      SecurityCase{R"({"minutes":-5})", "@seclock\tremember\t0"},
                      SecurityCase{R"({"minutes":"10"})", "@seclock\tremember\t0"},
                      SecurityCase{R"("session")", "@seclock\tremember\t0"}));

struct CryptoCase {
    const char* crypto;
    const char* line; // "" when no @crypto line is written
};

void PrintTo(const CryptoCase& c, std::ostream* os) { *os << c.crypto; }

class CryptoLine : public ::testing::TestWithParam<CryptoCase> {};

TEST_P(CryptoLine, WrittenOnlyWhenComplete) {
    Json document = {{"settings", {{"crypto", Json::parse(GetParam().crypto)}}}};
    EXPECT_EQ(line_with(build_engine_tsv(document), "@crypto"), GetParam().line);
}

// The line is all or nothing. The iteration count must be a positive integer in the JSON itself:
// 1000.0 is refused although it equals 1000, unlike the minutes above. An empty salt, a missing c
// or a list for wrapPw each drop the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CryptoLine,
    ::testing::Values(
        CryptoCase{R"({"iter":1000000,"salt":"s","wrapPw":{"n":"n","c":"c"}})", "@crypto\t1000000\ts\tn\tc"},
        CryptoCase{R"({"iter":1,"salt":"s","wrapPw":{"n":"n","c":"c"}})", "@crypto\t1\ts\tn\tc"},
        CryptoCase{R"({"iter":0,"salt":"s","wrapPw":{"n":"n","c":"c"}})", ""},
        CryptoCase{R"({"iter":1.5,"salt":"s","wrapPw":{"n":"n","c":"c"}})", ""},
        CryptoCase{R"({"iter":1000.0,"salt":"s","wrapPw":{"n":"n","c":"c"}})", ""},
        CryptoCase{R"({"iter":-1,"salt":"s","wrapPw":{"n":"n","c":"c"}})", ""},
        CryptoCase{R"({"iter":"1000","salt":"s","wrapPw":{"n":"n","c":"c"}})", ""},
        CryptoCase{R"({"iter":1000,"salt":"","wrapPw":{"n":"n","c":"c"}})", ""},
        CryptoCase{R"({"iter":1000,"salt":"s","wrapPw":{"n":"n"}})", ""},
        CryptoCase{R"({"iter":1000,"salt":"s","wrapPw":[1,2]})", ""}));

struct ValueCase {
    const char* member;
    // JSON text, so a word needs its own quotes inside the raw string, while a bare 1 is a number.
    const char* value;
    const char* tag;
    const char* line;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.member << "=" << c.value; }

class GlobalChoice : public ::testing::TestWithParam<ValueCase> {};

TEST_P(GlobalChoice, KnownWordsPassOthersFallBack) {
    Json document = {{"settings", {{GetParam().member, Json::parse(GetParam().value)}}}};
    EXPECT_EQ(line_with(build_engine_tsv(document), GetParam().tag), GetParam().line);
}

// Words must match exactly: "Dark" and "type " with its blank fall back. For the browser,
// "default" is a known word of its own, not the fallback, which is "auto".
INSTANTIATE_TEST_SUITE_P(Cases, GlobalChoice,
                         ::testing::Values(ValueCase{"theme", R"("light")", "@theme", "@theme\tlight"},
                                           ValueCase{"theme", R"("Dark")", "@theme", "@theme\tsystem"},
                                           ValueCase{"theme", "1", "@theme", "@theme\tsystem"},
                                           ValueCase{"browser", R"("edge")", "@browser", "@browser\tedge"},
                                           ValueCase{"browser", R"("default")", "@browser", "@browser\tdefault"},
                                           ValueCase{"browser", R"("safari")", "@browser", "@browser\tauto"},
                                           ValueCase{"insertMode", R"("type ")", "@insert", "@insert\tpaste"}));

TEST(EngineFile, ExportWritesTheBuiltText) {
    testing::TempDir dir;
    Json document = fixture_document("snippets");
    ASSERT_TRUE(export_engine_file(document, dir.path()));
    EXPECT_EQ(testing::read_file(dir.path() / "engine.tsv"), build_engine_tsv(document));
}

} // namespace
} // namespace velquor
