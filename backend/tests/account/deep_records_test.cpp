#include <gtest/gtest.h>

#include <thread>

#include "account/service_client.h"
#include "account/session.h"
#include "support/cmdhost_runner.h"
#include "support/loopback_port.h"
#include "support/temp_env.h"
#include "test_service.h"
#include "util/json_depth.h"

// Two computers of one account against the substitute service: whatever one
// can send, the other reads back; what none could read back is never sent.
namespace velquor {
namespace {

class DeepRecords : public ::testing::Test {
protected:
    void SetUp() override {
        auto port = testing::loopback_port();
        if (!port) GTEST_SKIP() << "the build's service address is no loopback address: " << service_base_address();
        ASSERT_TRUE(testing::start_when_free(service, *port)) << "port " << *port << " is busy";
        clear_session();
    }
    void TearDown() override { clear_session(); }

    // One command on the computer whose data folder lies under `computer`.
    Json on(const std::string& computer, const std::string& command, const Json& args) {
        user.env().set("APPDATA", (user.root() / computer).string());
        Json request{{"id", 1}, {"cmd", command}, {"args", args}};
        auto run = testing::run_cmdhost({}, to_json_text(request) + "\n");
        EXPECT_EQ(run.exit_code, 0) << command << run.stderr_text;
        return testing::answer_for(run, 1);
    }

    void sign_up(const std::string& computer) {
        Json id = on(computer, "account_request_link", {{"email", "tief@example.org"}})["ok"];
        ASSERT_TRUE(id.is_string());
        ASSERT_TRUE(service.confirm_link(id));
        Json setup = on(computer, "account_poll", {{"requestId", id}})["ok"];
        ASSERT_TRUE(setup.is_string());
        Json info = on(computer, "account_set_password",
                       {{"setupToken", setup}, {"email", "tief@example.org"}, {"password", "geheim123"}});
        ASSERT_TRUE(info.contains("ok")) << info.dump();
    }

    testing::IsolatedUser user;
    testing::TestService service;
};

// A sync body whose record nests so that the body as a whole has `levels`:
// the body, its list of changes and the row take three of them.
Json body_of_depth(size_t levels) {
    Json inner = "tief";
    for (size_t i = 0; i + 4 < levels; ++i) inner = i % 2 ? Json::array({inner}) : Json{{"deeper", inner}};
    Json record{{"id", "s1"}, {"text", "x"}, {"updatedAt", "2026-03-01T10:00:00.000Z"}, {"extra", inner}};
    Json row{{"kind", "snippet"}, {"id", "s1"}, {"updatedAt", "2026-03-01T10:00:00.000Z"}, {"deleted", false},
             {"body", record}};
    return Json{{"since", 0}, {"changes", Json::array({row})}};
}

size_t depth_of(const Json& value) {
    size_t deepest = 0;
    if (value.is_structured())
        for (const Json& child : value) deepest = std::max(deepest, depth_of(child));
    return value.is_structured() ? deepest + 1 : 0;
}

TEST_F(DeepRecords, WhatOneComputerSendsEveryOtherReadsBack) {
    sign_up("a");
    Json deepest = body_of_depth(json_read_depth);
    ASSERT_EQ(depth_of(deepest), json_read_depth);

    Json sent = on("a", "sync_request", {{"body", deepest}});
    ASSERT_TRUE(sent.contains("ok")) << sent.dump().substr(0, 300);

    // One level more: refused before it leaves, with the depth named.
    size_t before = service.requests().size();
    Json refused = on("a", "sync_request", {{"body", body_of_depth(json_read_depth + 1)}});
    EXPECT_EQ(refused["err"], "invalid args `body` for command `sync_request`: nested deeper than " +
                                  std::to_string(json_read_depth) + " levels");
    Json far = on("a", "sync_request", {{"body", body_of_depth(600)}});
    EXPECT_EQ(far["err"], refused["err"]);
    EXPECT_EQ(service.requests().size(), before);

    // The other computer's pass reads the record back unchanged, on every pass.
    for (int pass = 0; pass < 2; ++pass) {
        Json pulled = on("b", "sync_request", {{"body", {{"since", 0}, {"changes", Json::array()}}}});
        ASSERT_TRUE(pulled.contains("ok")) << pulled.dump().substr(0, 300);
        ASSERT_EQ(pulled["ok"]["changes"].size(), 1u);
        EXPECT_EQ(pulled["ok"]["changes"][0], deepest["changes"][0]);
    }
}

TEST_F(DeepRecords, AnAnswerRefusedForItsDepthSaysSo) {
    sign_up("b");
    std::string answer = R"({"changes":[)" + std::string(json_read_depth, '[') + std::string(json_read_depth, ']') +
                         R"(],"more":false,"seq":1})";
    service.answer_next("/v1/sync", 200, answer);
    Json pulled = on("b", "sync_request", {{"body", {{"since", 0}, {"changes", Json::array()}}}});
    EXPECT_EQ(pulled["err"], too_deep_answer_text());
    EXPECT_EQ(too_deep_answer_text(), "Die Antwort des Servers ist zu tief verschachtelt (mehr als " +
                                          std::to_string(json_read_depth) + " Ebenen).");
}

} // namespace
} // namespace velquor
