/*
 * Runs platform::http_send against a live local service and checks status, body, headers,
 * redirects and time limits. Tests first set up the service's next behaviour through its /test/
 * paths, then send the request under test, and some read back what the service recorded. The
 * service keeps its state between tests, so whatever a test switches on must be switched off
 * again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/env.h"
#include "platform/http.h"
#include "util/json_text.h"

// The client against the substitute online service, which runs as a Linux
// program beside wine on 127.0.0.1; scripts/test-windows.sh starts it and
// names its port in VELQUOR_TEST_SERVICE_PORT.
namespace velquor {
namespace {

using namespace std::chrono_literals;
using platform::HttpRequest;

class ServiceClient : public ::testing::Test {
protected:
    void SetUp() override {
        auto port = platform::env("VELQUOR_TEST_SERVICE_PORT");
        ASSERT_TRUE(port && !port->empty()) << "VELQUOR_TEST_SERVICE_PORT is unset: run through scripts/test-windows.sh";
        base_ = "http://127.0.0.1:" + *port;
    }
    // Runs after a failed test too, so a service left hanging does not stall the next one.
    void TearDown() override { (void)control("/test/hang", {{"on", false}}); }

    // Takes a path and puts the base address before it. A transport error becomes status -1, so
    // callers can compare the status without checking for a missing response.
    platform::HttpResponse send(HttpRequest request) {
        request.url = base_ + request.url;
        auto response = platform::http_send(request);
        EXPECT_TRUE(response) << request.url << ": " << (response ? "" : response.error());
        return response ? *response : platform::HttpResponse{-1, ""};
    }
    // A control request to the service; answers its JSON reply.
    Json control(const std::string& path, const Json& body) {
        auto reply = send({"POST", path, {{"Content-Type", "application/json"}}, to_json_text(body)});
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        // With exceptions off, a malformed reply gives a discarded value instead of throwing.
        return Json::parse(reply.body, nullptr, false);
    }
    Json last_request() {
        auto reply = send({"GET", "/test/requests", {}, std::nullopt});
        Json list = reply.status == 200 ? Json::parse(reply.body, nullptr, false) : Json();
        return list.is_array() && !list.empty() ? list.back() : Json();
    }
    std::string base_;
};

TEST_F(ServiceClient, GetAnswersStatusAndBody) {
    // 201 rather than 200 shows that the status is passed through, not assumed.
    control("/test/update", {{"status", 201}, {"body", R"({"version":"9.9.9","notes":"Grüße"})"}});
    auto reply = send({"GET", "/v1/update", {}, std::nullopt});
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, R"({"version":"9.9.9","notes":"Grüße"})");
}

TEST_F(ServiceClient, ALargeBinaryBodyArrivesWhole) {
    std::string bytes;
    // The i / 7 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
    // 36, so a lost or swapped block shows.
    for (size_t i = 0; i < 300 * 1024; ++i) bytes.push_back(static_cast<char>((i * 131 + i / 7) & 0xFF));
    auto stored = send({"POST", "/test/update-file/blob.bin", {{"Content-Type", "application/octet-stream"}}, bytes});
    ASSERT_EQ(stored.status, 200);
    auto reply = send({"GET", "/v1/update/file/blob.bin", {}, std::nullopt});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.size(), bytes.size());
    // EXPECT_EQ would print both bodies on a failure, 300 KiB each.
    EXPECT_TRUE(reply.body == bytes);
}

TEST_F(ServiceClient, PostCarriesItsBodyAndHeaders) {
    const std::string body = R"({"email":"jo@example.com","note":"ä \u00e9"})";
    auto reply = send({"POST", "/v1/echo-check", {{"Authorization", "Bearer token-123"},
                                                  {"Content-Type", "application/json"}}, body});
    // The token is unknown to the service, which says so.
    EXPECT_EQ(reply.status, 401) << reply.body;
    Json seen = last_request();
    EXPECT_EQ(seen["method"], "POST");
    EXPECT_EQ(seen["path"], "/v1/echo-check");
    EXPECT_EQ(seen["body"], body);
    EXPECT_EQ(seen["authorization"], "Bearer token-123");
}

TEST_F(ServiceClient, ARedirectComesBackAndIsNotFollowed) {
    // The target is a path the service does answer, so a client that followed it would leave
    // /v1/update as the last request.
    control("/test/answer-next", {{"path", "/v1/moved"}, {"status", 302}, {"body", R"({"moved":true})"},
                                  {"location", base_ + "/v1/update"}});
    auto reply = send({"GET", "/v1/moved", {}, std::nullopt});
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.body, R"({"moved":true})");
    EXPECT_EQ(last_request()["path"], "/v1/moved");
}

TEST_F(ServiceClient, AnUnansweredRequestEndsAtTheTimeLimit) {
    control("/test/hang", {{"on", true}});
    // Sent without send(), which would count the expected error as a failure, so the URL must be
    // complete here.
    HttpRequest request{"GET", base_ + "/v1/update", {}, std::nullopt, 1500ms};
    auto started = std::chrono::steady_clock::now();
    auto reply = platform::http_send(request);
    auto took = std::chrono::steady_clock::now() - started;
    // The streamed part is evaluated only when the check fails, which is when reply holds a
    // response to read.
    EXPECT_FALSE(reply) << "status " << reply->status;
    // Well below the service's own two minutes of hanging.
    EXPECT_LT(took, 30s);
}

TEST_F(ServiceClient, NobodyListeningIsAnError) {
    // Port 1 on the loopback: privileged, nothing of the tests serves there.
    HttpRequest request{"GET", "http://127.0.0.1:1/v1/update", {}, std::nullopt, 5000ms};
    auto reply = platform::http_send(request);
    EXPECT_FALSE(reply) << "status " << reply->status;
}

} // namespace
} // namespace velquor
