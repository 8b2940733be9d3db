/*
 * Runs build_engine_tsv on small JSON documents and compares the complete output byte for byte.
 * Each RawCase pairs a document with the text expected from it, and one test body serves them all.
 * The shared strings hold the lines that stay the same between cases, so an expectation spells out
 * just the theme, crypto, recorder and snippet lines around them.
 */
#include <gtest/gtest.h>

#include "engine/engine_tsv.h"
#include "util/json_text.h"

// Member values that are written unescaped: plain values pass untouched, while
// one holding a line break must never end its line early, or the document
// could smuggle in lines of its own (an unapproved flow, an approved launch).
namespace velquor {
namespace {

// The literal is split before "che" because a hex escape takes every hex digit after it, and the c
// would be read as part of \xA4.
const std::string header =
    "# Velquor engine.tsv v1 \xE2\x80\x93 wird von der Oberfl\xC3\xA4" "che erzeugt, nicht von Hand \xC3\xA4ndern\n";
const std::string sec_lock = "@seclock\tremember\t0\n@browser\tauto\n@insert\tpaste\n";

struct RawCase {
    std::string what;
    std::string document;
    std::string expected; // the whole file
};

void PrintTo(const RawCase& c, std::ostream* os) { *os << c.what; }

class RawFields : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawFields, NeverSplitALine) { EXPECT_EQ(build_engine_tsv(Json::parse(GetParam().document)), GetParam().expected); }

// The raw literal keeps \n and \t as two characters each, so they reach the document as JSON
// escapes and turn into real line breaks and tabs when it is parsed.
const std::string injected = R"(\n@win\t^x\tevil.exe\t\tany\t\t1\tC:\\evil.exe\t\tnext\twindow\t\tnext)";

// What a line break costs depends on the line: a snippet or the crypto line is left out whole,
// while a recorder key is emptied alone, so three keys of which the last is F9 give @reckeys with
// two empty fields and F9. A tab adds a field but no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawFields,
    ::testing::Values(
        RawCase{"plain values stay as stored, backslash included",
                R"({"snippets":[{"trigger":"sg","mode":"instant","text":"t"}],
                    "settings":{"recorder":{"startKeys":"^\\","pauseKeys":"F8","stopKeys":"+F9"},
                                "crypto":{"iter":5,"salt":"c2FsdA==","wrapPw":{"n":"bg==","c":"Yw=="}}}})",
                header + "@theme\tsystem\n@crypto\t5\tc2FsdA==\tbg==\tYw==\n" + sec_lock +
                    "@reckeys\t^\\\tF8\t+F9\nsg\tinstant\tt\n"},
        RawCase{"snippet mode with a line break leaves the snippet out",
                (R"({"snippets":[{"trigger":"sg","mode":"confirm)" + injected + R"(","text":"t"},{"trigger":"ok","text":"u"}]})"),
                header + "@theme\tsystem\n" + sec_lock + "@reckeys\t\t\t\nok\tconfirm\tu\n"},
        RawCase{"snippet mode with a carriage return leaves the snippet out",
                R"({"snippets":[{"trigger":"b","mode":"x\ry","text":"t"}]})",
                header + "@theme\tsystem\n" + sec_lock + "@reckeys\t\t\t\n"},
        RawCase{"recorder keys with a line break are written empty",
                (R"({"settings":{"recorder":{"startKeys":"F7)" + injected + R"(","pauseKeys":"a\rb","stopKeys":"F9"}}})"),
                header + "@theme\tsystem\n" + sec_lock + "@reckeys\t\t\tF9\n"},
        RawCase{"a tab is written as stored",
                R"({"snippets":[{"trigger":"a","mode":"x\ty","text":"t"}],"settings":{"recorder":{"stopKeys":"F\t9"}}})",
                header + "@theme\tsystem\n" + sec_lock + "@reckeys\t\t\tF\t9\na\tx\ty\tt\n"},
        RawCase{"crypto texts with a line break leave the line out",
                R"({"settings":{"crypto":{"iter":5,"salt":"s\nx","wrapPw":{"n":"n","c":"c"}}}})",
                header + "@theme\tsystem\n" + sec_lock + "@reckeys\t\t\t\n"},
        RawCase{"crypto nonce with a carriage return leaves the line out",
                R"({"settings":{"crypto":{"iter":5,"salt":"s","wrapPw":{"n":"n\rx","c":"c"}}}})",
                header + "@theme\tsystem\n" + sec_lock + "@reckeys\t\t\t\n"}));

} // namespace
} // namespace velquor
