/*
 * Carries out one HTTP or HTTPS exchange with blocking WinHTTP calls and hands the answer on as it
 * arrives, first the status and then the body in chunks. One deadline starts at the beginning, and
 * what is left of it is set as the timeouts before sending, before waiting for the answer and
 * before each read. A handler that answers false ends the exchange as a normal outcome marked as
 * stopped, while failures and a passed deadline come back as error text.
 */
#include "platform/http.h"

#include <windows.h>
#include <winhttp.h>

#include <chrono>

#include "platform/windows/system_message.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace velquor::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::string describe(DWORD error) {
    // WinHTTP's own error texts are in its library's message table and not in the system's, hence
    // the module handle.
    std::string text = system_message(error, GetModuleHandleW(L"winhttp.dll"));
    if (text.empty()) text = "WinHTTP-Fehler";
    return text + " (os error " + std::to_string(error) + ")";
}

// Must be called directly after the failed call, before another system call can replace the error
// code.
std::string last_failure() { return describe(GetLastError()); }

// WinHTTP bounds each step, not the whole exchange: every step gets what is
// left of the limit, and the deadline is checked between steps.
class Deadline {
public:
    // The steady clock keeps a change of the system time from shortening or stretching the limit.
    explicit Deadline(std::chrono::milliseconds limit) : end_(Clock::now() + limit) {}
    int left_ms() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        // With 0.6 ms left the cast gives 0, which WinHTTP takes as no limit at all, so 1 is the
        // smallest answer, even after the deadline.
        return left < 1 ? 1 : static_cast<int>(left);
    }
    bool passed() const { return Clock::now() >= end_; }
    bool apply(HINTERNET request) const {
        int ms = left_ms();
        if (!WinHttpSetTimeouts(request, ms, ms, ms, ms)) return false;
        // Waiting for the answer's headers has a limit of its own, which the
        // four above do not set (wine waits for ever without it).
        DWORD headers_ms = static_cast<DWORD>(ms);
        return WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers_ms, sizeof headers_ms) !=
               FALSE;
    }

private:
    Clock::time_point end_;
};

const std::string time_out_text = "Zeitlimit der Anfrage überschritten";

} // namespace

std::expected<HttpStreamOutcome, std::string> http_stream(const HttpRequest& request,
                                                          const HttpStreamHandlers& handlers) {
    Deadline deadline(request.time_limit);
    std::wstring url = wide_from_utf8(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    // WinHttpCrackUrl copies each part into its buffer with a terminator and fails when one does
    // not fit, so a path of more than 2047 characters ends the request here.
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    wchar_t extra[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = static_cast<DWORD>(std::size(path));
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = static_cast<DWORD>(std::size(extra));
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return std::unexpected(last_failure());
    bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!secure && parts.nScheme != INTERNET_SCHEME_HTTP) return std::unexpected(std::string("Ungültige Adresse"));

    // Session, connection and request are declared in this order so that they are destroyed in
    // reverse, each child before its parent.
    InternetHandle session(WinHttpOpen(L"Velquor/" VELQUOR_VERSION, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        // Older systems know no automatic proxy; the default proxy settings serve there.
        session.reset(WinHttpOpen(L"Velquor/" VELQUOR_VERSION, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session) return std::unexpected(last_failure());
    InternetHandle connection(WinHttpConnect(session.get(), host, parts.nPort, 0));
    if (!connection) return std::unexpected(last_failure());

    // The extra part brings its own question mark: "/items" and "?page=2" make "/items?page=2".
    std::wstring object = std::wstring(path) + extra;
    std::wstring method = wide_from_utf8(request.method);
    InternetHandle handle(WinHttpOpenRequest(connection.get(), method.c_str(), object.c_str(),
                                     nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                     secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) return std::unexpected(last_failure());
    HINTERNET req = handle.get();

    // With this policy a redirect is not followed; its 3xx status goes to the caller like any
    // other.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(req, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));

    std::wstring headers;
    for (const auto& [name, value] : request.headers) headers += wide_from_utf8(name) + L": " + wide_from_utf8(value) + L"\r\n";
    if (!deadline.apply(req)) return std::unexpected(last_failure());

    static const std::string nothing;
    const std::string& body = request.body ? *request.body : nothing;
    // A header length of -1 lets WinHTTP measure the terminated text itself. The body goes out
    // whole with this call, so its size is given both as the part sent now and as the total.
    BOOL sent = WinHttpSendRequest(req, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                   headers.empty() ? 0 : static_cast<DWORD>(-1L),
                                   body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
                                   static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0);
    if (!sent) return std::unexpected(last_failure());
    // The check has to come before apply, which would still grant 1 ms after the deadline.
    if (deadline.passed()) return std::unexpected(time_out_text);
    if (!deadline.apply(req)) return std::unexpected(last_failure());
    if (!WinHttpReceiveResponse(req, nullptr)) return std::unexpected(last_failure());

    DWORD status = 0;
    DWORD status_size = sizeof(status);
    if (!WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        return std::unexpected(last_failure());
    HttpStreamOutcome outcome{static_cast<int>(status), false};
    // A refusal here ends the exchange before any of the body is read; without a status handler
    // the reading simply goes on.
    if (handlers.on_status && !handlers.on_status(outcome.status)) {
        outcome.stopped = true;
        return outcome;
    }

    std::string buffer(http_chunk_size, '\0');
    for (;;) {
        if (deadline.passed()) return std::unexpected(time_out_text);
        if (!deadline.apply(req)) return std::unexpected(last_failure());
        DWORD read = 0;
        if (!WinHttpReadData(req, buffer.data(), static_cast<DWORD>(buffer.size()), &read))
            return std::unexpected(last_failure());
        // A successful read of zero bytes marks the end of the body.
        if (read == 0) break;
        // The view points into the buffer that the next read overwrites, so a handler must copy
        // what it wants to keep.
        if (!handlers.on_chunk(std::string_view(buffer.data(), read))) {
            outcome.stopped = true;
            return outcome;
        }
    }
    return outcome;
}

} // namespace velquor::platform
