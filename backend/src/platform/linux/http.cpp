/*
 * Runs one HTTP exchange with libcurl and hands the answer to the caller's handlers as it arrives.
 * Each call has its own curl handle and its own Transfer, so threads share nothing here but the
 * one-time library set-up. During curl_easy_perform, on_body reports the status before the first
 * piece and then passes the pieces on. When no body came, run reports the status itself
 * afterwards. A stop by a handler is a normal outcome; a curl failure comes back as text.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace velquor::platform {
namespace {

// Several threads may send their first request at once, and the global set-up must run once and be
// finished before any of them creates a handle.
void ensure_curl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What one transfer collects; the write callback sees it through a pointer.
struct Transfer {
    const HttpStreamHandlers* handlers = nullptr;
    CURL* handle = nullptr;
    bool status_told = false;
    bool stopped = false;
    int status = 0;
};

// curl calls this for each piece of the body. Any return value other than the length makes it
// abort the transfer, which is how a handler's false takes effect.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    if (!transfer->status_told) {
        // curl writes a long through this pointer, so an int would be too small on 64-bit Linux.
        long code = 0;
        curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &code);
        transfer->status = static_cast<int>(code);
        transfer->status_told = true;
        // on_status may be empty, as it is when http_send gathers a whole answer.
        if (transfer->handlers->on_status && !transfer->handlers->on_status(transfer->status)) {
            transfer->stopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    // Here 0 equals the length, so curl goes on; the handler is spared an empty piece.
    if (length == 0) return 0;
    if (!transfer->handlers->on_chunk(std::string_view(data, length))) {
        transfer->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// The error buffer often says more than the general text for the code, but it can be empty.
std::string describe(CURLcode code, const char* detail) {
    std::string text = curl_easy_strerror(code);
    if (detail != nullptr && *detail != '\0') text += std::string(": ") + detail;
    return text;
}

std::expected<HttpStreamOutcome, std::string> run(const HttpRequest& request, const HttpStreamHandlers& handlers) {
    ensure_curl();
    std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
    if (!handle) return std::unexpected(std::string("HTTP-Client nicht verfügbar"));
    CURL* h = handle.get();
    // curl keeps pointers to this buffer and to transfer, so both must outlive the transfer.
    char error_detail[CURL_ERROR_SIZE] = {};
    Transfer transfer{&handlers, h};

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // several threads send at once
    long limit = static_cast<long>(request.time_limit.count());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limit);
    // Without this, curl's own connect limit of 300 seconds would cut off a longer time_limit.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limit);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(http_chunk_size));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Velquor/" VELQUOR_VERSION);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_detail);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

    if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // curl reads the body during the transfer: it must point into the request itself.
        static const char nothing[] = "";
        // The pointer must not be null even without a body: curl would then take the data from its
        // read callback, which reads standard input by default.
        const char* data = request.body ? request.body->data() : nothing;
        size_t size = request.body ? request.body->size() : 0;
        // The size is given explicitly because a body may contain null bytes, at which curl would
        // otherwise stop counting.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, data);
    } else if (request.method != "GET") {
        // Changes only the method word; the transfer otherwise runs like a GET.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // A POST without a body carries no Content-Type, and nothing waits for 100-continue.
    if (!request.body && request.method == "POST") headers = curl_slist_append(headers, "Content-Type:");
    // A name with nothing after the colon makes curl leave out the header it would add on its own.
    headers = curl_slist_append(headers, "Expect:");
    // curl does not copy the list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, ListFree> owned_headers(headers);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    // A stop by a handler makes this return a write error. The stopped flag is therefore looked at
    // before the code; otherwise a deliberate stop would be reported as a failure.
    CURLcode code = curl_easy_perform(h);
    // Header values set through the list may carry the session token; the
    // list is freed here and never part of a message.
    if (transfer.stopped) return HttpStreamOutcome{transfer.status, true};
    if (code != CURLE_OK) return std::unexpected(describe(code, error_detail));
    // Asked again here because transfer.status stays 0 when the body was empty.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // An empty body never reached the write callback.
    if (!transfer.status_told && handlers.on_status && !handlers.on_status(static_cast<int>(status)))
        return HttpStreamOutcome{static_cast<int>(status), true};
    return HttpStreamOutcome{static_cast<int>(status), false};
}

} // namespace

std::expected<HttpStreamOutcome, std::string> http_stream(const HttpRequest& request,
                                                          const HttpStreamHandlers& handlers) {
    return run(request, handlers);
}

} // namespace velquor::platform
