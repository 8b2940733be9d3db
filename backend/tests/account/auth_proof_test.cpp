#include <gtest/gtest.h>

#include <ostream>

#include "account/auth_proof.h"
#include "platform/process.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

struct ProofCase {
    const char* name;
    std::string email;
    std::string password;
    std::string normalised;
    std::string proof; // computed with Node's crypto.scryptSync
};
void PrintTo(const ProofCase& c, std::ostream* out) { *out << c.name; }

class KnownProofs : public ::testing::TestWithParam<ProofCase> {};

TEST_P(KnownProofs, MatchTheReference) {
    const ProofCase& c = GetParam();
    EXPECT_EQ(normalise_email(c.email), c.normalised);
    auto proof = derive_auth_proof(c.email, c.password);
    ASSERT_TRUE(proof) << proof.error();
    EXPECT_EQ(*proof, c.proof);
    EXPECT_EQ(proof->size(), 43u);
    EXPECT_EQ(proof->find_first_of("=+/"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, KnownProofs,
    ::testing::Values(
        ProofCase{"plain", "anna@example.org", "geheim123", "anna@example.org",
                  "9-gjtv8p0Ax3Fo98hzwnVV_OCiqQmxnigF3pO4TTCjo"},
        // Surrounding white space (also no-break space) and capitals do not change the proof.
        ProofCase{"spaces_and_capitals", "  Anna@Example.ORG\u00a0", "geheim123", "anna@example.org",
                  "9-gjtv8p0Ax3Fo98hzwnVV_OCiqQmxnigF3pO4TTCjo"},
        // The password is taken exactly as given.
        ProofCase{"password_trailing_space", "anna@example.org", "geheim123 ", "anna@example.org",
                  "kHVzwo7pxjTK7OMvlkI9S4VDdATCz4LxmLhcajTByFQ"},
        // Full lower case: the dotted capital I becomes two code points; a sigma
        // before "." and a letter stays medial.
        ProofCase{"unicode", "ÖZİL@ΟΔΟΣ.gr", "pässwört", "özi̇l@οδοσ.gr",
                  "3OLZbSUhkGF7bAQCpZUJc0CGSDh0LaCNJlXgZGdI3JM"},
        ProofCase{"empty_password", "x@y.z", "", "x@y.z", "mSOujByiOfRQhwEDSRLzDBZi5J3CZtboHaN7_2NHHY0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormaliseEmail, FinalSigmaAndWhiteSpaceKinds) {
    EXPECT_EQ(normalise_email("ΟΔΟΣ@x.gr"), "οδος@x.gr");       // word end before "@"
    EXPECT_EQ(normalise_email("Σ@x"), "σ@x");                   // no letter before it
    EXPECT_EQ(normalise_email("\u2003\tA@B\u3000\n"), "a@b");   // em space, ideographic space
    EXPECT_EQ(normalise_email("\uFEFFa@b"), "\uFEFFa@b");       // a BOM is no white space
    EXPECT_EQ(normalise_email("A B@C"), "a b@c");               // inner space stays
}

// The proof must equal what the service computes; Node's scrypt is an
// independent implementation of the same function.
TEST(NodeProof, AgreesForAddressesWithCaseAndSpaces) {
    testing::TempDir dir;
    auto out = dir.path() / "proof.txt";
    const std::string script = R"(
const crypto = require('crypto');
const [out, email, password] = process.argv.slice(1);
const salt = 'kopern-hash-q7x:' + email.replace(/^\p{White_Space}+|\p{White_Space}+$/gu, '').toLowerCase();
const proof = crypto.scryptSync(Buffer.from(password, 'utf8'), Buffer.from(salt, 'utf8'), 32,
  {N: 32768, r: 8, p: 1, maxmem: 64 * 1024 * 1024}).toString('base64url');
require('fs').writeFileSync(out, proof);
)";
    const std::vector<std::pair<std::string, std::string>> cases{
        {" Bob.Müller@Beispiel.DE ", "Korrekt Pferd Batterie"}, {"ΣΊΣΥΦΟΣ@mail.gr", "κωδικός"}, {"z@q.io", "\t"}};
    for (const auto& [email, password] : cases) {
        auto ran = platform::run_and_wait("node", {"-e", script, out.string(), email, password});
        ASSERT_TRUE(ran) << "node: " << ran.error().message();
        ASSERT_EQ(*ran, 0) << "node failed for " << email;
        EXPECT_EQ(derive_auth_proof(email, password).value(), testing::read_file(out)) << email;
    }
}

} // namespace
} // namespace velquor
