/*
 * Plays an online account service inside a test process, over an httplib server that runs in its
 * own thread. Requests first go through a common handler, which splits off the "/test/" controls,
 * applies the simulated outages and canned answers, and passes the rest on to the update, account
 * and sync code. Tests change the same state through direct method calls or over HTTP, so the maps
 * and switches are guarded by one mutex. A condition variable wakes handlers that are deliberately
 * held back. Accounts, tokens and recorded requests live in memory and outlast a stop and a new
 * start of the same object.
 */
#include "test_service.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "util/unicode_case.h"
#include "util/utf8.h"

namespace velquor::testing {
namespace {

using nlohmann::json;

// The service keys accounts by the address trimmed and in lower case by
// Unicode's rules (Node's toLowerCase).
std::string account_key(std::string_view email) { return to_lower_full(trim_white_space(email)); }

std::string error_body(const std::string& code) { return json{{"error", code}}.dump(); }

// Treats a missing key, a value of another type and a body that is no JSON object alike, as
// nullopt. The contains check has to come first, because operator[] on a const json must not be
// used with an absent key.
std::optional<std::string> text_of(const json& body, const char* key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
    return body[key].get<std::string>();
}

} // namespace

TestService::TestService() = default;

// A std::thread destroyed while still joinable ends the program, so the thread is joined here even
// if the test never called stop().
TestService::~TestService() { stop(); }

// Binding happens on the caller's thread, so a taken port is reported as false and a free port
// chosen by the system is known before anything is served.
bool TestService::start(int port) {
    server_ = std::make_unique<httplib::Server>();
    // Without SO_REUSEPORT: a second service on the same port (another test
    // program, another checkout's tests) must fail to bind, not share the
    // port and answer half of the requests.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&yes), sizeof yes);
    });
    install_routes();
    int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        // With server_ empty again, a later stop() returns at once and start() can be tried with
        // another port.
        server_.reset();
        return false;
    }
    port_ = bound;
    {
        std::lock_guard guard(lock_);
        // Cleared for a restart: after an earlier stop() the flag is still true, and hanging or
        // stalled requests would be let go immediately.
        stopping_ = false;
    }
    // Returning only once the server is running means that a client can connect right away, and
    // that a stop() directly afterwards meets a running server.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// May be called twice, or without a successful start. Held handlers have to be woken before the
// join: the server waits for its handlers to finish, which could otherwise take up to the two
// minutes of their timeout.
void TestService::stop() {
    if (!server_) return;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    released_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    // Only after the join, since the thread is using the server until then.
    server_.reset();
}

void TestService::install_routes() {
    auto route = [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest request{req.method, req.path, std::nullopt, std::nullopt, req.body};
        // The header is looked up first so that an absent one stays nullopt and differs from one
        // sent empty.
        if (req.has_header("Authorization")) request.authorization = req.get_header_value("Authorization");
        if (req.has_header("Content-Type")) request.content_type = req.get_header_value("Content-Type");
        Reply reply = handle(request);
        res.status = reply.status;
        if (reply.stall) {
            // The full length is announced but only the first half is written, so 1000 bytes
            // promise 1000 and deliver 500. The provider then waits, and returning false makes
            // httplib drop the connection, which the client sees as a broken download. The body is
            // copied into the lambda because it runs after this handler has returned.
            res.set_content_provider(reply.body.size(), reply.type, [this, body = reply.body](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0 && !sink.write(body.data(), body.size() / 2)) return false;
                std::unique_lock guard(lock_);
                released_.wait_for(guard, std::chrono::minutes(2), [this] { return !stall_ || stopping_; });
                return false;
            });
        } else {
            res.set_content(reply.body, reply.type.c_str());
        }
        if (!reply.location.empty()) res.set_header("Location", reply.location);
    };
    server_->Get(".*", route);
    server_->Post(".*", route);
}

// Waits without blocking others, as wait_for gives up lock_ while asleep. Ends when hanging is
// switched off, when the service stops, or after two minutes.
void TestService::wait_while_hanging() {
    std::unique_lock guard(lock_);
    released_.wait_for(guard, std::chrono::minutes(2), [this] { return !hang_ || stopping_; });
}

