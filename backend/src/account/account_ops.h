#pragma once
#include <expected>
#include <optional>
#include <string>

#include "account/service_client.h"
#include "account/session.h"
#include "util/json_text.h"

// The bodies of the account commands. Each blocks on the service and runs on
// the blocking pool; each answers its value or the text for the user.
namespace velquor {

inline constexpr std::string_view not_signed_in_text = "Nicht angemeldet.";
inline constexpr std::string_view short_password_text = "Das Passwort muss mindestens 6 Zeichen haben.";
inline constexpr std::string_view session_expired_text = "Die Sitzung ist abgelaufen. Bitte neu anmelden.";

// The account, online or from account.json; none when signed out.
std::expected<std::optional<AccountInfo>, std::string> account_info_blocking(const ServiceEndpoint& endpoint);
// The request id.
std::expected<std::string, std::string> account_request_link_blocking(const ServiceEndpoint& endpoint,
                                                                      const std::string& email);
// The setup token once the link was opened, none before.
std::expected<std::optional<std::string>, std::string> account_poll_blocking(const ServiceEndpoint& endpoint,
                                                                             const std::string& request_id);
std::expected<std::string, std::string> account_verify_code_blocking(const ServiceEndpoint& endpoint,
                                                                     const std::string& request_id,
                                                                     const std::string& code);
std::expected<AccountInfo, std::string> account_set_password_blocking(const ServiceEndpoint& endpoint,
                                                                      const std::string& setup_token,
                                                                      const std::string& email,
                                                                      const std::string& password);
std::expected<AccountInfo, std::string> account_login_blocking(const ServiceEndpoint& endpoint,
                                                               const std::string& email, const std::string& password);
// Never fails: signing out here does not depend on the service.
void account_logout_blocking(const ServiceEndpoint& endpoint);
std::expected<void, std::string> account_delete_blocking(const ServiceEndpoint& endpoint, const std::string& password);

// Posts the page's sync body with the session token; the service's answer unchanged.
std::expected<Json, std::string> sync_request_blocking(const ServiceEndpoint& endpoint, const Json& body);

} // namespace velquor
