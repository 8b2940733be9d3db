#include "shell/bridge.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <string>

#include "commands/call_text.h"
#include "shell/main_loop.h"
#include "shell/scheme.h"
#include "util/utf8.h"

namespace velquor {
namespace {

// Runs before any script of the page. Answers travel as JSON text in an
// envelope ({"ok":…} or {"err":"…"}) so the page gets the exact error text.
// A long text argument (a whole document) goes ahead as the body of a POST
// and the call names it under "texts": inside the message it would be
// escaped, and handing a long script value to the program costs several
// times the save it carries. Messages still leave in the order of the calls.
constexpr const char* bridge_script = R"JS((() => {
  if (window.__velquor || !window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.velquor) return;
  const channel = window.webkit.messageHandlers.velquor;
  const listeners = new Map();
  const errorText = (error) => typeof error === 'string' ? error : String(error && error.message || error);
  const longText = 65536;
  let uploads = 0;
  let sent = Promise.resolve();
  const upload = ([key, text]) => fetch('/__velquor/upload/' + key, { method: 'POST', body: text })
    .then((response) => response.ok ? undefined : response.text().then((reason) => { throw reason; }));
  const bridge = {
    invoke(name, args) {
      let message;
      const ahead = [];
      try {
        let rest = args === undefined ? {} : args;
        const texts = {};
        if (rest !== null && typeof rest === 'object' && !Array.isArray(rest)) {
          for (const field of Object.keys(rest)) {
            if (typeof rest[field] !== 'string' || rest[field].length < longText) continue;
            if (rest === args) rest = { ...args };
            texts[field] = String(++uploads);
            ahead.push([texts[field], rest[field]]);
            delete rest[field];
          }
        }
        const call = { cmd: String(name), args: rest };
        if (ahead.length) call.texts = texts;
        message = JSON.stringify(call);
      } catch (error) {
        return Promise.reject(errorText(error));
      }
      const posted = sent.then(() => Promise.all(ahead.map(upload)))
        .then(() => ({ answer: channel.postMessage(message) }));
      sent = posted.then(() => undefined, () => undefined);
      return posted.then(({ answer }) => answer).then((text) => {
        const answer = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
        return answer.ok;
      }, (error) => { throw errorText(error); });
    },
    listen(event, callback) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (payload) => callback({ event: name, payload });
      listeners.get(name).add(entry);
      return () => { const set = listeners.get(name); if (set) set.delete(entry); };
    },
    _emit(event, payload) {
      const set = listeners.get(event);
      if (!set) return;
      for (const entry of Array.from(set)) {
        try { entry(payload); } catch (error) { console.error(error); }
      }
    },
  };
  Object.defineProperty(window, '__velquor', { value: Object.freeze(bridge), writable: false, configurable: false });
})();)JS";

// Ordered, so that a record in the answer reaches the page as it was written.
std::string envelope(const Answer& answer) {
    OrderedJson out = answer ? OrderedJson{{"ok", *answer}} : OrderedJson{{"err", answer.error()}};
    return to_ordered_json_text(out);
}