// The order matters: controls come before the outage check, so they still work while the service
// is away and are not recorded. A canned answer is looked up before the hang, so it is delivered
// even while hanging is on.
TestService::Reply TestService::handle(const ReceivedRequest& request) {
    if (request.path.starts_with("/test/")) return handle_control(request);
    bool hanging = false;
    {
        std::lock_guard guard(lock_);
        if (away_) return Reply{503, error_body("unavailable")};
        received_.push_back(request);
        // Copied under the lock, because the wait below takes the same non-recursive mutex and
        // must start after this block has released it.
        hanging = hang_;
        if (auto canned = canned_.find(request.path); canned != canned_.end()) {
            // The reply is built before the erase, which destroys the entry. Erasing makes the
            // answer good for one request only.
            Reply reply{canned->second.status, canned->second.body, "application/json", canned->second.location};
            canned_.erase(canned);
            return reply;
        }
    }
    if (hanging) {
        wait_while_hanging();
        return Reply{503, error_body("stopped")};
    }
    if (request.method == "GET" && request.path == "/v1/update") {
        std::lock_guard guard(lock_);
        return Reply{update_.status, update_.body};
    }
    if (request.method == "GET" && request.path.starts_with("/v1/update/file/")) {
        std::lock_guard guard(lock_);
        auto file = files_.find(request.path.substr(std::string("/v1/update/file/").size()));
        if (file == files_.end()) return Reply{404, error_body("not_found")};
        Reply reply{200, file->second, "application/octet-stream"};
        reply.stall = stall_;
        return reply;
    }
    json body = json::object();
    if (!request.body.empty()) {
        // Parsing without exceptions turns malformed JSON into a discarded value, answered with
        // 400 before any token is checked. An empty body counts as an empty object.
        body = json::parse(request.body, nullptr, false);
        if (body.is_discarded()) return Reply{400, error_body("invalid_request")};
    }
    return handle_account(request, body);
}

// The caller must hold lock_, since counter_ changes here. The counter keeps values distinct
// within one service, and the prefix shows their kind, as in "tok-3-" followed by a random number.
std::string TestService::issue(const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    return prefix + std::to_string(++counter_) + "-" + std::to_string(random() % 1000000000);
}

// Gives the account key for a bearer token, or nullopt. Must be called with lock_ held. The token
// begins at index 7, the length of "Bearer ".
std::optional<std::string> TestService::account_of(const ReceivedRequest& request) {
    if (!request.authorization || !request.authorization->starts_with("Bearer ")) return std::nullopt;
    auto found = tokens_.find(request.authorization->substr(7));
    if (found == tokens_.end() || !accounts_.contains(found->second)) return std::nullopt;
    return found->second;
}

