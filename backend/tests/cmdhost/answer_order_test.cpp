#include <gtest/gtest.h>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

std::string request(int id, const std::string& cmd, const Json& args) {
    return to_json_text({{"id", id}, {"cmd", cmd}, {"args", args}}) + "\n";
}

// The line the host wrote for request `id`, read with its members in the
// order of its text; null when there is none.
OrderedJson written_answer(const testing::CmdhostRun& run, int id) {
    for (const std::string& text : run.texts) {
        OrderedJson line = OrderedJson::parse(text);
        if (line.contains("id") && line["id"] == id) return line;
    }
    return nullptr;
}

std::vector<std::string> member_names(const OrderedJson& object) {
    std::vector<std::string> names;
    for (const auto& member : object.items()) names.push_back(member.key());
    return names;
}

// Where inside an answer an object sits, and the order its members must have.
struct OrderCase {
    int id;
    const char* pointer;
    std::vector<std::string> names;
};

// The page stores some answers as they arrive (the crypto metadata, a sealed
// text); their members must reach it in the order they were written, not sorted.
TEST(AnswerOrder, RecordsArriveInTheirDeclaredMemberOrder) {
    testing::IsolatedUser user;
    std::string input = request(1, "save_data", {{"json", "{\"schemaVersion\":1}"}}) +
                        request(2, "crypto_setup", {{"password", "pw"}, {"remember", false}}) +
                        request(3, "crypto_encrypt", {{"text", "geheim"}}) +
                        request(4, "crypto_status", Json::object()) +
                        request(5, "backup_now", {{"kind", "auto"}}) +
                        request(6, "list_backups", Json::object()) +
                        request(7, "take_pending_action", Json::object()) +
                        request(8, "crypto_decrypt", {{"enc", 5}});
    auto run = testing::run_cmdhost({"--action=add"}, input);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const std::vector<std::string> sealed{"n", "c"};
    const std::vector<OrderCase> cases{
        {2, "", {"crypto", "recovery"}},
        {2, "/crypto", {"v", "iter", "salt", "saltRec", "wrapPw", "wrapRec"}},
        {2, "/crypto/wrapPw", sealed},
        {2, "/crypto/wrapRec", sealed},
        {3, "", sealed},
        {4, "", {"unlocked", "remembered"}},
        {6, "/0", {"name", "kind", "modified", "size"}},
        {7, "", {"action", "text"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.id) + " at '" + c.pointer + "'");
        OrderedJson line = written_answer(run, c.id);
        ASSERT_TRUE(line.is_object());
        ASSERT_EQ(member_names(line), (std::vector<std::string>{"id", "ok"})) << line.dump();
        OrderedJson::json_pointer pointer(c.pointer);
        ASSERT_TRUE(line["ok"].contains(pointer)) << line.dump();
        EXPECT_EQ(member_names(line["ok"].at(pointer)), c.names) << line.dump();
    }
    EXPECT_EQ(written_answer(run, 7)["ok"], (OrderedJson{{"action", "add"}, {"text", ""}}));
    EXPECT_EQ(written_answer(run, 6)["ok"].size(), 1u);
    EXPECT_EQ(member_names(written_answer(run, 8)), (std::vector<std::string>{"id", "err"}));
}

} // namespace
} // namespace velquor
