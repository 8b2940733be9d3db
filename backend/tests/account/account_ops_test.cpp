/*
 * Calls the blocking account and sync operations directly, without the command host, against a
 * test service on a free port. The tests check the returned value or error text, the token and
 * account.json left behind, and the requests the service recorded. Failures are staged by setting
 * the next answer for a path, revoking tokens, stopping the service or letting it hang. Token and
 * account.json carry over from one call to the next, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "account/account_ops.h"
#include "account/auth_proof.h"
#include "support/temp_env.h"
#include "test_service.h"

namespace velquor {
namespace {

using std::chrono::milliseconds;

#ifdef _WIN32
constexpr bool is_windows = true;
// The device name expected on Windows when COMPUTERNAME is unset.
std::string host_name() { return ""; }
#else
constexpr bool is_windows = false;
std::string host_name() {
    // The buffer starts as zeros and its last byte is held back, so a name cut off at the limit
    // still ends with a zero.
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}
#endif

// A signed-out user of its own against a fresh service on a free port.
class AccountOps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        clear_session();
        // Gives the device name in the requests a known value on any computer.
        user.env().set("COMPUTERNAME", "BUERO-PC");
    }
    void TearDown() override { clear_session(); }

    // Made anew for each call from the running service. Tests that need a short limit or a dead
    // address build their own.
    ServiceEndpoint endpoint() const { return ServiceEndpoint{service.base(), milliseconds(5000)}; }
    std::filesystem::path account_file() const { return user.data_folder() / "account.json"; }

    // Sign-up through the link; leaves the user signed in.
    AccountInfo sign_up(const std::string& email, const std::string& password) {
        // The calls to value() throw when an operation fails, which ends the test at the step that
        // went wrong.
        auto id = account_request_link_blocking(endpoint(), email).value();
        EXPECT_TRUE(service.confirm_link(id));
        auto setup = account_poll_blocking(endpoint(), id).value();
        EXPECT_TRUE(setup);
        // If the poll brought no token, the empty text is sent in its place; the failure has been
        // recorded already.
        return account_set_password_blocking(endpoint(), setup.value_or(""), email, password).value();
    }

    // The newest request to the path wins. Null stands both for an empty body and for a path that
    // was not asked, so a comparison with an object fails in either case.
    Json last_body(const std::string& path) {
        auto all = service.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->path == path) return Json::parse(it->body.empty() ? "null" : it->body);
        return nullptr;
    }

    size_t sent_to(const std::string& path) {
        size_t count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& r : service.requests()) count += r.path == path;
        return count;
    }

    testing::IsolatedUser user;
    testing::TestService service;
};

TEST_F(AccountOps, LinkFlowPollsUntilOpenedThenSignsIn) {
    auto id = account_request_link_blocking(endpoint(), "Anna@Example.org");
    ASSERT_TRUE(id) << id.error();
    EXPECT_EQ(last_body("/v1/auth/request-link"), (Json{{"email", "Anna@Example.org"}}));
    // The result has two layers: the outer one holds an error if the request failed, the inner one
    // is empty while the link is unopened.
    EXPECT_EQ(account_poll_blocking(endpoint(), *id).value(), std::nullopt);
    ASSERT_TRUE(service.confirm_link(*id));
    auto setup = account_poll_blocking(endpoint(), *id);
    ASSERT_TRUE(setup && *setup);

    auto info = account_set_password_blocking(endpoint(), **setup, "Anna@Example.org", "geheim123");
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->email, "Anna@Example.org");
    EXPECT_TRUE(info->online);
    Json sent = last_body("/v1/auth/set-password");
    // The proof is derived from the address in lower case, although the user typed capitals. The
    // whole body is compared, so an additional member, such as the password itself, would fail the
    // test.
    EXPECT_EQ(sent, (Json{{"auth", derive_auth_proof("anna@example.org", "geheim123").value()},
                          {"device", "BUERO-PC"},
                          {"setupToken", **setup}}));
    EXPECT_TRUE(load_session_token());
    // The file keeps the capitals of the address, unlike the proof.
    EXPECT_EQ(testing::read_file(account_file()), R"({"email":"Anna@Example.org"})");
}

TEST_F(AccountOps, CodeFlowRejectsAWrongCodeAndTakesTheRightOne) {
    auto id = account_request_link_blocking(endpoint(), "bob@example.org").value();
    // The request stays open after a wrong code, and the code read from the service works on the
    // next try.
    auto wrong = account_verify_code_blocking(endpoint(), id, "000000");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "Der Code ist falsch oder abgelaufen.");
    std::string code = service.code_of(id).value();
    auto setup = account_verify_code_blocking(endpoint(), id, code);
    ASSERT_TRUE(setup) << setup.error();
    EXPECT_EQ(last_body("/v1/auth/verify"), (Json{{"code", code}, {"requestId", id}}));

    // A setup token the service did not hand out. The refusal stores no session and leaves the
    // real token usable below.
    auto used_twice = account_set_password_blocking(endpoint(), "setup-unknown", "bob@example.org", "geheim123");
    ASSERT_FALSE(used_twice);
    EXPECT_EQ(used_twice.error(), "Die Bestätigung ist abgelaufen. Bitte neu beginnen.");
    EXPECT_FALSE(load_session_token());

    auto info = account_set_password_blocking(endpoint(), *setup, "bob@example.org", "geheim123");
    ASSERT_TRUE(info) << info.error();
    EXPECT_TRUE(service.has_account("bob@example.org"));
}

TEST_F(AccountOps, PasswordLengthCountsCharactersNotBytes) {
    struct Case {
        std::string password;
        bool long_enough;
    };
    // "äöü" has three characters but six bytes, so a count of bytes would wrongly let it through.
    // Six such letters are enough, and spaces are counted like other characters: five of them are
    // too few.
    for (const Case& c : {Case{"12345", false}, Case{"äöü", false}, Case{"äöüßéè", true}, Case{"     ", false},
                          Case{"123456", true}}) {
        size_t before = sent_to("/v1/auth/set-password");
        auto result = account_set_password_blocking(endpoint(), "setup-x", "a@b.c", c.password);
        ASSERT_FALSE(result); // the setup token is unknown either way
        if (c.long_enough) {
            // The error tells how far the call came: this one is the service's answer to the
            // unknown token, so the password passed the length check and one request went out.
            EXPECT_EQ(result.error(), "Die Bestätigung ist abgelaufen. Bitte neu beginnen.") << c.password;
            EXPECT_EQ(sent_to("/v1/auth/set-password"), before + 1) << c.password;
        } else {
            // Refused on this side, before a request is made.
            EXPECT_EQ(result.error(), short_password_text) << c.password;
            EXPECT_EQ(sent_to("/v1/auth/set-password"), before) << "nothing may be sent";
        }
    }
}

TEST_F(AccountOps, UnexpectedAnswersToTheLinkSteps) {
    // The member is spelled "requestid", and names have to match exactly, so the answer counts as
    // one without an id.
    service.answer_next("/v1/auth/request-link", 200, R"({"requestid":"x"})");
    EXPECT_EQ(account_request_link_blocking(endpoint(), "a@b.c").error(), unexpected_answer_text);
    service.answer_next("/v1/auth/verify", 200, R"({"setupToken":5})");
    EXPECT_EQ(account_verify_code_blocking(endpoint(), "r", "1").error(), unexpected_answer_text);
    // Unlike the code step, polling takes a missing token, or one that is no text, as "not yet"
    // and gives no error, even if the answer is no object at all.
    for (const char* body : {R"({"setupToken":5})", "null", R"(["s"])", R"({"setupToken":null})"}) {
        service.answer_next("/v1/auth/status", 200, body);
        EXPECT_EQ(account_poll_blocking(endpoint(), "r").value(), std::nullopt) << body;
    }
    // An error status does end the polling: the service does not know this request.
    EXPECT_EQ(account_poll_blocking(endpoint(), "req-unknown").error(), "Die Anfrage ist abgelaufen. Bitte neu beginnen.");
}

// The service finds an account by its address in lower case by Unicode's
// rules, as the proof's salt is built: letters beyond ASCII too.
TEST_F(AccountOps, LoginFindsTheAccountWhateverTheCaseOfItsLetters) {
    sign_up("jörg.ølund@example.org", "richtig1");
    account_logout_blocking(endpoint());
    // Ö and Ø have to be lowered as well: a mapping for ASCII letters alone would give another
    // proof than at sign-up.
    auto right = account_login_blocking(endpoint(), "JÖRG.ØLUND@Example.org", "richtig1");
    ASSERT_TRUE(right) << right.error();
    EXPECT_EQ(right->email, "jörg.ølund@example.org");
}

TEST_F(AccountOps, LoginWithWrongPasswordStoresNothing) {
    sign_up("carla@example.org", "richtig1");
    account_logout_blocking(endpoint());
    auto wrong = account_login_blocking(endpoint(), "carla@example.org", "falsch12");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "E-Mail oder Passwort stimmen nicht.");
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));

    user.env().unset("COMPUTERNAME");
    // Spaces and capitals must not change the proof: the log-in succeeds because it comes out as
    // it did at sign-up, while the address itself is sent untouched.
    auto right = account_login_blocking(endpoint(), "  CARLA@example.org ", "richtig1");
    ASSERT_TRUE(right) << right.error();
    EXPECT_EQ(right->email, "carla@example.org"); // the address the service holds
    Json sent = last_body("/v1/auth/login");
    // COMPUTERNAME was removed before this log-in, so the device is the host name, or empty on
    // Windows.
    EXPECT_EQ(sent["device"], host_name());
    EXPECT_EQ(sent["email"], "  CARLA@example.org "); // passed on as the page gave it
}

// The computer's name as the system knows it: without COMPUTERNAME, Linux
// names the computer by its host name; Windows always sets the variable.
TEST_F(AccountOps, DeviceIsTheComputerNameReadForEachRequest) {
    // Outside Windows an empty host name would make the case without the variable look the same as
    // the one with an empty variable.
    ASSERT_FALSE(host_name().empty() && !is_windows);
    struct Case {
        std::optional<std::string> computer_name;
        std::string device;
    };
    // An empty variable counts as set and does not fall back to the host name. FF and FE cannot
    // occur in UTF-8, so that name is sent as an empty text rather than in part.
    for (const Case& c : {Case{"BÜRO-PC", "BÜRO-PC"}, Case{std::nullopt, host_name()}, Case{"", ""},
                          Case{std::string("PC\xFF\xFE"), ""}, Case{"LAPTOP 2", "LAPTOP 2"}}) {
        if (c.computer_name) user.env().set("COMPUTERNAME", *c.computer_name);
        else user.env().unset("COMPUTERNAME");
        (void)account_login_blocking(endpoint(), "nobody@example.org", "geheim123");
        (void)account_set_password_blocking(endpoint(), "setup-x", "nobody@example.org", "geheim123");
        // Both calls are refused by the service, and their results are dropped on purpose: what
        // counts is the body each one sent.
        Json login = last_body("/v1/auth/login");
        Json set_password = last_body("/v1/auth/set-password");
        ASSERT_TRUE(login.is_object() && set_password.is_object());
        EXPECT_EQ(login["device"], c.device) << c.computer_name.value_or("(unset)");
        EXPECT_EQ(set_password["device"], c.device) << c.computer_name.value_or("(unset)");
    }
}

TEST_F(AccountOps, FinishLoginNeedsATextToken) {
    // A wrong member name, a token that is a number, and two answers that are no object: the token
    // must be a text member named "token", or nothing is stored.
    for (const char* body : {R"({"tok":"x"})", R"({"token":42})", "[]", "null"}) {
        auto result = finish_login(endpoint(), Json::parse(body));
        ASSERT_FALSE(result) << body;
        EXPECT_EQ(result.error(), unexpected_answer_text);
        EXPECT_FALSE(load_session_token()) << body;
    }
}

TEST_F(AccountOps, TokenStaysWhenTheAccountFetchAfterSignInFails) {
    sign_up("dora@example.org", "geheim123");
    account_logout_blocking(endpoint());
    // Signing in takes two requests, the log-in and then the fetch of the account. Here the second
    // one fails.
    service.answer_next("/v1/account", 500, "oops");
    auto login = account_login_blocking(endpoint(), "dora@example.org", "geheim123");
    ASSERT_FALSE(login);
    EXPECT_EQ(login.error(), "Der Server hat einen Fehler gemeldet.");
    // The token is stored before the account is fetched, so the failed log-in still leaves a
    // session. The next account_info completes it with the address from the service.
    ASSERT_TRUE(load_session_token());
    auto info = account_info_blocking(endpoint()).value();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->email, "dora@example.org");
    EXPECT_TRUE(info->online);
}

TEST_F(AccountOps, AccountInfoOnlineOfflineAndSignedOut) {
    EXPECT_EQ(account_info_blocking(endpoint()).value(), std::nullopt);
    // Without a token the answer is known on this side, so the service is not asked.
    EXPECT_TRUE(service.requests().empty()) << "no token: nothing is sent";

    sign_up("emil@example.org", "geheim123");
    auto online = account_info_blocking(endpoint()).value();
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->online);

    // The account answer without a text address still signs in, with the empty one.
    service.answer_next("/v1/account", 200, R"({"email":null})");
    EXPECT_EQ(account_info_blocking(endpoint()).value()->email, "");
    EXPECT_EQ(testing::read_file(account_file()), R"({"email":""})");
    // This call gets the real answer again and writes the address back to account.json. The
    // offline cases below read it from there and would find the empty address otherwise.
    ASSERT_TRUE(account_info_blocking(endpoint()).value());

    // Other failures fall back to account.json, or to nothing without it.
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{500, "x"}, {403, R"({"error":"unauthorized"})"},
                                                                        {200, "no json"}, {200, "[1e400]"}}) {
        // The 403 carries the code "unauthorized" but does not sign out, since the status decides.
        // 1e400 is valid JSON text but too large for a double, so that answer counts as
        // unreadable.
        service.answer_next("/v1/account", status, body);
        auto offline = account_info_blocking(endpoint()).value();
        ASSERT_TRUE(offline) << status;
        EXPECT_EQ(offline->email, "emil@example.org");
        EXPECT_FALSE(offline->online);
    }
    // Read while the service still runs, to build the address where nothing listens after the
    // stop.
    int port = service.port();
    service.stop();
    ServiceEndpoint gone{"http://127.0.0.1:" + std::to_string(port), milliseconds(2000)};
    auto down = account_info_blocking(gone).value();
    ASSERT_TRUE(down);
    EXPECT_EQ(to_json(*down), (Json{{"email", "emil@example.org"}, {"online", false}}));
    // An address that is no text is treated like a missing file: there is nothing to show offline,
    // yet the token stays for the next time.
    testing::write_file(account_file(), R"({"email":7})");
    EXPECT_EQ(account_info_blocking(gone).value(), std::nullopt);
    EXPECT_TRUE(load_session_token()) << "being offline signs nobody out";
}

TEST_F(AccountOps, Unauthorized401OnAccountInfoSignsOut) {
    sign_up("fritz@example.org", "geheim123");
    service.revoke_tokens();
    // A 401 is the one failure of this call that ends the session: it answers with nothing and no
    // error, and both the token and account.json are gone.
    EXPECT_EQ(account_info_blocking(endpoint()).value(), std::nullopt);
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
}

TEST_F(AccountOps, LogoutAlwaysSignsOut) {
    sign_up("gina@example.org", "geheim123");
    auto token = load_session_token().value();
    account_logout_blocking(endpoint());
    EXPECT_EQ(service.requests().back().path, "/v1/auth/logout");
    // The service is told which session to end, so the request has to go out with the token before
    // that is cleared.
    EXPECT_EQ(service.requests().back().authorization, "Bearer " + token);
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));

    size_t sent = service.requests().size();
    account_logout_blocking(endpoint()); // signed out already: nothing is sent
    EXPECT_EQ(service.requests().size(), sent);

    // Signs in again so that the second logout has a session to clear while the service is down.
    account_login_blocking(endpoint(), "gina@example.org", "geheim123").value();
    service.stop();
    account_logout_blocking(endpoint()); // unreachable service
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
}

TEST_F(AccountOps, DeleteNeedsTheRightPasswordForTheServicesAddress) {
    // No session, so the password is not sent anywhere.
    EXPECT_EQ(account_delete_blocking(endpoint(), "geheim123").error(), not_signed_in_text);
    EXPECT_TRUE(service.requests().empty());

    sign_up("Hanna@Example.org", "geheim123");
    // The page's copy of the address plays no part: the service's is used.
    save_account_email("someone-else@example.org");
    // The stored address is now a wrong one, but the error is about the password, and the file
    // afterwards holds the service's address again: the account was fetched first and the proof
    // built from that.
    auto wrong = account_delete_blocking(endpoint(), "geheim124");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "E-Mail oder Passwort stimmen nicht.");
    EXPECT_TRUE(load_session_token());
    EXPECT_EQ(testing::read_file(account_file()), R"({"email":"Hanna@Example.org"})");
    EXPECT_TRUE(service.has_account("hanna@example.org"));

    // The same call with the right password removes the account at the service first and then
    // clears the session here.
    auto done = account_delete_blocking(endpoint(), "geheim123");
    ASSERT_TRUE(done) << done.error();
    EXPECT_FALSE(service.has_account("hanna@example.org"));
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
}

TEST_F(AccountOps, DeleteWith401OnTheAccountFetchClearsNothing) {
    sign_up("ida@example.org", "geheim123");
    service.revoke_tokens();
    // Unlike account_info and sync, deleting reports the 401 and leaves the token and account.json
    // where they are.
    EXPECT_EQ(account_delete_blocking(endpoint(), "geheim123").error(), "Nicht angemeldet.");
    EXPECT_TRUE(load_session_token());
    EXPECT_TRUE(std::filesystem::exists(account_file()));
}

TEST_F(AccountOps, SyncCarriesBatchesAndHandsTheAnswerBack) {
    EXPECT_EQ(sync_request_blocking(endpoint(), Json::object()).error(), not_signed_in_text);
    EXPECT_TRUE(service.requests().empty());

    sign_up("jan@example.org", "geheim123");
    // With two changes to a page, the three sent come back in two answers: the first ends at 2
    // with "more" set, and asking again from 2 brings the third and ends at 3.
    service.set_sync_page(2);
    Json changes = Json::array();
    for (int i = 0; i < 3; ++i) changes.push_back({{"id", "s" + std::to_string(i)}, {"kind", "snippet"}});
    auto first = sync_request_blocking(endpoint(), Json{{"since", 0}, {"changes", changes}});
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ((*first)["seq"], 2);
    EXPECT_EQ((*first)["more"], true);
    EXPECT_EQ((*first)["changes"].size(), 2u);
    // The first twelve characters show that "changes" goes out ahead of "since", although the body
    // was written the other way round.
    EXPECT_EQ(service.requests().back().body.substr(0, 12), R"({"changes":[)");
    auto second = sync_request_blocking(endpoint(), Json{{"since", 2}, {"changes", Json::array()}});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, (Json{{"changes", {changes[2]}}, {"more", false}, {"seq", 3}}));

    // Bodies and answers of any kind pass unchanged.
    service.answer_next("/v1/sync", 200, R"([3,{"b":1,"a":2}])");
    auto odd = sync_request_blocking(endpoint(), Json::array({1, "x"}));
    ASSERT_TRUE(odd);
    // Compared by value, so the order of the inner members plays no part here; the body in the
    // next check is compared as text.
    EXPECT_EQ(*odd, Json::parse(R"([3,{"a":2,"b":1}])"));
    EXPECT_EQ(service.requests().back().body, R"([1,"x"])");
}

TEST_F(AccountOps, SyncFailuresKeepOrEndTheSession) {
    sign_up("kai@example.org", "geheim123");
    for (auto [status, body, text] : std::vector<std::tuple<int, std::string, std::string>>{
             {413, R"({"error":"item_too_large"})", "Ein Eintrag ist zu groß für die Synchronisierung."},
             {403, R"({"error":"quota_exceeded"})", "Dein Konto hat die Höchstzahl an Einträgen erreicht."},
             {500, "<html/>", "Der Server hat einen Fehler gemeldet."}}) {
        // These refusals concern the entries or the server, not the session, so the token and
        // account.json must outlast each of them.
        service.answer_next("/v1/sync", status, body);
        EXPECT_EQ(sync_request_blocking(endpoint(), Json::object()).error(), text);
        EXPECT_TRUE(load_session_token()) << status;
        EXPECT_TRUE(std::filesystem::exists(account_file())) << status;
    }
    // The status alone ends the session: the code in the body speaks of credentials, yet the user
    // reads that the session has expired.
    service.answer_next("/v1/sync", 401, R"({"error":"invalid_credentials"})");
    EXPECT_EQ(sync_request_blocking(endpoint(), Json::object()).error(), session_expired_text);
    EXPECT_FALSE(load_session_token());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
    EXPECT_EQ(account_info_blocking(endpoint()).value(), std::nullopt);
    // The second request does not repeat the message about the expired session, because no token
    // is left to send.
    EXPECT_EQ(sync_request_blocking(endpoint(), Json::object()).error(), not_signed_in_text);
}

TEST_F(AccountOps, TimeOutsReachTheUserAsUnreachable) {
    sign_up("lea@example.org", "geheim123");
    service.set_hang(true);
    // The service holds its answers back, so a limit of 300 milliseconds makes the three calls
    // fail quickly with the same text as a service that cannot be reached.
    ServiceEndpoint impatient{service.base(), milliseconds(300)};
    EXPECT_EQ(sync_request_blocking(impatient, Json::object()).error(), unreachable_text);
    EXPECT_EQ(account_login_blocking(impatient, "lea@example.org", "geheim123").error(), unreachable_text);
    auto offline = account_info_blocking(impatient).value();
    // Running out of time counts as being offline: the address comes from account.json and the
    // token is kept.
    ASSERT_TRUE(offline);
    EXPECT_FALSE(offline->online);
    service.set_hang(false);
    EXPECT_TRUE(load_session_token());
}

} // namespace
} // namespace velquor
