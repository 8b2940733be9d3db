/*
 * Keeps a sign-in on this machine: the session token goes to the platform's credential store, the
 * e-mail address to account.json in the data directory. finish_login checks the server's answer,
 * stores the token and then asks the service for the account with it. fetch_account_info saves the
 * address it receives to the file, from which load_account_email reads it back without a request.
 */
#include "account/session.h"

#include <filesystem>

#include "store/atomic_write.h"
#include "store/data_dir.h"
#include "store/file_text.h"

namespace velquor {
namespace {

// account.json holds one e-mail address; anything far longer is no account file.
constexpr std::uintmax_t account_file_limit = 64 * 1024;

std::optional<std::filesystem::path> account_file() {
    auto dir = data_dir();
    if (!dir) return std::nullopt;
    return *dir / "account.json";
}

} // namespace

OrderedJson to_json(const AccountInfo& info) { return OrderedJson{{"email", info.email}, {"online", info.online}}; }

platform::CredentialEntry session_entry() { return {"Velquor", "session"}; }

std::optional<std::string> load_session_token() {
    auto token = platform::read_credential(session_entry());
    if (!token) return std::nullopt;
    return *token;
}

std::expected<void, std::string> store_session_token(const std::string& token) {
    return platform::write_credential(session_entry(), token);
}

void clear_session() { (void)platform::delete_credential(session_entry()); }

void save_account_email(const std::optional<std::string>& email) {
    auto path = account_file();
    if (!path) return;
    if (!email) {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing.
        std::filesystem::remove(*path, ignored);
        return;
    }
    (void)write_atomic(*path, to_json_text(Json{{"email", *email}}));
}

std::optional<std::string> load_account_email() {
    auto path = account_file();
    if (!path) return std::nullopt;
    auto content = read_utf8_file(*path, account_file_limit);
    if (!content) return std::nullopt;
    auto value = parse_json_text(*content);
    // Valid JSON of another shape, such as a list or a number, reads as no address.
    if (!value || !value->is_object()) return std::nullopt;
    auto email = value->find("email");
    if (email == value->end() || !email->is_string()) return std::nullopt;
    return email->get<std::string>();
}

std::expected<AccountInfo, ServiceError> fetch_account_info(const ServiceEndpoint& endpoint, const std::string& token) {
    auto answer = service_request(endpoint, "GET", "/v1/account", std::nullopt, token);
    if (!answer) return std::unexpected(std::move(answer.error()));
    // An answer without a text "email" still succeeds: the address stays empty, and an empty
    // string, not none, is passed on, so account.json is written rather than removed.
    std::string email;
    if (answer->is_object()) {
        auto member = answer->find("email");
        if (member != answer->end() && member->is_string()) email = member->get<std::string>();
    }
    save_account_email(email);
    return AccountInfo{std::move(email), true};
}

std::expected<AccountInfo, std::string> finish_login(const ServiceEndpoint& endpoint, const Json& answer) {
    if (!answer.is_object()) return std::unexpected(std::string(unexpected_answer_text));
    auto member = answer.find("token");
    if (member == answer.end() || !member->is_string()) return std::unexpected(std::string(unexpected_answer_text));
    // A reference into answer, not a copy; it holds because answer outlives both calls below.
    const std::string& token = member->get_ref<const std::string&>();
    // Stored before the account is fetched: if the fetch fails, the caller gets its message while
    // the token stays in the store.
    if (auto stored = store_session_token(token); !stored)
        return std::unexpected("Sitzung konnte nicht gespeichert werden: " + stored.error());
    auto info = fetch_account_info(endpoint, token);
    if (!info) return std::unexpected(std::move(info.error().message));
    return std::move(*info);
}

} // namespace velquor
