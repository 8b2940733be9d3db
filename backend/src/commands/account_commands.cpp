/*
 * Registers the account and sync commands, each as a table entry with its name, where it runs and
 * a handler. A handler first takes its arguments from the ArgReader, returning the first argument
 * error it meets, and only then calls the matching blocking function. The result is turned into a
 * JSON answer or an error text. The handlers capture nothing and share no state here, so they
 * depend on neither the table nor each other.
 */
#include "commands/account_commands.h"

#include "account/account_ops.h"

namespace velquor {
namespace {

// No account info is a successful answer of JSON null, so the caller can tell it from a failure,
// which the handlers return before coming here.
OrderedJson info_answer(const std::optional<AccountInfo>& info) {
    if (!info) return nullptr;
    return to_json(*info);
}

} // namespace

// Appends to the table and leaves the entries already in it alone. `default_service()` is
// evaluated inside the handlers, at each call, not while registering.
void add_account_commands(std::vector<Command>& table) {
    table.push_back({"account_info", Runs::task_pool, [](const ArgReader&, AppContext&) -> Answer {
                         auto info = account_info_blocking(default_service());
                         if (!info) return std::unexpected(info.error());
                         // `info` wraps an optional in an expected: the outer layer was checked
                         // above, the inner one is left to `info_answer`.
                         return info_answer(*info);
                     }});
    table.push_back({"account_request_link", Runs::task_pool, [](const ArgReader& args, AppContext&) -> Answer {
                         auto email = args.text("email");
                         if (!email) return std::unexpected(email.error());
                         return to_answer(account_request_link_blocking(default_service(), *email));
                     }});
    // Has three outcomes: an error, null when the poll succeeded without a token, or the token as
    // a string. A caller that treats null as a failure would give up on a request that was
    // answered properly.
    table.push_back({"account_poll", Runs::task_pool, [](const ArgReader& args, AppContext&) -> Answer {
                         auto request_id = args.text("requestId");
                         if (!request_id) return std::unexpected(request_id.error());
                         auto token = account_poll_blocking(default_service(), *request_id);
                         if (!token) return std::unexpected(token.error());
                         // The first `*` opens the expected and tests the optional; `**` reaches
                         // the string itself.
                         return *token ? Json(**token) : Json(nullptr);
                     }});
    table.push_back({"account_verify_code", Runs::task_pool, [](const ArgReader& args, AppContext&) -> Answer {
                         // The key is "requestId" in the call although the variable is
                         // `request_id`; the error text names the key as the page must send it.
                         auto request_id = args.text("requestId");
                         if (!request_id) return std::unexpected(request_id.error());
                         auto code = args.text("code");
                         if (!code) return std::unexpected(code.error());
                         return to_answer(account_verify_code_blocking(default_service(), *request_id, *code));
                     }});
    // The arguments are checked in the order setupToken, email, password. A call with only a
    // setupToken is therefore answered with the error for "email", and the service is not called.
    table.push_back({"account_set_password", Runs::task_pool, [](const ArgReader& args, AppContext&) -> Answer {
                         auto setup_token = args.text("setupToken");
                         if (!setup_token) return std::unexpected(setup_token.error());
                         auto email = args.text("email");
                         if (!email) return std::unexpected(email.error());
                         auto password = args.text("password");
                         if (!password) return std::unexpected(password.error());
                         auto info = account_set_password_blocking(default_service(), *setup_token, *email, *password);
                         if (!info) return std::unexpected(info.error());
                         // Answers with the same shape as account_info and account_login, so one
                         // reader on the calling side fits all three.
                         return info_answer(*info);
                     }});
    table.push_back({"account_login", Runs::task_pool, [](const ArgReader& args, AppContext&) -> Answer {
                         auto email = args.text("email");
                         if (!email) return std::unexpected(email.error());
                         auto password = args.text("password");
                         if (!password) return std::unexpected(password.error());
                         auto info = account_login_blocking(default_service(), *email, *password);
                         if (!info) return std::unexpected(info.error());
                         return info_answer(*info);
                     }});
    // Reports nothing about how the logout went: once the call returns, the answer is null.
    table.push_back({"account_logout", Runs::task_pool, [](const ArgReader&, AppContext&) -> Answer {
                         account_logout_blocking(default_service());
                         return Json(nullptr);
                     }});
    table.push_back({"account_delete", Runs::task_pool, [](const ArgReader& args, AppContext&) -> Answer {
                         auto password = args.text("password");
                         if (!password) return std::unexpected(password.error());
                         return to_answer(account_delete_blocking(default_service(), *password));
                     }});
    table.push_back({"sync_request", Runs::task_pool, [](const ArgReader& args, AppContext&) -> Answer {
                         // `value` takes JSON of whatever kind, an explicit null included; a
                         // missing body or one refused for its depth is an error.
                         auto body = args.value("body");
                         if (!body) return std::unexpected(body.error());
                         return to_answer(sync_request_blocking(default_service(), *body));
                     }});
}

} // namespace velquor
