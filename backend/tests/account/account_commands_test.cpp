/*
 * Runs the account and sync commands through the command host and checks the answers, the stored
 * session and what reached the service. Every command gets a new process, so what one leaves for
 * the next lies in the credential store, the user's data folder or the service. The tests read the
 * same store and folder directly to see the effect of a command. The last test leaves the command
 * host aside and drives the test service as a program over HTTP.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account/auth_proof.h"
#include "account/service_client.h"
#include "account/session.h"
#include "platform/http.h"
#include "support/cmdhost_runner.h"
#include "support/cmdhost_session.h"
#include "support/loopback_port.h"
#include "support/temp_env.h"
#include "test_service.h"

namespace velquor {
namespace {

// The command host, one process per command, against the substitute service
// on the build's own address. Every error text and everything on standard
// error is kept, so that a test can search them for secrets.
class AccountCommands : public ::testing::Test {
protected:
    void SetUp() override {
        auto port = testing::loopback_port();
        // The command host is not told an address here, so the service has to listen where the
        // build expects it. Skipping, like a failed assertion in the next step, keeps the test
        // body from running, while TearDown still runs.
        if (!port) GTEST_SKIP() << "the build's service address is no loopback address: " << service_base_address();
        ASSERT_TRUE(testing::start_when_free(service, *port)) << "port " << *port << " is busy";
        // The credential store may hold a token from an earlier run, and the tests count on
        // starting signed out.
        clear_session();
        user.env().set("COMPUTERNAME", "LAPTOP");
    }
    void TearDown() override { clear_session(); }

    // The answer line of one command: {"ok": …} or {"err": …}.
    Json call(const std::string& command, const Json& args = Json::object()) {
        // The input holds this one request line and then ends, and the answer is picked out by the
        // same id.
        Json request{{"id", 1}, {"cmd", command}, {"args", args}};
        auto run = testing::run_cmdhost({}, to_json_text(request) + "\n");
        transcript += run.stderr_text;
        // Answers with "ok" stay out of the transcript because they may rightly hold a secret:
        // account_poll hands out the setup token, which the first test later searches for.
        for (const Json& line : run.lines)
            if (line.contains("err")) transcript += to_json_text(line) + "\n";
        // A command that answers with an error still counts as a normal run, so the exit code is 0
        // for "err" as well.
        EXPECT_EQ(run.exit_code, 0) << command;
        return testing::answer_for(run, 1);
    }
    std::string err(const std::string& command, const Json& args = Json::object()) {
        Json answer = call(command, args);
        EXPECT_TRUE(answer.contains("err")) << answer.dump();
        // An answer without "err" has already been recorded as a failure; the empty text then
        // fails the caller's comparison too, and the test goes on.
        return answer.value("err", "");
    }
    Json ok(const std::string& command, const Json& args = Json::object()) {
        Json answer = call(command, args);
        EXPECT_TRUE(answer.contains("ok")) << command << ": " << answer.dump();
        return answer.value("ok", Json("(failed)"));
    }

    std::filesystem::path account_file() const { return user.data_folder() / "account.json"; }

    testing::IsolatedUser user;
    testing::TestService service;
    std::string transcript;
};

// Takes one account from sign-up to deletion. The steps build on each other: the later log-in
// needs the account made here, and the search for secrets at the end needs the error texts
// gathered on the way.
TEST_F(AccountCommands, NewAccountByLinkSignsInOutSyncsAndIsDeleted) {
    EXPECT_EQ(ok("account_info"), Json(nullptr));
    Json request_id = ok("account_request_link", {{"email", "Nora@Example.org"}});
    ASSERT_TRUE(request_id.is_string());
    // Null means that the link has not been opened yet; it is an answer, not an error. After
    // confirm_link the same call returns the setup token.
    EXPECT_EQ(ok("account_poll", {{"requestId", request_id}}), Json(nullptr));
    ASSERT_TRUE(service.confirm_link(request_id));
    Json setup = ok("account_poll", {{"requestId", request_id}});
    ASSERT_TRUE(setup.is_string());
    // Four characters are too few. The refusal does not use up the setup token, which the next
    // call sends again with a longer password.
    EXPECT_EQ(err("account_set_password", {{"setupToken", setup}, {"email", "Nora@Example.org"}, {"password", "kurz"}}),
              "Das Passwort muss mindestens 6 Zeichen haben.");
    Json info = ok("account_set_password", {{"setupToken", setup}, {"email", "Nora@Example.org"}, {"password", "geheim123"}});
    EXPECT_EQ(info, (Json{{"email", "Nora@Example.org"}, {"online", true}}));

    // The token lives in the credential store only; account.json holds the address.
    auto token = load_session_token();
    ASSERT_TRUE(token);
    EXPECT_EQ(testing::read_file(account_file()), R"({"email":"Nora@Example.org"})");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.root())) {
        if (!entry.is_regular_file()) continue;
        // The token is compared with the contents of the files, so a copy under any file name
        // below the user's root would be found.
        EXPECT_EQ(testing::read_file(entry.path()).find(*token), std::string::npos) << entry.path();
    }

    Json batch = Json::array();
    for (int i = 0; i < 100; ++i) batch.push_back({{"id", "r" + std::to_string(i)}, {"updatedAt", "2026-01-01T00:00:00.000Z"}});
    Json answer = ok("sync_request", {{"body", {{"since", 0}, {"changes", batch}}}});
    // The service counts one up for each change it stores, so a hundred new entries end at 100.
    // Asking from 0 brings back the entries just sent, in their order, and "more" is false because
    // they fit into one answer.
    EXPECT_EQ(answer["seq"], 100);
    EXPECT_EQ(answer["more"], false);
    EXPECT_EQ(answer["changes"], batch);

    EXPECT_EQ(ok("account_logout"), Json(nullptr));
    EXPECT_FALSE(load_session_token());
    EXPECT_EQ(ok("account_info"), Json(nullptr));
    // This password is eight characters long, so it passes the minimum of six used at sign-up and
    // is refused for being wrong, not short.
    EXPECT_EQ(err("account_login", {{"email", "nora@example.org"}, {"password", "geheim12"}}),
              "E-Mail oder Passwort stimmen nicht.");
    // The address is given in lower case, but the answer shows it as it was written at sign-up: it
    // comes from the service, not from the arguments.
    EXPECT_EQ(ok("account_login", {{"email", "nora@example.org"}, {"password", "geheim123"}}),
              (Json{{"email", "Nora@Example.org"}, {"online", true}}));
    // A wrong password must leave the session alone, or the second attempt below would fail as not
    // signed in.
    EXPECT_EQ(err("account_delete", {{"password", "geheim12"}}), "E-Mail oder Passwort stimmen nicht.");
    EXPECT_TRUE(load_session_token());
    EXPECT_EQ(ok("account_delete", {{"password", "geheim123"}}), Json(nullptr));
    EXPECT_FALSE(service.has_account("nora@example.org"));
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
    // With the token gone, both commands report the missing sign-in, whether or not the password
    // was once right.
    EXPECT_EQ(err("account_delete", {{"password", "geheim123"}}), "Nicht angemeldet.");
    EXPECT_EQ(err("sync_request", {{"body", Json::object()}}), "Nicht angemeldet.");

    // An empty transcript would let the search below pass without having looked at anything.
    ASSERT_FALSE(transcript.empty());
    // Nothing secret in any error text or on standard error.
    for (const std::string& secret : {*token, setup.get<std::string>(), std::string("geheim123"), std::string("geheim12"),
                                      derive_auth_proof("nora@example.org", "geheim123").value(),
                                      derive_auth_proof("nora@example.org", "geheim12").value()})
        EXPECT_EQ(transcript.find(secret), std::string::npos) << "leaked: " << secret;
}

TEST_F(AccountCommands, NewAccountByCode) {
    Json request_id = ok("account_request_link", {{"email", "otto@example.org"}});
    std::string code = service.code_of(request_id).value();
    // A wrong code does not end the request: the right one is accepted for the same request id
    // afterwards.
    EXPECT_EQ(err("account_verify_code", {{"requestId", request_id}, {"code", "999999x"}}),
              "Der Code ist falsch oder abgelaufen.");
    Json setup = ok("account_verify_code", {{"requestId", request_id}, {"code", code}});
    ASSERT_TRUE(setup.is_string());
    // Eight characters but ten bytes in UTF-8, which takes a password beyond ASCII through the
    // JSON line and the proof.
    EXPECT_EQ(ok("account_set_password", {{"setupToken", setup}, {"email", "otto@example.org"}, {"password", "pässwört"}}),
              (Json{{"email", "otto@example.org"}, {"online", true}}));
    // A setup token works once. Repeating the very same call is refused as expired, although the
    // account now exists.
    EXPECT_EQ(err("account_set_password", {{"setupToken", setup}, {"email", "otto@example.org"}, {"password", "pässwört"}}),
              "Die Bestätigung ist abgelaufen. Bitte neu beginnen.");
    EXPECT_EQ(err("account_request_link", {{"email", "kein-at-zeichen"}}), "Bitte eine gültige E-Mail-Adresse eingeben.");
}

TEST_F(AccountCommands, ExpiredSessionOnAccountAndSync) {
    Json request_id = ok("account_request_link", {{"email", "paul@example.org"}});
    service.confirm_link(request_id);
    Json setup = ok("account_poll", {{"requestId", request_id}});
    ok("account_set_password", {{"setupToken", setup}, {"email", "paul@example.org"}, {"password", "geheim123"}});

    // This ends the tokens at the service alone. The stored token stays until a request is
    // answered with a refusal, and the two halves of the test differ in which command meets it:
    // sync_request reports the expired session, account_info simply answers null. Both clear the
    // token and account.json.
    service.revoke_tokens();
    EXPECT_EQ(err("sync_request", {{"body", {{"since", 0}, {"changes", Json::array()}}}}),
              "Die Sitzung ist abgelaufen. Bitte neu anmelden.");
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
    EXPECT_EQ(ok("account_info"), Json(nullptr));

    ok("account_login", {{"email", "paul@example.org"}, {"password", "geheim123"}});
    service.revoke_tokens();
    EXPECT_EQ(ok("account_info"), Json(nullptr));
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
}

TEST_F(AccountCommands, OfflineInfoAndNonJsonSuccess) {
    // Token and address are written by hand, which gives a signed-in user without a sign-up. The
    // service does not know this token, so its answer to the account request is set beforehand.
    ASSERT_TRUE(store_session_token("tok-offline"));
    testing::write_file(account_file(), R"({"email":"quinn@example.org"})");
    service.answer_next("/v1/account", 200, "<html>captive portal</html>");
    // A success status with a body that is no JSON counts as being offline: the address comes from
    // account.json and the session is kept, as the same call after the stop shows.
    EXPECT_EQ(ok("account_info"), (Json{{"email", "quinn@example.org"}, {"online", false}}));
    service.answer_next("/v1/auth/request-link", 200, "<html>captive portal</html>");
    EXPECT_EQ(err("account_request_link", {{"email", "q@example.org"}}), unreadable_answer_text);
    service.stop();
    EXPECT_EQ(ok("account_info"), (Json{{"email", "quinn@example.org"}, {"online", false}}));
    EXPECT_EQ(err("account_request_link", {{"email", "q@example.org"}}), unreachable_text);
    // Signing out has to work without the service, so the token goes even though nobody can be
    // told.
    EXPECT_EQ(ok("account_logout"), Json(nullptr));
    EXPECT_FALSE(load_session_token());
    EXPECT_EQ(ok("account_info"), Json(nullptr));
}

TEST_F(AccountCommands, SyncBodiesAndAnswersOfAnyKindPassUnchanged) {
    ASSERT_TRUE(store_session_token("tok-sync"));
    struct Case {
        Json body;
        std::string sent;
        std::string answer;
    };
    // One body of each kind: null, number, text, array and object. The object is written with
    // "since" first but goes out with "changes" first, because members are sent sorted by name.
    for (const Case& c : {Case{nullptr, "null", "null"}, Case{7, "7", "[1,\"x\"]"}, Case{"text", "\"text\"", "\"ok\""},
                          Case{Json::array(), "[]", "42"},
                          Case{Json::parse(R"({"since":0,"changes":[]})"), R"({"changes":[],"since":0})",
                               R"({"seq":0,"more":false,"changes":[]})"}}) {
        service.answer_next("/v1/sync", 200, c.answer);
        EXPECT_EQ(ok("sync_request", {{"body", c.body}}), Json::parse(c.answer)) << c.sent;
        auto received = service.requests();
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(received.empty());
        const auto& request = received.back();
        EXPECT_EQ(request.body, c.sent);
        EXPECT_EQ(request.content_type, "application/json") << c.sent;
        EXPECT_EQ(request.authorization, "Bearer tok-sync") << c.sent;
    }
}

// The service's answer is a generic value: it reaches the page with its
// members sorted at every depth, whatever order the service wrote them in.
TEST_F(AccountCommands, SyncAnswerReachesThePageSorted) {
    ASSERT_TRUE(store_session_token("tok-sync"));
    service.answer_next("/v1/sync", 200, R"({"seq":3,"more":false,"changes":[{"z":1,"a":{"y":2,"b":3}}]})");
    Json request{{"id", 1}, {"cmd", "sync_request"}, {"args", {{"body", Json::object()}}}};
    auto run = testing::run_cmdhost({}, to_json_text(request) + "\n");
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> answers;
    // The raw lines are compared because parsed objects are equal whatever the order of their
    // members, which would hide the very thing tested. Lines without this id are left out.
    for (const std::string& text : run.texts)
        if (text.starts_with(R"({"id":1,)")) answers.push_back(text);
    EXPECT_EQ(answers, (std::vector<std::string>{
                           R"({"id":1,"ok":{"changes":[{"a":{"b":3,"y":2},"z":1}],"more":false,"seq":3}})"}));
}

// Writing out or copying a value nests one call per level: an answer nested
// this deep would overflow the stack where the page's answer is written.
TEST_F(AccountCommands, AnAnswerNestedBeyondReasonIsRefusedForItsDepthNotACrash) {
    ASSERT_TRUE(store_session_token("tok-deep"));
    const size_t depth = 1000000;
    // A million opening brackets and as many closing ones: the JSON is well formed, so its depth
    // is the one reason to refuse it.
    service.answer_next("/v1/sync", 200, std::string(depth, '[') + std::string(depth, ']'));
    EXPECT_EQ(err("sync_request", {{"body", Json::object()}}), too_deep_answer_text());
    // The error code before the nesting is not picked up; the user gets the general text for a
    // server error.
    service.answer_next("/v1/sync", 500, R"({"error":"item_too_large","x":)" + std::string(depth, '{') + "}");
    EXPECT_EQ(err("sync_request", {{"body", Json::object()}}), "Der Server hat einen Fehler gemeldet.");
    // Neither answer says anything about the session, so the token has to be there still.
    EXPECT_TRUE(load_session_token());
}

TEST_F(AccountCommands, ArgumentsAreCheckedBeforeTheBodyRuns) {
    // Nobody is signed in here. Had the body of the command run, the error would be "Nicht
    // angemeldet.", so this text shows that the arguments were looked at first.
    EXPECT_EQ(err("sync_request"),
              "invalid args `body` for command `sync_request`: command sync_request missing required key body");
    EXPECT_EQ(err("account_login", {{"email", "a@b.c"}, {"password", 123456}}),
              "invalid args `password` for command `account_login`: invalid type: integer `123456`, expected a string");
    EXPECT_EQ(err("account_verify_code", {{"code", "1"}}),
              "invalid args `requestId` for command `account_verify_code`: command account_verify_code missing "
              "required key requestId");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AccountCommands, WithoutASecretServiceSignInSaysWhy) {
    // The address names a socket that does not exist, so a secret store reached over the D-Bus
    // session bus cannot be found.
    user.env().set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velquor-bus");
    Json request_id = ok("account_request_link", {{"email", "rita@example.org"}});
    service.confirm_link(request_id);
    Json setup = ok("account_poll", {{"requestId", request_id}});
    std::string text = err("account_set_password",
                           {{"setupToken", setup}, {"email", "rita@example.org"}, {"password", "geheim123"}});
    // The fixed beginning is compared alone, since the rest gives the system's own reason. The
    // service has accepted the password by then; it is the storing of the token that fails, and
    // the user is left signed out.
    EXPECT_TRUE(text.starts_with("Sitzung konnte nicht gespeichert werden: ")) << text;
    EXPECT_EQ(ok("account_info"), Json(nullptr));
    EXPECT_EQ(err("sync_request", {{"body", Json::object()}}), "Nicht angemeldet.");
    // Signing out with nothing stored and no store to ask is still a success.
    EXPECT_EQ(ok("account_logout"), Json(nullptr));
    EXPECT_EQ(transcript.find("geheim123"), std::string::npos);
}

// The one test that waits for the real limit of the build.
TEST_F(AccountCommands, AServiceThatNeverAnswersTimesOutAfterFifteenSeconds) {
    service.set_hang(true);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(err("account_request_link", {{"email", "sam@example.org"}}), unreachable_text);
    // The time covers the whole run of the process, its start included. The upper bound is
    // therefore wide, and the lower one shows that the command did wait for its limit instead of
    // failing at once.
    auto took = std::chrono::steady_clock::now() - started;
    service.set_hang(false);
    EXPECT_GE(took, std::chrono::seconds(14));
    EXPECT_LT(took, std::chrono::seconds(60));
}

// The service as a program of its own, for tests in other languages.
TEST(TestServiceProgram, ServesOnAFreePortAndTakesControlRequests) {
    // The helper for the command host runs another program here, named by its second argument.
    testing::CmdhostSession program({}, VELQUOR_TEST_SERVICE);
    // Any line will do, because the program's first line is the one that tells its port.
    Json first = program.wait_for([](const Json&) { return true; });
    ASSERT_TRUE(first.is_object()) << "no first line";
    int port = first.at("port").get<int>();
    std::string base = "http://127.0.0.1:" + std::to_string(port);

    auto send = [&](std::string method, std::string path, std::optional<std::string> body) {
        platform::HttpRequest request{method, base + path, {}, body, std::chrono::milliseconds(5000)};
        // A request that gets no answer within five seconds ends the test here, since value()
        // throws on an error. An HTTP error status does not, which the 404 check relies on.
        return platform::http_send(request).value();
    };
    EXPECT_EQ(send("GET", "/v1/update", std::nullopt).body, R"({"none":true})");
    // The answer to serve is itself a text inside JSON, hence the inner escapes; the service hands
    // out its content as it is.
    send("POST", "/test/update", R"({"status":200,"body":"{\"payload\":\"p\",\"signature\":\"s\"}"})");
    EXPECT_EQ(send("GET", "/v1/update", std::nullopt).body, R"({"payload":"p","signature":"s"})");
    // The length is given because the content holds a zero byte: made from the literal alone, the
    // string would end after "MZ".
    send("POST", "/test/update-file/setup.exe", std::string("MZ\0\x01", 4));
    auto file = send("GET", "/v1/update/file/setup.exe", std::nullopt);
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, std::string("MZ\0\x01", 4));
    EXPECT_EQ(send("GET", "/v1/update/file/other.exe", std::nullopt).status, 404);

    auto link = send("POST", "/v1/auth/request-link", R"({"email":"t@example.org"})");
    // Finds the request id by address, as a test in another language would, and it has to be the
    // id the page's own request received.
    auto found = Json::parse(send("POST", "/test/link", R"({"email":"t@example.org"})").body);
    EXPECT_EQ(found["requestId"], Json::parse(link.body)["requestId"]);
    send("POST", "/test/confirm", Json{{"requestId", found["requestId"]}}.dump());
    EXPECT_TRUE(Json::parse(send("POST", "/v1/auth/status", Json{{"requestId", found["requestId"]}}.dump()).body)
                    .contains("setupToken"));

    EXPECT_EQ(program.finish().exit_code, 0); // end of input stops it
}

} // namespace
} // namespace velquor
