/*
 * Compares two ways of reading a document for the engine file: parse_lean_document, and a full
 * Json::parse as the reference. Each case is a piece of JSON that document() completes; both
 * readings go through build_engine_tsv and must give equal text. needs_whole_snippets tells when
 * the lean reading is not enough, and the last test takes that route through save_data.
 */
#include <gtest/gtest.h>

#include "commands/data_files.h"
#include "engine/engine_tsv.h"
#include "support/temp_env.h"
#include "util/lean_snippets.h"

namespace velquor {
namespace {

// The save reads a document's snippets without building their values; the
// engine file must come out byte for byte as from the whole document.
struct LeanCase {
    // Also becomes the test's name, so only letters, digits and underscores may be used.
    const char* name;
    // Members without the outer braces, since document() puts them after the shared settings.
    const char* json;
};

// Ends in a comma, so at least one member has to follow. The fixed pcId gives the cases something
// to match: snippets below name the same pc, another one, an empty text or a number.
const char* const settings = R"("schemaVersion":1,"settings":{"pcId":"pc-1"},)";

// Joins text and does not parse it, so repeated keys reach both readers. A case that brings its
// own "settings" replaces the shared ones, because the last of equal keys wins; it therefore
// repeats the pcId.
std::string document(const char* rest) { return std::string("{") + settings + rest + "}"; }

// The full parse sets the rule for repeated keys: the last value replaces the earlier one whole,
// without merging. {"n":"N","c":"C"} followed by {"n":"M"} leaves an enc without c, and two
// snippet lists leave only trigger b. If the last "snippets" is an object, the list before it is
// gone too. The other cases put wrong kinds where a reader that skips values could lose its place
// or keep too much.
const LeanCase lean_cases[] = {
    {"modes_and_texts",
     R"("snippets":[{"trigger":"a","text":"x\ty\\z\r\nw"},{"trigger":"b","mode":"instant","text":"1"},
        {"trigger":"c","mode":7,"text":5},{"trigger":"d","mode":"con\nfirm","text":"2"},
        {"trigger":"e f","text":"3"},{"trigger":"","text":"4"},{"trigger":7},{"text":"no trigger"}])"},
    {"live_and_this_pc",
     R"("snippets":[{"trigger":"a","deletedAt":5},{"trigger":"b","deletedAt":null},{"trigger":"c","enabled":false},
        {"trigger":"d","enabled":"no"},{"trigger":"e","pcId":"pc-2"},{"trigger":"f","pcId":""},
        {"trigger":"g","pcId":"pc-1"},{"trigger":"h","pcId":3}])"},
    {"encrypted",
     R"("snippets":[{"trigger":"a","encrypted":true,"enc":{"n":"N","c":"C"},"text":"plain"},
        {"trigger":"b","encrypted":true,"enc":{"n":"N","c":"C"},"askAlways":true},
        {"trigger":"c","encrypted":true,"enc":{"n":"N"}},{"trigger":"d","encrypted":true,"enc":"N:C"},
        {"trigger":"e","encrypted":"yes","enc":{"n":"N","c":"C"},"text":"t"},{"trigger":"f","encrypted":true}])"},
    {"window_rules",
     R"("categories":[{"id":"k","windows":[{"exe":" a.exe "},{"title":"T","titleMode":"contains"},{"title":"x"},7]},
        {"id":"gone","deletedAt":1,"windows":[{"exe":"g.exe"}]},{"id":"gone","windows":[{"exe":"second.exe"}]},
        {"id":"plain","windows":"none"}],
        "snippets":[{"trigger":"a","categoryId":"k"},{"trigger":"b","categoryId":"k","winMode":"any"},
        {"trigger":"c","winMode":"own","windows":[{"cls":"C"},{"exe":"  "},"x",{"exe":"o.exe","title":"t\tu"}]},
        {"trigger":"d","winMode":"own","windows":{"exe":"o.exe"}},{"trigger":"e","categoryId":"gone"},
        {"trigger":"f","categoryId":"plain"},{"trigger":"g","categoryId":"missing"},{"trigger":"h","categoryId":5}])"},
    {"repeated_keys_keep_the_last",
     R"("snippets":[{"trigger":"a","trigger":"b","text":"1","text":"2"},
        {"trigger":"c","encrypted":true,"enc":{"n":"N","c":"C"},"enc":{"n":"M"}},
        {"trigger":"d","encrypted":true,"enc":7,"enc":{"n":"N","n":"O","c":"C"}},
        {"trigger":"e","winMode":"own","windows":[{"exe":"one.exe"}],"windows":[{"exe":"two.exe","exe":"three.exe"}]}])"},
    {"repeated_snippet_lists", R"("snippets":[{"trigger":"a"}],"snippets":[{"trigger":"b"}])"},
    {"a_last_list_that_is_none", R"("snippets":[{"trigger":"a"}],"snippets":{"trigger":"b"},"hotkeys":[])"},
    {"records_that_are_no_objects", R"("snippets":[1,"x",null,[],{"trigger":"a"}])"},
    {"no_snippet_list", R"("dateStrings":[{"trigger":"d","format":"yyyy"}])"},
    {"snippets_not_a_list", R"("snippets":"s","dateStrings":[{"trigger":"d","format":"yyyy"}])"},
    {"menu_naming_a_date",
     R"("dateStrings":[{"id":"d1","trigger":"dd","format":"dd.MM."}],"snippets":[{"trigger":"a"}],
        "settings":{"pcId":"pc-1","ctxMenus":[{"id":"m","name":"M","items":[{"kind":"ref","src":"date","ref":"d1"}]}]})"},
};

