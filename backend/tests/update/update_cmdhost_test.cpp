// The two update commands from the page's side: the command host against the
// substitute service on the build's own address, with the build's own key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "account/service_client.h"
#include "support/cmdhost_runner.h"
#include "support/loopback_port.h"
#include "test_service.h"
#include "update/update_check.h"
#include "update_support.h"

namespace velquor {
namespace {

// The manifest entry, the file the service offers and the path expected on disk share this name,
// so the three stay in step.
const std::string installer_name = "Velquor-Setup-0.4.0.exe";

// Each run() starts a fresh command host with one command, so update_install can't rely on an
// update_check that ran before it.
class UpdateCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The host uses the address and key of its build, so both must suit the test service
        // before it is started. A skip or a failed ASSERT in SetUp also keeps the test body from
        // running.
        auto port = testing::loopback_port();
        if (!port) GTEST_SKIP() << "the build's service address is no loopback address: " << service_base_address();
        if (update_public_key() != testing::test_public_key_text())
            GTEST_SKIP() << "this build trusts another update key than the tests' own";
        ASSERT_TRUE(testing::start_when_free(service, *port)) << "port " << *port << " is busy";
        base = service.base();
        std::filesystem::create_directories(user.root() / "temp");
        // The host and the installer it starts get these through the environment, so they must be
        // set before run(). TMPDIR decides where Velquor-Update appears, and the other variable
        // tells the script where to write.
        user.env().set("TMPDIR", (user.root() / "temp").string());
        user.env().set("VELQUOR_TEST_INSTALLER_RECORD", record().string());
    }

    std::filesystem::path record() const { return user.root() / "installer-arguments.txt"; }
    std::filesystem::path installer() const { return user.root() / "temp" / "Velquor-Update" / installer_name; }

    testing::CmdhostRun run(const std::string& command) {
        // One request is one JSON line ended by a newline; its id 1 is what the tests pass to
        // answer_for.
        return testing::run_cmdhost({}, to_json_text({{"id", 1}, {"cmd", command}, {"args", Json::object()}}) + "\n");
    }

    // Size and digest come from `bytes`, not from what the service holds, so a test can announce
    // one file and serve another.
    std::string manifest_for(const std::string& bytes, const std::string& version = "0.4.0") {
        return testing::manifest_text(base, version, installer_name, bytes.size(), testing::sha256_hex(bytes),
                                      "Neue Suche");
    }

    testing::IsolatedUser user;
    testing::TestService service;
    std::string base;
};

TEST_F(UpdateCommands, CheckAnswersTheNewerVersionWithItsNotes) {
    // No update and a version equal to the build's own both give a null `ok`, not an error.
    service.set_update_answer(200, R"({"none":true})");
    EXPECT_EQ(testing::answer_for(run("update_check"), 1), (Json{{"id", 1}, {"ok", nullptr}}));

    service.set_update_answer(200, testing::signed_answer(manifest_for("x", VELQUOR_VERSION)));
    EXPECT_EQ(testing::answer_for(run("update_check"), 1), (Json{{"id", 1}, {"ok", nullptr}}));

    // This holds while VELQUOR_VERSION is below 0.4.0; a build that reaches that number needs a
    // higher one here.
    service.set_update_answer(200, testing::signed_answer(manifest_for("x")));
    auto newer = run("update_check");
    EXPECT_EQ(testing::answer_for(newer, 1),
              (Json{{"id", 1}, {"ok", {{"version", "0.4.0"}, {"notes", "Neue Suche"}}}}));
    // Written with the version first, as the record declares it, not sorted.
    EXPECT_EQ(std::ranges::count(newer.texts, R"({"id":1,"ok":{"version":"0.4.0","notes":"Neue Suche"}})"), 1);
}

TEST_F(UpdateCommands, UnsignedOrAlteredAnswersAreRefused) {
    std::string payload = manifest_for("x");
    // Made over the unaltered payload and reused below with changed ones.
    std::string signature = base64_encode(
        testing::sign_ed25519(testing::test_key().seed, testing::test_key().public_key, payload));
    struct Case {
        std::string answer;
        std::string error;
    };
    // A 64-byte signature takes 88 base64 characters, the last two padding, so cutting at 86
    // removes just the padding and still has to be refused. The added newline and the changed
    // version no longer match the old signature. The last case is signed afresh, so it gets past
    // the signature check and fails on its address, 127.0.0.2.
    const Case cases[] = {
        {to_json_text({{"payload", payload}}), "Antwort des Servers ist ungültig"},
        {to_json_text({{"payload", payload}, {"signature", ""}}), "Signatur ungültig"},
        {to_json_text({{"payload", payload}, {"signature", signature.substr(0, 86)}}), "Signatur ungültig"},
        {to_json_text({{"payload", payload + "\n"}, {"signature", signature}}), "Signatur des Updates stimmt nicht"},
        {to_json_text({{"payload", std::regex_replace(payload, std::regex("0\\.4\\.0"), "0.5.0")}, {"signature", signature}}),
         "Signatur des Updates stimmt nicht"},
        {testing::signed_answer(std::regex_replace(payload, std::regex("127\\.0\\.0\\.1"), "127.0.0.2")),
         "Update-Angaben sind ungültig"},
    };
    for (const Case& c : cases) {
        service.set_update_answer(200, c.answer);
        // Both commands must give the same error, as the install checks the answer for itself.
        for (const char* command : {"update_check", "update_install"}) {
            auto host = run(command);
            EXPECT_EQ(testing::answer_for(host, 1), (Json{{"id", 1}, {"err", c.error}})) << command << ": " << c.answer;
            // A refusal is an ordinary answer: the host ends with 0 and sends no exit line.
            EXPECT_EQ(host.exit_code, 0);
            for (const Json& line : host.lines) EXPECT_FALSE(line.contains("exit")) << line;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(UpdateCommands, InstallRunsTheInstallerWithTheSilentSwitchesAndExits) {
    std::string bytes = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VELQUOR_TEST_INSTALLER_RECORD\"\n";
    // The extra line changes length and digest, while the manifest below still describes `bytes`.
    service.set_update_file(installer_name, bytes + "# verändert\n");
    service.set_update_answer(200, testing::signed_answer(manifest_for(bytes)));
    auto refused = run("update_install");
    EXPECT_EQ(testing::answer_for(refused, 1),
              (Json{{"id", 1}, {"err", "Die heruntergeladene Datei ist beschädigt oder verändert (Prüfsumme stimmt nicht)."}}));
    EXPECT_FALSE(std::filesystem::exists(installer()));

    // The signed answer from above stays in force; with the announced bytes in place the same
    // command now succeeds.
    service.set_update_file(installer_name, bytes);
    auto host = run("update_install");
    EXPECT_TRUE(std::find(host.lines.begin(), host.lines.end(), Json{{"exit", 0}}) != host.lines.end())
        << host.stderr_text;
    EXPECT_EQ(host.exit_code, 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The installer is a process of its own and may write its record after the host has ended,
    // hence the polling.
    while (!std::filesystem::exists(record()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(record()));
    // The script writes its line in one go; wait until it is complete.
    until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The shell's redirection creates the file before printf fills it, so existence alone proves
    // little. The full text has 12 + 18 + 11 = 41 bytes.
    while (testing::read_file(record()).size() < 40 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(testing::read_file(record()), "/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n");
    EXPECT_EQ(testing::read_file(installer()), bytes);
}

} // namespace
} // namespace velquor