// Holds lock_ for the whole request, so each step sees and changes the maps as one unit. The
// helpers it calls (issue, account_of, sync) therefore must not lock again.
TestService::Reply TestService::handle_account(const ReceivedRequest& request, const json& body) {
    std::lock_guard guard(lock_);
    const std::string& path = request.path;
    bool post = request.method == "POST";
    if (path == "/v1/account" && !post) {
        auto email = account_of(request);
        if (!email) return Reply{401, error_body("unauthorized")};
        return Reply{200, json{{"email", accounts_[*email].email}}.dump()};
    }
    if (!post) return Reply{404, error_body("not_found")};
    if (path == "/v1/auth/request-link") {
        auto email = text_of(body, "email");
        if (!email || email->find('@') == std::string::npos) return Reply{400, error_body("invalid_email")};
        std::string id = issue("req-");
        // The remainder is taken before the addition, so the code always has six digits, 100000 to
        // 999999. With counter_ at 1 it is 107919. issue() has just raised the counter, so
        // successive requests get different codes.
        std::string code = std::to_string(100000 + counter_ * 7919 % 900000);
        links_[id] = LinkRequest{*email, code, false};
        return Reply{200, json{{"requestId", id}}.dump()};
    }
    // Two ways to the same setup token: status needs the link confirmed, verify needs the right
    // code. A missing code compares unequal and is refused. Success uses up the link, so asking
    // again gives invalid_request.
    if (path == "/v1/auth/status" || path == "/v1/auth/verify") {
        auto id = text_of(body, "requestId");
        auto link = id ? links_.find(*id) : links_.end();
        if (link == links_.end()) return Reply{400, error_body("invalid_request")};
        if (path == "/v1/auth/status" && !link->second.confirmed) return Reply{200, json{{"pending", true}}.dump()};
        if (path == "/v1/auth/verify" && text_of(body, "code") != link->second.code)
            return Reply{400, error_body("invalid_code")};
        std::string setup = issue("setup-");
        setups_[setup] = link->second.email;
        links_.erase(link);
        return Reply{200, json{{"setupToken", setup}}.dump()};
    }
    if (path == "/v1/auth/set-password") {
        auto setup = text_of(body, "setupToken");
        auto found = setup ? setups_.find(*setup) : setups_.end();
        if (found == setups_.end()) return Reply{400, error_body("invalid_setup_token")};
        auto auth = text_of(body, "auth");
        // Checked before the setup token is erased, so a refused attempt leaves the token usable.
        if (!auth || auth->size() != 43 || !text_of(body, "device")) return Reply{400, error_body("invalid_auth")};
        std::string key = account_key(found->second);
        // Creates the account or reuses the existing one. In the second case its stored changes
        // and older session tokens stay, and only address and auth are replaced.
        Account& account = accounts_[key];
        account.email = found->second;
        account.auth = *auth;
        setups_.erase(found);
        std::string token = issue("tok-");
        tokens_[token] = key;
        return Reply{200, json{{"token", token}}.dump()};
    }
    if (path == "/v1/auth/login") {
        auto email = text_of(body, "email");
        auto auth = text_of(body, "auth");
        if (!email || !auth || !text_of(body, "device")) return Reply{400, error_body("invalid_auth")};
        auto account = accounts_.find(account_key(*email));
        if (account == accounts_.end() || account->second.auth != *auth)
            return Reply{401, error_body("invalid_credentials")};
        std::string token = issue("tok-");
        tokens_[token] = account->first;
        return Reply{200, json{{"token", token}}.dump()};
    }
    // From here on every path needs a valid session token, so an unknown path without one gets 401
    // rather than 404.
    auto email = account_of(request);
    if (!email) return Reply{401, error_body("unauthorized")};
    if (path == "/v1/auth/logout") {
        tokens_.erase(request.authorization->substr(7));
        return Reply{200, "{}"};
    }
    if (path == "/v1/account/delete") {
        if (text_of(body, "auth") != accounts_[*email].auth) return Reply{403, error_body("invalid_credentials")};
        accounts_.erase(*email);
        // Signs out the account's other sessions too. Otherwise their tokens would become valid
        // again if the same address were registered anew.
        std::erase_if(tokens_, [&](const auto& entry) { return entry.second == *email; });
        return Reply{200, "{}"};
    }
    if (path == "/v1/sync") return sync(*email, body);
    return Reply{404, error_body("not_found")};
}

// Every pushed change gets the next seq; an answer carries the stored changes
// after `since`, at most one page of them, and says whether more wait.
TestService::Reply TestService::sync(const std::string& email, const json& body) {
    // The unsigned check refuses negative numbers and fractions, so the conversion to size_t below
    // is sound.
    if (!body.is_object() || !body.contains("since") || !body["since"].is_number_unsigned() ||
        !body.contains("changes") || !body["changes"].is_array())
        return Reply{400, error_body("invalid_request")};
    Account& account = accounts_[email];
    for (const json& change : body["changes"]) account.changes.push_back(change);
    // A since beyond the end is cut to the stored count and gives an empty page. With 250 changes
    // and a page of 100, since 100 returns changes 101 to 200 with more true and seq 200; since
    // 200 returns the last 50 with more false. The client's own pushes were appended above and
    // count as well.
    size_t since = std::min<size_t>(body["since"].get<size_t>(), account.changes.size());
    size_t end = std::min(account.changes.size(), since + sync_page_);
    json changes = json::array();
    for (size_t i = since; i < end; ++i) changes.push_back(account.changes[i]);
    return Reply{200, json{{"changes", changes}, {"more", end < account.changes.size()}, {"seq", end}}.dump()};
}