// Sends the envelope back on the loop and releases the reply.
Responder make_responder(GMainContext* loop, WebKitScriptMessageReply* reply, JSCContext* jsc) {
    webkit_script_message_reply_ref(reply);
    g_object_ref(jsc);
    return [loop, reply, jsc](Answer answer) {
        run_on_loop(loop, [reply, jsc, text = envelope(answer)] {
            JSCValue* value = jsc_value_new_string(jsc, text.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            webkit_script_message_reply_unref(reply);
            g_object_unref(jsc);
        });
    };
}

// At most a few texts wait for their call; one whose call never came (the
// page went away in between) is dropped with the oldest.
constexpr size_t held_uploads = 8;

void hold(std::vector<std::pair<std::string, std::string>>& uploads, std::string key, std::string text) {
    std::erase_if(uploads, [&](const auto& held) { return held.first == key; });
    if (uploads.size() >= held_uploads) uploads.erase(uploads.begin());
    uploads.emplace_back(std::move(key), std::move(text));
}

// Puts each text named in `texts` ({field: key}) into `args` as `field`.
bool take_texts(std::vector<std::pair<std::string, std::string>>& uploads, const Json& texts, Json& args) {
    if (!texts.is_object() || !args.is_object()) return false;
    for (const auto& [field, key] : texts.items()) {
        if (!key.is_string()) return false;
        auto held = std::ranges::find(uploads, key.get_ref<const std::string&>(), &std::pair<std::string, std::string>::first);
        if (held == uploads.end()) return false;
        args[field] = std::move(held->second);
        uploads.erase(held);
    }
    return true;
}

bool from_page(const BridgeTarget& target, WebKitWebView* view) {
    return target.view != nullptr && view == target.view && is_page_uri(webkit_web_view_get_uri(view));
}

// The bridge sends a string, which fetch labels "text/plain;charset=UTF-8".
// WebKit's body reader takes the program down on a Blob's body, so nothing
// labelled otherwise is read.
bool is_string_body(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (headers == nullptr) return false;
    GHashTable* params = nullptr;
    const char* type = soup_message_headers_get_content_type(headers, &params);
    const char* charset = params != nullptr ? static_cast<const char*>(g_hash_table_lookup(params, "charset")) : nullptr;
    bool text = g_strcmp0(type, "text/plain") == 0 && charset != nullptr && g_ascii_strcasecmp(charset, "UTF-8") == 0;
    if (params != nullptr) g_hash_table_destroy(params);
    return text;
}

std::expected<std::string, std::string> read_body(WebKitURISchemeRequest* request) {
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (body == nullptr) return std::unexpected(std::string("invalid request: no text"));
    std::string text;
    char block[64 * 1024];
    gssize got = 0;
    while ((got = g_input_stream_read(body, block, sizeof block, nullptr, nullptr)) > 0)
        text.append(block, static_cast<size_t>(got));
    g_object_unref(body);
    if (got < 0) return std::unexpected(std::string("invalid request: the text could not be read"));
    // The page's fetch sends UTF-8; anything else would not survive the command's JSON.
    if (!is_valid_utf8(text)) return std::unexpected(std::string("invalid request: not UTF-8"));
    return text;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto& target = *static_cast<BridgeTarget*>(data);
    Responder respond = make_responder(target.loop, reply, jsc_value_get_context(value));
    if (!from_page(target, target.view)) {
        respond(std::unexpected(std::string("invalid request: not the program's page")));
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        respond(std::unexpected(std::string("invalid request: not a string")));
        return TRUE;
    }
    g_autofree char* text = jsc_value_to_string(value);
    auto request = parse_call_text(text);
    if (!request || !request->is_object() || !(*request)["cmd"].is_string()) {
        respond(std::unexpected(std::string("invalid request")));
        return TRUE;
    }
    std::string name = (*request)["cmd"].get<std::string>();
    Json args = request->contains("args") ? std::move((*request)["args"]) : Json::object();
    if (request->contains("texts") && !take_texts(target.uploads, (*request)["texts"], args)) {
        respond(std::unexpected(std::string("invalid request: a long text did not arrive")));
        return TRUE;
    }
    if (!command_handler(target.runtime, Call{name, std::move(args), target.context, respond}))
        respond(std::unexpected(command_not_found_text(name)));
    return TRUE;
}

constexpr std::string_view upload_path = "/__velquor/upload/";

bool is_upload_key(std::string_view key) {
    return !key.empty() && key.size() <= 32 && std::ranges::all_of(key, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void take_upload(WebKitURISchemeRequest* request, gpointer data) {
    auto& target = *static_cast<BridgeTarget*>(data);
    if (!from_page(target, webkit_uri_scheme_request_get_web_view(request)))
        return finish_with_text(request, 403, "invalid request: not the program's page");
    const char* asked = webkit_uri_scheme_request_get_path(request);
    std::string_view path = asked != nullptr ? asked : "";
    if (!path.starts_with(upload_path) || !is_upload_key(path.substr(upload_path.size())))
        return finish_with_text(request, 404, "invalid request");
    if (!is_string_body(request)) return finish_with_text(request, 415, "invalid request: not a text");
    auto text = read_body(request);
    if (!text) return finish_with_text(request, 400, text.error());
    hold(target.uploads, std::string(path.substr(upload_path.size())), std::move(*text));
    finish_with_text(request, 200, "");
}

void install_bridge(WebKitUserContentManager* manager, BridgeTarget& target) {
    WebKitUserScript* script = webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "velquor", nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::velquor", G_CALLBACK(on_message), &target);
}

} // namespace velquor
