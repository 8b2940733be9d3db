/*
 * Runs the platform's HTTP calls against a substitute service on this machine and compares what
 * comes back with what was prepared. A test first primes the service with a file, a canned answer
 * or a hang, then calls http_send or http_stream. The checks tell three endings apart: a finished
 * exchange, whatever its status; one stopped by a handler, which still counts as a success with
 * `stopped` set; and a failure that carries a text.
 */
#include <gtest/gtest.h>

#include "platform/http.h"
#include "test_service.h"

namespace velquor {
namespace {

using std::chrono::milliseconds;

// GoogleTest builds a new fixture for each test, so primed answers and recorded requests do not
// carry over. If the service fails to start, the fatal failure in SetUp keeps the test body from
// running.
class Http : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    // The members are filled by position, so reordering HttpRequest means changing this line too.
    platform::HttpRequest get(const std::string& path, milliseconds limit = milliseconds(5000)) {
        return platform::HttpRequest{"GET", service.base() + path, {}, std::nullopt, limit};
    }
    testing::TestService service;
};

// The i / 7 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is 36.
// Lost or swapped pieces therefore show up in the comparison.
std::string sample_bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

TEST_F(Http, StreamHandsOverTheWholeBodyInBoundedPiecesAfterTheStatus) {
    // With pieces capped at http_chunk_size, this length needs at least four of them, and it is no
    // multiple of the cap.
    std::string file = sample_bytes(3 * platform::http_chunk_size + 17);
    service.set_update_file("Velquor-Setup.exe", file);
    std::vector<std::string> events;
    std::string received;
    size_t largest = 0;
    auto outcome = platform::http_stream(get("/v1/update/file/Velquor-Setup.exe"),
                                         {[&](int status) {
                                              events.push_back("status " + std::to_string(status));
                                              return true;
                                          },
                                          [&](std::string_view chunk) {
                                              // The first chunk finds one entry, the status, and
                                              // adds the second; later chunks add nothing, so the
                                              // list stays at two however many pieces arrive.
                                              if (events.size() == 1) events.push_back("chunk");
                                              largest = std::max(largest, chunk.size());
                                              received.append(chunk);
                                              return true;
                                          }});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->status, 200);
    EXPECT_FALSE(outcome->stopped);
    EXPECT_EQ(events, (std::vector<std::string>{"status 200", "chunk"}));
    EXPECT_EQ(received, file);
    EXPECT_LE(largest, platform::http_chunk_size);
}

TEST_F(Http, HandlersCanStopTheTransfer) {
    service.set_update_file("big.exe", sample_bytes(1 << 20));
    size_t seen = 0;
    // No status handler is given here, and the transfer runs all the same. The chunk handler
    // refuses once 100000 bytes are reached, well short of the 1048576 in the file.
    auto by_chunk = platform::http_stream(get("/v1/update/file/big.exe"), {nullptr, [&](std::string_view chunk) {
                                                                               seen += chunk.size();
                                                                               return seen < 100000;
                                                                           }});
    ASSERT_TRUE(by_chunk) << by_chunk.error();
    EXPECT_TRUE(by_chunk->stopped);
    EXPECT_LT(seen, size_t{1} << 20);

    bool chunk_after_refusal = false;
    auto by_status = platform::http_stream(get("/v1/update/file/missing.exe"),
                                           {[](int status) { return status == 200; },
                                            [&](std::string_view) { return chunk_after_refusal = true; }});
    ASSERT_TRUE(by_status) << by_status.error();
    EXPECT_TRUE(by_status->stopped);
    EXPECT_EQ(by_status->status, 404);
    EXPECT_FALSE(chunk_after_refusal);
}

TEST_F(Http, StatusAndBodyOfErrorAnswersAndEmptyBodies) {
    service.answer_next("/v1/update", 503, "busy");
    auto busy = platform::http_send(get("/v1/update"));
    ASSERT_TRUE(busy) << busy.error();
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->body, "busy");
    service.answer_next("/v1/update", 204, "");
    // Starts at a value no HTTP answer carries, so 204 below shows that the handler ran.
    int status = 0;
    auto empty = platform::http_stream(get("/v1/update"), {[&](int s) { return status = s, true; },
                                                           [](std::string_view) { return true; }});
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(status, 204) << "the status is told even without a body";
}

TEST_F(Http, RedirectsAreNotFollowed) {
    platform::HttpRequest request = get("/v1/update");
    service.answer_next("/v1/update", 302, "", "http://192.0.2.1/elsewhere");
    auto answer = platform::http_send(request);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, 302);
    service.answer_next("/v1/update", 301, "", service.base() + "/v1/update/file/x");
    EXPECT_EQ(platform::http_send(request).value().status, 301);
    // One request per call. Had the second redirect, which points back at the service, been
    // followed, a third would be recorded here.
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(Http, TheTimeLimitCoversTheWholeExchange) {
    service.set_hang(true);
    auto started = std::chrono::steady_clock::now();
    auto answer = platform::http_send(get("/v1/update", milliseconds(300)));
    auto stream = platform::http_stream(get("/v1/update/file/x", milliseconds(300)),
                                        {nullptr, [](std::string_view) { return true; }});
    auto took = std::chrono::steady_clock::now() - started;
    // Lift the hang before the first ASSERT, which would leave the test at once with the service
    // still hanging.
    service.set_hang(false);
    ASSERT_FALSE(answer);
    EXPECT_FALSE(answer.error().empty());
    EXPECT_FALSE(stream);
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(HttpWithoutService, RefusedConnectionsAndBadAddressesAreFailures) {
    testing::TestService service;
    ASSERT_TRUE(service.start());
    // Taken while the service runs, so that after stop() the address is well formed but has no
    // listener.
    std::string base = service.base();
    service.stop();
    for (const std::string& url : {base + "/v1/update", std::string("ftp://127.0.0.1/x"), std::string("not a url")}) {
        auto answer = platform::http_send({"GET", url, {}, std::nullopt, milliseconds(2000)});
        ASSERT_FALSE(answer) << url;
        EXPECT_FALSE(answer.error().empty()) << url;
    }
}

} // namespace
} // namespace velquor
