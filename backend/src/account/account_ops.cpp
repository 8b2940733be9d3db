/*
 * Carries out the account commands by combining the stored session, the password proof and
 * requests to the service. A new password takes several calls: request a link, obtain a setup
 * token by polling or by entering the code, then set the password with that token; a login needs
 * one call. Both ways end in finish_login. The stored token and address are the shared state: a
 * 401 on the account query or on sync clears them, and so do logout and a successful delete.
 */
#include "account/account_ops.h"

#include "account/auth_proof.h"
#include "platform/url_handler.h"
#include "util/utf8.h"

namespace velquor {
namespace {

// This computer's name as the service shows it, as `computer_name` gives it
// to the page; read anew for each request.
std::string device_name() { return platform::computer_name(); }

// A value that is no object, a missing member and a member of another type all give none. The
// callers decide what that means: polling reads it as not confirmed yet, the others as an
// unexpected answer.
std::optional<std::string> text_member(const Json& value, const char* key) {
    if (!value.is_object()) return std::nullopt;
    auto member = value.find(key);
    if (member == value.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

// Token and address go together, so that no address of a former account stays behind once the
// session is gone.
void sign_out_locally() {
    clear_session();
    save_account_email(std::nullopt);
}

} // namespace

std::expected<std::optional<AccountInfo>, std::string> account_info_blocking(const ServiceEndpoint& endpoint) {
    auto token = load_session_token();
    if (!token) return std::optional<AccountInfo>();
    auto info = fetch_account_info(endpoint, *token);
    if (info) return std::optional<AccountInfo>(std::move(*info));
    // Only a 401 ends the session. With any other failure, such as status 0 when the service
    // cannot be reached, the user stays signed in and the stored address is shown instead.
    if (info.error().status == 401) {
        sign_out_locally();
        return std::optional<AccountInfo>();
    }
    auto email = load_account_email();
    // A token without a stored address leaves nothing to show, so the answer is the same as when
    // signed out, but the token is kept.
    if (!email) return std::optional<AccountInfo>();
    return std::optional<AccountInfo>(AccountInfo{std::move(*email), false});
}

std::expected<std::string, std::string> account_request_link_blocking(const ServiceEndpoint& endpoint,
                                                                      const std::string& email) {
    auto answer = service_request(endpoint, "POST", "/v1/auth/request-link", Json{{"email", email}}, std::nullopt);
    if (!answer) return std::unexpected(std::move(answer.error().message));
    auto request_id = text_member(*answer, "requestId");
    if (!request_id) return std::unexpected(std::string(unexpected_answer_text));
    return std::move(*request_id);
}

std::expected<std::optional<std::string>, std::string> account_poll_blocking(const ServiceEndpoint& endpoint,
                                                                             const std::string& request_id) {
    auto answer = service_request(endpoint, "POST", "/v1/auth/status", Json{{"requestId", request_id}}, std::nullopt);
    if (!answer) return std::unexpected(std::move(answer.error().message));
    // A success without a setup token is not an error here: the caller gets none and can ask again
    // with the same request id.
    return text_member(*answer, "setupToken");
}

std::expected<std::string, std::string> account_verify_code_blocking(const ServiceEndpoint& endpoint,
                                                                     const std::string& request_id,
                                                                     const std::string& code) {
    auto answer = service_request(endpoint, "POST", "/v1/auth/verify", Json{{"code", code}, {"requestId", request_id}},
                                  std::nullopt);
    if (!answer) return std::unexpected(std::move(answer.error().message));
    // Unlike polling, a code that was accepted must bring the token, so its absence is reported as
    // an error.
    auto setup_token = text_member(*answer, "setupToken");
    if (!setup_token) return std::unexpected(std::string(unexpected_answer_text));
    return std::move(*setup_token);
}

std::expected<AccountInfo, std::string> account_set_password_blocking(const ServiceEndpoint& endpoint,
                                                                      const std::string& setup_token,
                                                                      const std::string& email,
                                                                      const std::string& password) {
    // Counts code points, not bytes, because next_code_point moves pos past a whole character.
    // "äöü" takes 6 bytes in UTF-8 but counts as 3 and is refused. The check comes first, so a
    // short password costs neither the slow proof nor a request.
    size_t characters = 0;
    for (size_t pos = 0; pos < password.size(); ++characters) next_code_point(password, pos);
    if (characters < 6) return std::unexpected(std::string(short_password_text));
    auto proof = derive_auth_proof(email, password);
    if (!proof) return std::unexpected(std::move(proof.error()));
    Json body{{"auth", *proof}, {"device", device_name()}, {"setupToken", setup_token}};
    // No session exists yet, so the setup token in the body stands in for the bearer token.
    auto answer = service_request(endpoint, "POST", "/v1/auth/set-password", body, std::nullopt);
    if (!answer) return std::unexpected(std::move(answer.error().message));
    return finish_login(endpoint, *answer);
}

std::expected<AccountInfo, std::string> account_login_blocking(const ServiceEndpoint& endpoint,
                                                               const std::string& email, const std::string& password) {
    auto proof = derive_auth_proof(email, password);
    if (!proof) return std::unexpected(std::move(proof.error()));
    // The address goes out as typed, while the proof was salted with its normalised form; upper
    // case or outer blanks therefore do not change the proof.
    Json body{{"auth", *proof}, {"device", device_name()}, {"email", email}};
    auto answer = service_request(endpoint, "POST", "/v1/auth/login", body, std::nullopt);
    if (!answer) return std::unexpected(std::move(answer.error().message));
    return finish_login(endpoint, *answer);
}

void account_logout_blocking(const ServiceEndpoint& endpoint) {
    // The token must be read before the local sign-out clears it. The result of the request is
    // dropped, so the sign-out below happens even when the service cannot be reached.
    if (auto token = load_session_token())
        (void)service_request(endpoint, "POST", "/v1/auth/logout", std::nullopt, *token);
    sign_out_locally();
}

std::expected<void, std::string> account_delete_blocking(const ServiceEndpoint& endpoint, const std::string& password) {
    auto token = load_session_token();
    if (!token) return std::unexpected(std::string(not_signed_in_text));
    // The proof must use the address the service holds, whatever the page shows.
    auto info = fetch_account_info(endpoint, *token);
    if (!info) return std::unexpected(std::move(info.error().message));
    auto proof = derive_auth_proof(info->email, password);
    if (!proof) return std::unexpected(std::move(proof.error()));
    auto answer = service_request(endpoint, "POST", "/v1/account/delete", Json{{"auth", *proof}}, *token);
    if (!answer) return std::unexpected(std::move(answer.error().message));
    // Reached only after the service accepted the deletion. A wrong password or a lost connection
    // returns earlier and leaves the session in place, so the user can try again.
    sign_out_locally();
    return {};
}

std::expected<Json, std::string> sync_request_blocking(const ServiceEndpoint& endpoint, const Json& body) {
    auto token = load_session_token();
    if (!token) return std::unexpected(std::string(not_signed_in_text));
    auto answer = service_request(endpoint, "POST", "/v1/sync", body, *token);
    if (answer) return std::move(*answer);
    // An expired session is cleared at once, so the next call stops at the missing token without a
    // request. Other errors keep it.
    if (answer.error().status == 401) {
        sign_out_locally();
        return std::unexpected(std::string(session_expired_text));
    }
    return std::unexpected(std::move(answer.error().message));
}

} // namespace velquor
