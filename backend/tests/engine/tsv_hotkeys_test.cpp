/*
 * Checks the @hotkey and @winx lines that shortcuts and global exclusions produce in the engine
 * file, and the check for hex colors. Each LineCase holds a document and the text expected after
 * the fixed opening lines in globals. The functions search and search_line form a pair, one making
 * a document with a single websearch shortcut and the other the line it should yield, so an empty
 * expectation there means the address was refused.
 */
#include <gtest/gtest.h>

#include "engine/engine_tsv.h"
#include "engine/tsv_hotkeys.h"
#include "util/json_text.h"

namespace velquor {
namespace {

const std::string globals =
    "# Velquor engine.tsv v1 \xE2\x80\x93 wird von der Oberfl\xC3\xA4" "che erzeugt, nicht von Hand \xC3\xA4ndern\n"
    "@theme\tsystem\n@seclock\tremember\t0\n@browser\tauto\n@insert\tpaste\n@reckeys\t\t\t\n";

TEST(HexColor, SevenBytesWithHashAndHexDigits) {
    EXPECT_TRUE(is_hex_color("#a1B2c3"));
    EXPECT_TRUE(is_hex_color("#000000"));
    EXPECT_FALSE(is_hex_color("a1b2c3"));
    EXPECT_FALSE(is_hex_color("#a1b2c"));
    EXPECT_FALSE(is_hex_color("#a1b2c3d"));
    EXPECT_FALSE(is_hex_color("#a1b2cg"));
    // Has the right length and a leading hash, so only the check of the digits can refuse it.
    EXPECT_FALSE(is_hex_color("##a1b2c"));
}

// Gives an address of exactly the asked length. The fixed start has 32 bytes, so 500 appends x 468
// times; bytes must be at least 32, or the unsigned difference wraps to a huge count.
std::string address_of(size_t bytes) {
    std::string url = "https://example.org/?q={text}&p=";
    url.append(bytes - url.size(), 'x');
    return url;
}

struct LineCase {
    std::string what;
    Json document;
    std::string after_globals;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class ShortcutLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ShortcutLines, Written) { EXPECT_EQ(build_engine_tsv(GetParam().document), globals + GetParam().after_globals); }

Json search(const std::string& url) {
    // The empty snippets list is required: without a list no shortcut lines are written, and the
    // refusal cases would pass for the wrong reason.
    return {{"snippets", Json::array()}, {"hotkeys", Json::array({{{"keys", "^s"}, {"action", "websearch"}, {"params", {{"url", url}}}}})}};
}

// The address is inserted as given, so a caller whose address has a backslash must pass it
// doubled, as the file shows it.
std::string search_line(const std::string& url) { return "@hotkey\t^s\twebsearch\t" + url + "\t0\t1000\t800\t0\t10\t1\n"; }

// An address may have up to 500 bytes. Umlauts are kept, but a control character, Unicode white
// space or a scheme in capitals drops the whole line. Flags that are not booleans are ignored, so
// gtranslate keeps its 1 and deepl its 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutLines,
    ::testing::Values(
        LineCase{"global exclusions without a shortcut list",
                 Json::parse(R"({"snippets":[],"settings":{"winExclude":[{"exe":"a.exe"},{"cls":"B"}]}})"),
                 "@winx\t*\ta.exe\t\tany\t\n@winx\t*\t\tB\tany\t\n"},
        LineCase{"no snippet list: no shortcut and no exclusion lines",
                 Json::parse(R"({"settings":{"winExclude":[{"exe":"a.exe"}]},"hotkeys":[{"keys":"^a","action":"add"}],"dateStrings":[{"trigger":"d","format":"f"}]})"),
                 ""},
        LineCase{"address of 500 bytes", search(address_of(500)), search_line(address_of(500))},
        LineCase{"address of 501 bytes", search(address_of(501)), ""},
        LineCase{"address with a tab", search("https://x/{text}\t"), ""},
        LineCase{"address with U+0080", search("https://x/{text}\xC2\x80"), ""},
        LineCase{"address with DEL", search("https://x/{text}\x7F"), ""},
        LineCase{"address with an ideographic space", search("https://x/{text}\xE3\x80\x80"), ""},
        LineCase{"address in upper case scheme", search("HTTPS://x/{text}"), ""},
        LineCase{"address with umlaut and backslash", search("https://x/\xC3\xA4\\{text}"),
                 search_line("https://x/\xC3\xA4\\\\{text}")},
        LineCase{"keys with an ideographic space",
                 Json::parse("{\"snippets\":[],\"hotkeys\":[{\"keys\":\"^\xE3\x80\x80\",\"action\":\"add\"}]}"), ""},
        LineCase{"window and esc of a site without a result window are not read",
                 Json::parse(R"({"snippets":[],"hotkeys":[{"keys":"^a","action":"add","window":true,"esc":true}]})"),
                 "@hotkey\t^a\tadd\t\t0\t1000\t800\t0\t10\t1\n"},
        LineCase{"flags of the wrong kind take the site's default",
                 Json::parse(R"({"snippets":[],"hotkeys":[{"keys":"^a","action":"gtranslate","window":"no","esc":0},{"keys":"^b","action":"deepl","window":1}]})"),
                 "@hotkey\t^a\tgtranslate\t\t1\t1000\t800\t1\t10\t1\n@hotkey\t^b\tdeepl\t\t0\t1000\t800\t0\t10\t1\n"}));

} // namespace
} // namespace velquor
