#pragma once
#include <expected>
#include <optional>
#include <string>

#include "account/service_client.h"
#include "platform/credentials.h"
#include "util/json_text.h"

namespace velquor {

// The account information the page shows: written with email before online.
struct AccountInfo {
    std::string email;
    bool online = false;
};

// {email, online}; the name order is also the declared order.
OrderedJson to_json(const AccountInfo& info);

// The credential that holds the session token: "Velquor"/"session".
platform::CredentialEntry session_entry();

// The stored token; none also when the store cannot be read.
std::optional<std::string> load_session_token();

// Stores the token, replacing an earlier one; the store's text on failure.
std::expected<void, std::string> store_session_token(const std::string& token);

// Removes the token; every failure is ignored.
void clear_session();

// Writes account.json with the address, or removes it for none. Failures are ignored.
void save_account_email(const std::optional<std::string>& email);

// The address account.json holds, or none for a missing or unreadable file.
std::optional<std::string> load_account_email();

// GET /v1/account with the token; on success account.json holds the address.
std::expected<AccountInfo, ServiceError> fetch_account_info(const ServiceEndpoint& endpoint, const std::string& token);

// Takes the token from a sign-in answer, stores it and fetches the account.
std::expected<AccountInfo, std::string> finish_login(const ServiceEndpoint& endpoint, const Json& answer);

inline constexpr std::string_view unexpected_answer_text = "Unerwartete Antwort des Servers.";

} // namespace velquor
