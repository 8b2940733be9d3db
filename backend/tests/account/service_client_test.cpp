/*
 * Checks how service_request turns an HTTP exchange into either a JSON value or an error made of a
 * message and a status. The tests prime the substitute service with an answer, send a request and
 * compare the result; two tables feed the parameterised suites for error and success answers. An
 * error answer keeps its HTTP status, while status 0 marks the cases without a usable answer: no
 * connection, time limit reached, unreadable JSON or nesting that is too deep.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "account/service_client.h"
#include "util/json_depth.h"
#include "test_service.h"

namespace velquor {
namespace {

using std::chrono::milliseconds;

// Also the base of the two parameterised suites below, which get a freshly started service for
// each case.
class ServiceClient : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    // Built on demand because the base address is asked of the service after SetUp has started it.
    ServiceEndpoint endpoint() const { return ServiceEndpoint{service.base(), milliseconds(5000)}; }
    testing::TestService service;
};

// `name` becomes the end of the test's name, so it must be unique within the table and consist of
// letters, digits and underscores.
struct ErrorCase {
    const char* name;
    int status;
    std::string body;
    std::string message;
};
// GoogleTest finds this by argument-dependent lookup and prints the short name in place of a dump
// of the struct.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ServiceClient.
class ServiceErrorAnswers : public ServiceClient, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ServiceErrorAnswers, GiveTheMessageAndKeepTheStatus) {
    const ErrorCase& c = GetParam();
    service.answer_next("/v1/auth/login", c.status, c.body);
    // What is sent has no bearing on the outcome, since the primed answer decides it.
    auto answer = service_request(endpoint(), "POST", "/v1/auth/login", Json{{"email", "a@b.c"}}, std::nullopt);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, c.message);
    EXPECT_EQ(answer.error().status, c.status);
}

// Expected whenever the body yields no known code, be it an unfamiliar code, one of the wrong type
// or a body that is not JSON.
const std::string fallback = "Der Server hat einen Fehler gemeldet.";

// The code picks the message, not the status: bad_time and invalid_code both come with 400 yet
// differ in text. Codes must match exactly, so another case or a trailing space ends in the
// fallback, while further members such as `detail` do no harm. A new code in the client needs a
// row here.
INSTANTIATE_TEST_SUITE_P(
    Codes, ServiceErrorAnswers,
    ::testing::Values(
        ErrorCase{"bad_time", 400, R"({"error":"bad_time"})",
                  "Die Uhrzeit dieses PCs stimmt nicht. Bitte Datum und Uhrzeit prüfen."},
        ErrorCase{"rate_limited", 429, R"({"error":"rate_limited"})", "Zu viele Versuche. Bitte später erneut probieren."},
        ErrorCase{"invalid_code", 400, R"({"error":"invalid_code"})", "Der Code ist falsch oder abgelaufen."},
        ErrorCase{"invalid_auth", 400, R"({"error":"invalid_auth"})",
                  "Die Anmeldung konnte nicht verarbeitet werden. Bitte VELQUOR aktualisieren."},
        ErrorCase{"unauthorized", 401, R"({"error":"unauthorized"})", "Nicht angemeldet."},
        ErrorCase{"invalid_email", 400, R"({"error":"invalid_email"})", "Bitte eine gültige E-Mail-Adresse eingeben."},
        ErrorCase{"item_too_large", 413, R"({"error":"item_too_large"})",
                  "Ein Eintrag ist zu groß für die Synchronisierung."},
        ErrorCase{"quota_exceeded", 403, R"({"error":"quota_exceeded"})",
                  "Dein Konto hat die Höchstzahl an Einträgen erreicht."},
        ErrorCase{"invalid_request", 400, R"({"error":"invalid_request"})",
                  "Die Anfrage ist abgelaufen. Bitte neu beginnen."},
        ErrorCase{"invalid_setup_token", 400, R"({"error":"invalid_setup_token"})",
                  "Die Bestätigung ist abgelaufen. Bitte neu beginnen."},
        ErrorCase{"invalid_credentials", 401, R"({"error":"invalid_credentials","detail":1})",
                  "E-Mail oder Passwort stimmen nicht."},
        ErrorCase{"unknown_code", 400, R"({"error":"teapot"})", fallback},
        ErrorCase{"code_in_other_case", 400, R"({"error":"Invalid_Code"})", fallback},
        ErrorCase{"code_with_padding", 400, R"({"error":"invalid_code "})", fallback},
        ErrorCase{"code_is_a_number", 400, R"({"error":42})", fallback},
        ErrorCase{"no_error_member", 400, R"({"message":"invalid_code"})", fallback},
        ErrorCase{"array_body", 400, R"(["invalid_code"])", fallback},
        // Valid syntax, but beyond what a double holds: unreadable, like any other non-JSON.
        ErrorCase{"number_out_of_range", 400, R"({"error":"invalid_code","n":1e999})", fallback},
        ErrorCase{"html_page", 500, "<html><body>Internal Server Error</body></html>", fallback},
        ErrorCase{"empty_body", 502, "", fallback}),
    [](const auto& info) { return std::string(info.param.name); });

// `body` is the raw text the service sends, `value` what it must parse to; comparing values leaves
// white space out of account.
struct SuccessCase {
    const char* name;
    std::string body;
    Json value;
};
void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class ServiceSuccessAnswers : public ServiceClient, public ::testing::WithParamInterface<SuccessCase> {};

// A JSON null is a success too, so callers have to test the result itself and not the value inside
// it.
TEST_P(ServiceSuccessAnswers, AreReturnedWhateverTheirKind) {
    service.answer_next("/v1/account", 200, GetParam().body);
    auto answer = service_request(endpoint(), "GET", "/v1/account", std::nullopt, "t");
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, GetParam().value);
}

// In the expected values, a braced list of pairs that start with a text becomes an object, and
// other lists such as {1, 2} become arrays.
INSTANTIATE_TEST_SUITE_P(Kinds, ServiceSuccessAnswers,
                         ::testing::Values(SuccessCase{"null", "null", Json(nullptr)},
                                           SuccessCase{"object", R"( {"email":"a@b.c","x":[1]} )",
                                                       Json{{"email", "a@b.c"}, {"x", {1}}}},
                                           SuccessCase{"array", "[1,2]", Json{1, 2}},
                                           SuccessCase{"text", R"("hi")", Json("hi")},
                                           SuccessCase{"number", "7", Json(7)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceClient, SuccessWithoutJsonFailsWithStatusZeroAndQuotesNothing) {
    // In order: nothing at all, an object cut off before its brace, a bare word, text after a
    // complete value, and a number too large for a double.
    for (const char* body : {"", "{\"token\":\"tok-secret-123\"", "OK", "{\"a\":1} trailing", "[1e400]"}) {
        service.answer_next("/v1/auth/login", 200, body);
        auto answer = service_request(endpoint(), "POST", "/v1/auth/login", Json::object(), std::nullopt);
        ASSERT_FALSE(answer) << body;
        // The 200 that was received is not passed on; a caller seeing 0 knows the status tells it
        // nothing.
        EXPECT_EQ(answer.error().status, 0) << body;
        // Comparing the whole message with a fixed text also proves that no part of the body, such
        // as a token, slips into it.
        EXPECT_EQ(answer.error().message, unreadable_answer_text) << body;
    }
}

TEST_F(ServiceClient, NestingIsBoundedButRealAnswersPass) {
    struct Case {
        std::string body;
        bool readable;
    };
    // Repeats `open` and `close` around `inner`: nested(3, "[", "1", "]") gives [[[1]]]. An `open`
    // of {"a": nests objects in the same way.
    auto nested = [](size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
        std::string text;
        for (size_t i = 0; i < depth; ++i) text += open;
        text += inner;
        for (size_t i = 0; i < depth; ++i) text += close;
        return text;
    };
    // The limit is inclusive: json_read_depth levels pass and one more fails, for arrays and
    // objects alike, and an empty innermost array counts as a level. The last two cases share the
    // same start and differ in depth, 3001 levels against 4, so the refusal comes from the nesting
    // and not from the backslashes.
    for (const Case& c : {Case{nested(json_read_depth, "[", "1", "]"), true},
                          Case{nested(json_read_depth + 1, "[", "", "]"), false},
                          Case{nested(json_read_depth, R"({"a":)", "0", "}"), true},
                          Case{nested(json_read_depth + 1, R"({"a":)", "0", "}"), false},
                          // Brackets inside texts are no nesting.
                          Case{R"({"t":")" + std::string(5000, '[') + R"(\"{"})", true},
                          // An escaped backslash does not hide the quote after it.
                          Case{R"(["\\",)" + nested(3000, "[", "", "]") + "]", false},
                          Case{R"(["\\",)" + nested(3, "[", "", "]") + "]", true}}) {
        service.answer_next("/v1/sync", 200, c.body);
        auto answer = service_request(endpoint(), "POST", "/v1/sync", std::nullopt, "t");
        EXPECT_EQ(bool(answer), c.readable) << c.body.substr(0, 40) << (answer ? "" : answer.error().message);
        // Refused for its depth, and said so: the answer is JSON all the same.
        if (!answer) {
            EXPECT_EQ(answer.error().message, too_deep_answer_text());
            EXPECT_EQ(answer.error().status, 0);
        }
    }
}

TEST_F(ServiceClient, SendsTokenBodyAndContentTypeAsGiven) {
    service.answer_next("/v1/sync", 200, "{}");
    service.answer_next("/v1/auth/logout", 200, "{}");
    // The keys are deliberately out of alphabetical order, to be compared with the sorted text
    // expected below.
    Json body = Json::parse(R"({"since": 0, "changes": [{"z": 1, "a": "ü"}]})");
    ASSERT_TRUE(service_request(endpoint(), "POST", "/v1/sync", body, "tok en"));
    ASSERT_TRUE(service_request(endpoint(), "POST", "/v1/auth/logout", std::nullopt, std::nullopt));

    auto received = service.requests();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    // The token goes out unaltered after "Bearer ", inner space included.
    EXPECT_EQ(received[0].authorization, "Bearer tok en");
    EXPECT_EQ(received[0].content_type, "application/json");
    // Json keeps object keys sorted, so `changes` precedes `since` and `a` precedes `z`; the
    // umlaut travels as plain UTF-8, not as an escape.
    EXPECT_EQ(received[0].body, R"({"changes":[{"a":"ü","z":1}],"since":0})");
    // A POST without a body carries neither a body nor a content type.
    EXPECT_EQ(received[1].authorization, std::nullopt);
    EXPECT_EQ(received[1].content_type, std::nullopt);
    EXPECT_EQ(received[1].body, "");
}

TEST_F(ServiceClient, NoAnswerAtAllIsUnreachable) {
    // The port has to be read before stop(); afterwards nothing listens there and the connection
    // fails.
    int closed_port = service.port();
    service.stop();
    auto answer = service_request(ServiceEndpoint{"http://127.0.0.1:" + std::to_string(closed_port), milliseconds(2000)},
                                  "GET", "/v1/account", std::nullopt, "tok-secret");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, unreachable_text);
    EXPECT_EQ(answer.error().status, 0);
}

TEST_F(ServiceClient, AServiceThatNeverAnswersRunsIntoTheTimeLimit) {
    service.set_hang(true);
    auto started = std::chrono::steady_clock::now();
    // 400 ms takes the place of the fixture's 5 seconds to keep the test short. Running out of
    // time gives the same message and status as a refused connection, so callers cannot tell the
    // two apart.
    auto answer = service_request(ServiceEndpoint{service.base(), milliseconds(400)}, "POST", "/v1/sync",
                                  Json::object(), "t");
    auto took = std::chrono::steady_clock::now() - started;
    // Must come before the ASSERT, which returns from the test when it fails.
    service.set_hang(false);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, unreachable_text);
    EXPECT_EQ(answer.error().status, 0);
    EXPECT_LT(took, std::chrono::seconds(10)); // bounded by the limit, not by the service
}

// Needs no running service, as it only reads settings. Request paths begin with a slash, so a base
// that ended in one would produce a double slash in the URL.
TEST(ServiceAddress, IsTheBuildSettingWithoutTrailingSlash) {
    std::string_view base = service_base_address();
    EXPECT_TRUE(base.starts_with("http://") || base.starts_with("https://")) << base;
    EXPECT_FALSE(base.ends_with("/"));
    EXPECT_EQ(default_service().base, base);
    EXPECT_EQ(default_service().time_limit, std::chrono::seconds(15));
}

} // namespace
} // namespace velquor