// Takes no lock itself, because the public methods it calls each lock the mutex.
TestService::Reply TestService::handle_control(const ReceivedRequest& request) {
    // Must not throw on bad JSON: an update file arrives as raw bytes in the same body.
    json body = json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
    const std::string& path = request.path;
    if (path == "/test/confirm") {
        auto id = text_of(body, "requestId");
        return id && confirm_link(*id) ? Reply{200, "{}"} : Reply{404, error_body("no_such_request")};
    }
    if (path == "/test/link") {
        auto email = text_of(body, "email");
        auto id = email ? request_for(*email) : std::nullopt;
        if (!id) return Reply{404, error_body("no_such_request")};
        return Reply{200, json{{"requestId", *id}, {"code", code_of(*id).value_or("")}}.dump()};
    }
    if (path == "/test/answer-next") {
        auto target = text_of(body, "path");
        if (!target || !body.contains("status") || !body["status"].is_number_integer())
            return Reply{400, error_body("bad_control")};
        answer_next(*target, body["status"].get<int>(), text_of(body, "body").value_or(""),
                    text_of(body, "location").value_or(""));
        return Reply{200, "{}"};
    }
    if (path == "/test/hang") {
        set_hang(body.value("on", false));
        return Reply{200, "{}"};
    }
    if (path == "/test/away") {
        set_away(body.value("on", false));
        return Reply{200, "{}"};
    }
    if (path == "/test/stall-downloads") {
        set_stall_downloads(body.value("on", false));
        return Reply{200, "{}"};
    }
    if (path == "/test/revoke") {
        revoke_tokens();
        return Reply{200, "{}"};
    }
    if (path == "/test/update") {
        set_update_answer(body.value("status", 200), text_of(body, "body").value_or(""));
        return Reply{200, "{}"};
    }
    if (path.starts_with("/test/update-file/")) {
        set_update_file(path.substr(std::string("/test/update-file/").size()), request.body);
        return Reply{200, "{}"};
    }
    if (path == "/test/requests") {
        json list = json::array();
        // requests() returns a copy, so the list is built without holding the lock.
        for (const auto& r : requests())
            list.push_back({{"method", r.method}, {"path", r.path}, {"body", r.body},
                            {"authorization", r.authorization ? json(*r.authorization) : json(nullptr)}});
        return Reply{200, list.dump()};
    }
    return Reply{404, error_body("not_found")};
}

bool TestService::confirm_link(const std::string& request_id) {
    std::lock_guard guard(lock_);
    auto link = links_.find(request_id);
    if (link == links_.end()) return false;
    link->second.confirmed = true;
    return true;
}

std::optional<std::string> TestService::code_of(const std::string& request_id) {
    std::lock_guard guard(lock_);
    auto link = links_.find(request_id);
    if (link == links_.end()) return std::nullopt;
    return link->second.code;
}

std::optional<std::string> TestService::request_for(const std::string& email) {
    std::lock_guard guard(lock_);
    std::optional<std::string> newest;
    for (const auto& [id, link] : links_)
        if (link.email == email && (!newest || id.size() > newest->size() || id > *newest)) newest = id;
    return newest;
}

// Matches on the path alone, whatever the method. A second call for a path before the first answer
// is fetched replaces it.
void TestService::answer_next(const std::string& path, int status, const std::string& body,
                              const std::string& location) {
    std::lock_guard guard(lock_);
    canned_[path] = Canned{status, body, location};
}

void TestService::set_away(bool on) {
    std::lock_guard guard(lock_);
    away_ = on;
}

void TestService::set_hang(bool on) {
    {
        std::lock_guard guard(lock_);
        hang_ = on;
    }
    // Notified after the lock is released, so that a woken handler can take it at once. When
    // switching on, the waiters find their condition unmet and sleep on.
    released_.notify_all();
}

void TestService::set_stall_downloads(bool on) {
    {
        std::lock_guard guard(lock_);
        stall_ = on;
    }
    released_.notify_all();
}

// Accounts, links and setup tokens remain, so a client can sign in again with its old credentials.
void TestService::revoke_tokens() {
    std::lock_guard guard(lock_);
    tokens_.clear();
}

void TestService::set_sync_page(size_t size) {
    std::lock_guard guard(lock_);
    sync_page_ = size;
}

bool TestService::has_account(const std::string& email) {
    std::lock_guard guard(lock_);
    // Uses the same key as registration, so letter case and surrounding white space make no
    // difference.
    return accounts_.contains(account_key(email));
}

std::vector<ReceivedRequest> TestService::requests() {
    std::lock_guard guard(lock_);
    return received_;
}

void TestService::set_update_answer(int status, const std::string& body) {
    std::lock_guard guard(lock_);
    update_ = Canned{status, body, ""};
}

void TestService::set_update_file(const std::string& name, const std::string& bytes) {
    std::lock_guard guard(lock_);
    files_[name] = bytes;
}

} // namespace velquor::testing