class LeanReading : public ::testing::TestWithParam<LeanCase> {};

TEST_P(LeanReading, GivesTheEngineFileOfTheWholeDocument) {
    std::string text = document(GetParam().json);
    auto lean = parse_lean_document(text);
#ifdef _WIN32
    // Only Windows may answer with nothing; elsewhere that fails the assertion below instead of
    // skipping unnoticed.
    if (!lean) GTEST_SKIP() << "the Windows build has no faster reader";
#endif
    ASSERT_TRUE(lean) << text;
    // A document that needs whole snippets must not be built from the lean reading, so the
    // comparison would mean nothing for it.
    ASSERT_FALSE(needs_whole_snippets(*lean));
    // The built texts are compared, not the documents, as the lean one holds its snippets in
    // another form.
    EXPECT_EQ(build_engine_tsv(*lean), build_engine_tsv(Json::parse(text)));
}

INSTANTIATE_TEST_SUITE_P(Cases, LeanReading, ::testing::ValuesIn(lean_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A menu entry that names a snippet renders it from its whole record, so the
// save reads the whole document then.
TEST(LeanReadingSave, AMenuNamingASnippetIsSavedFromTheWholeDocument) {
    // Has to exist before save_data runs, since the saved files are looked for in this user's data
    // folder.
    testing::IsolatedUser user;
    std::string text = document(
        R"("snippets":[{"id":"s1","trigger":"sig","mode":"instant","text":"Gruß"}],
           "settings":{"pcId":"pc-1","ctxMenus":[{"id":"m","name":"M","items":[{"kind":"ref","src":"snippet","ref":"s1"}]}]})");
    // Checked only if there is a lean reading; the save must work without one as well.
    if (auto lean = parse_lean_document(text)) EXPECT_TRUE(needs_whole_snippets(*lean));
    ASSERT_TRUE(save_data(text));
    std::string tsv = testing::read_file(user.data_folder() / "engine.tsv");
    EXPECT_EQ(tsv, build_engine_tsv(Json::parse(text)));
    // Equality alone would also hold if both sides left the menu entry out, so its presence is
    // checked separately.
    EXPECT_NE(tsv.find("@ctxitem\tm\t"), std::string::npos) << tsv;
}

} // namespace
} // namespace velquor
