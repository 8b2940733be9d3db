/*
 * Checks the signature computed from a flow, in two ways. Vectors from a JSON file fix its exact
 * bytes, and pairs of flows show which changes alter it and which leave it alone. In both, the
 * entry first passes through read_automation_flow, so what is signed is the flow as read, with
 * defaults filled in, and not the JSON as written.
 */
#include <gtest/gtest.h>

#include "automation/flow.h"
#include "automation/flow_signature.h"
#include "support/temp_env.h"
#include "util/json_text.h"

namespace velquor {
namespace {

// The shared vectors: the page's signature must match the same file.
const std::filesystem::path vectors_file =
    std::filesystem::path(VELQUOR_FIXTURES) / ".." / ".." / "tests" / "fixtures" / "flow-signatures.json";

struct Vector {
    std::string name;
    Json entry;
    std::string signature;
};

void PrintTo(const Vector& v, std::ostream* os) { *os << v.name; }

std::vector<Vector> load_vectors() {
    // This also runs while the parameterized tests are being registered, before any test body, so
    // a bad file is reported by an exception instead of an assertion.
    auto parsed = parse_json_text(testing::read_file(vectors_file));
    if (!parsed) throw std::runtime_error(parsed.error());
    std::vector<Vector> vectors;
    for (const Json& c : (*parsed)["cases"]) vectors.push_back({c["name"], c["entry"], c["signature"]});
    return vectors;
}

class SharedVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(SharedVectors, SignatureMatchesByteForByte) {
    auto flow = read_automation_flow(GetParam().entry);
    ASSERT_TRUE(flow) << "the vector's entry must be a valid flow";
    EXPECT_EQ(sig_of(*flow), GetParam().signature);
}

INSTANTIATE_TEST_SUITE_P(File, SharedVectors, ::testing::ValuesIn(load_vectors()));

// Guards the vector file itself: if it lost its last case for a step kind, the byte comparison
// would still pass. A kind counts as covered when it opens an array in some signature, as in
// ["click".
TEST(SharedVectors, CoverEveryStepKind) {
    std::string all;
    for (const Vector& v : load_vectors()) all += v.signature;
    for (const char* kind : {"click", "keys", "wait", "text", "wheel", "drag", "launch"})
        EXPECT_NE(all.find(std::string("[\"") + kind + "\""), std::string::npos) << kind;
}

// Leaves out dpi and btn on purpose of the cases below, which write the defaults 96 and "l" out
// and expect the same signature.
Json base() {
    return Json::parse(R"({"id":"a","keys":"^a","name":"N","notify":false,"pause":100,
        "target":{"exe":"app.exe"},
        "states":[{"name":"S","steps":[{"t":"wait","ms":5},{"t":"click","pos":{"anchor":"ol","x":1,"y":2}}]}]})");
}

struct ChangeCase {
    std::string what;
    Json patch;
    bool changes;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class SignatureChange : public ::testing::TestWithParam<ChangeCase> {};

// Both directions count: a change in what the flow does must show, and a mere renaming must not.
// Both entries have to be valid flows, since the results are dereferenced.
TEST_P(SignatureChange, OnlyWhatTheFlowDoesCounts) {
    Json changed = base();
    changed.merge_patch(GetParam().patch);
    auto before = read_automation_flow(base());
    auto after = read_automation_flow(changed);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(sig_of(*before) != sig_of(*after), GetParam().changes);
}

// A merge patch replaces arrays whole, so each case that touches a state repeats the full list and
// alters one detail, such as ms 5 to 6 or y 2 to 3. A second unintended difference would hide
// which one moved the signature.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureChange,
    ::testing::Values(
        ChangeCase{"flow renamed", {{"name", "Anders"}}, false},
        ChangeCase{"notify on", {{"notify", true}}, false},
        ChangeCase{"state renamed", {{"states", Json::parse(R"([{"name":"T","steps":[{"t":"wait","ms":5},{"t":"click","pos":{"anchor":"ol","x":1,"y":2}}]}])")}}, false},
        ChangeCase{"wait time", {{"states", Json::parse(R"([{"name":"S","steps":[{"t":"wait","ms":6},{"t":"click","pos":{"anchor":"ol","x":1,"y":2}}]}])")}}, true},
        ChangeCase{"position", {{"states", Json::parse(R"([{"name":"S","steps":[{"t":"wait","ms":5},{"t":"click","pos":{"anchor":"ol","x":1,"y":3}}]}])")}}, true},
        ChangeCase{"dpi written as its default", {{"states", Json::parse(R"([{"name":"S","steps":[{"t":"wait","ms":5},{"t":"click","pos":{"anchor":"ol","x":1,"y":2,"dpi":96}}]}])")}}, false},
        ChangeCase{"pause", {{"pause", 101}}, true},
        ChangeCase{"keys", {{"keys", "^b"}}, true},
        ChangeCase{"target", {{"target", {{"exe", "other.exe"}}}}, true},
        ChangeCase{"mouse back off", {{"mouseBack", false}}, true},
        ChangeCase{"button named as its default", {{"states", Json::parse(R"([{"name":"S","steps":[{"t":"wait","ms":5},{"t":"click","btn":"l","pos":{"anchor":"ol","x":1,"y":2}}]}])")}}, false},
        ChangeCase{"double click", {{"states", Json::parse(R"([{"name":"S","steps":[{"t":"wait","ms":5},{"t":"click","dbl":true,"pos":{"anchor":"ol","x":1,"y":2}}]}])")}}, true}));

} // namespace
} // namespace velquor
