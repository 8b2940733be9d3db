// The sealed format against an independent implementation: Node's crypto
// module opens what the commands seal and seals what the commands open.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "crypto/master_key.h"
#include "platform/process.h"
#include "support/cmdhost_runner.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using testing::answer_for;

// Two host processes with Node between them: the first sets up and seals, Node opens that and
// seals values of its own, and the second host opens those. The password and text go beyond ASCII,
// so both sides must derive and seal from the same UTF-8 bytes.
TEST(NodeInterop, SealedValuesOpenBothWays) {
    testing::IsolatedUser user;
    const std::string text = "Grüße aus Velquor \t\n 👋";
    // The newline is a separate literal, since a raw string would keep the backslash as text. The
    // key is remembered because the second host gets no password.
    auto setup = testing::run_cmdhost(
        {}, R"({"id":1,"cmd":"crypto_setup","args":{"password":"Pässwort 🔑","remember":true}})" "\n" +
                to_json_text({{"id", 2}, {"cmd", "crypto_encrypt"}, {"args", {{"text", text}}}}) + "\n");
    Json created = answer_for(setup, 1)["ok"];
    Json enc = answer_for(setup, 2)["ok"];
    ASSERT_TRUE(created.is_object()) << answer_for(setup, 1);

    testing::TempDir io;
    // Node receives the password and the recovery key, so it can reach the master key by both ways
    // and compare them.
    testing::write_file(io.path() / "in.json", to_json_text({{"password", "Pässwort 🔑"},
                                                               {"recovery", created["recovery"]},
                                                               {"crypto", created["crypto"]},
                                                               {"enc", enc}}));
    auto code = platform::run_and_wait("node", {std::string(VELQUOR_FIXTURES) + "/crypto/fixtures/node_interop.js",
                                                (io.path() / "in.json").string(), (io.path() / "out.json").string()});
    // Tells a Node that could not be started from a script that ran and failed.
    ASSERT_TRUE(code) << "node could not be started: " << code.error().message();
    ASSERT_EQ(*code, 0);
    Json node = Json::parse(testing::read_file(io.path() / "out.json"));

    auto master_key = verify_password(read_crypto_meta(created["crypto"]).value(), testing::as_bytes("Pässwort 🔑"));
    ASSERT_TRUE(master_key);
    // The key is derived here once more, so an error shows whether the derivation or the sealing
    // differs.
    EXPECT_EQ(node["masterKey"], testing::to_hex(master_key->span()));
    EXPECT_EQ(node["sameByRecovery"], true);
    EXPECT_EQ(node["text"], text);

    // A new process opens Node's values with the remembered key.
    auto opened = testing::run_cmdhost(
        {}, to_json_text({{"id", 1}, {"cmd", "crypto_decrypt"}, {"args", {{"enc", node["sealed"]}}}}) + "\n" +
                to_json_text({{"id", 2}, {"cmd", "crypto_decrypt"}, {"args", {{"enc", node["emptySealed"]}}}}) + "\n");
    EXPECT_EQ(answer_for(opened, 1)["ok"], node["sealedText"]);
    // The empty text is a case of its own: there is no ciphertext, only a tag.
    EXPECT_EQ(answer_for(opened, 2)["ok"], "");
}

} // namespace
} // namespace velquor
