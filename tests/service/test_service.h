#pragma once
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace velquor::testing {

// One request as the service received it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::optional<std::string> authorization;
    std::optional<std::string> content_type;
    std::string body;
};

// A stand-in for the online service on 127.0.0.1: accounts made through links
// or codes, sign-in tokens, a small sync store, the update answer and files.
// Tests drive it through the methods below, or over HTTP below "/test/".
class TestService {
public:
    TestService();
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    // Serves on 127.0.0.1:port (0: a free port) from a thread of its own.
    // False when the port cannot be taken.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The link of this request was opened in the mail.
    bool confirm_link(const std::string& request_id);
    // The code mailed for this request.
    std::optional<std::string> code_of(const std::string& request_id);
    // The newest request for this address.
    std::optional<std::string> request_for(const std::string& email);
    // The next request to `path` gets this answer instead of the real one,
    // with a Location header when `location` is not empty.
    void answer_next(const std::string& path, int status, const std::string& body, const std::string& location = "");
    // While on, requests are accepted but never answered.
    void set_hang(bool on);
    // While on, the service is down behind its address: every request but
    // the test controls is answered 503 at once and not recorded, and nothing
    // of the accounts changes. The port stays taken, so no other program
    // takes it meanwhile.
    void set_away(bool on);
    // Every issued token stops being valid.
    void revoke_tokens();
    // How many changes one sync answer carries at most.
    void set_sync_page(size_t size);
    bool has_account(const std::string& email);
    std::vector<ReceivedRequest> requests();

    // GET /v1/update answers this; GET /v1/update/file/<name> serves these bytes.
    void set_update_answer(int status, const std::string& body);
    void set_update_file(const std::string& name, const std::string& bytes);
    // While on, a file download sends the first half of its bytes and then
    // nothing more until it is turned off (the connection is then dropped).
    void set_stall_downloads(bool on);

private:
    struct Account {
        std::string email;
        std::string auth;
        std::vector<nlohmann::json> changes; // index + 1 is the change's seq
    };
    struct LinkRequest {
        std::string email;
        std::string code;
        bool confirmed = false;
    };
    struct Canned {
        int status;
        std::string body;
        std::string location;
    };
    struct Reply {
        Reply(int status, std::string body, std::string type = "application/json", std::string location = {})
            : status(status), body(std::move(body)), type(std::move(type)), location(std::move(location)) {}
        int status;
        std::string body;
        std::string type;
        std::string location;
        bool stall = false;
    };

    void install_routes();
    Reply handle(const ReceivedRequest& request);
    Reply handle_account(const ReceivedRequest& request, const nlohmann::json& body);
    Reply handle_control(const ReceivedRequest& request);
    Reply sync(const std::string& email, const nlohmann::json& body);
    std::optional<std::string> account_of(const ReceivedRequest& request);
    std::string issue(const std::string& prefix);
    void wait_while_hanging();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    std::mutex lock_;
    std::condition_variable released_;
    bool hang_ = false;
    bool away_ = false;
    bool stall_ = false;
    bool stopping_ = false;
    unsigned long counter_ = 0;
    size_t sync_page_ = 100;
    std::map<std::string, Account> accounts_;      // by lower-case address
    std::map<std::string, LinkRequest> links_;     // by request id
    std::map<std::string, std::string> setups_;    // setup token -> address
    std::map<std::string, std::string> tokens_;    // session token -> lower-case address
    std::map<std::string, Canned> canned_;         // path -> next answer
    std::vector<ReceivedRequest> received_;
    Canned update_{200, R"({"none":true})", ""};
    std::map<std::string, std::string> files_;
};

} // namespace velquor::testing
