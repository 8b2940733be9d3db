#include "shell/bridge.h"

#include <string>

#include "shell/main_loop.h"
#include "shell/scheme.h"

namespace velquor {
namespace {

// Runs before any script of the page. Answers travel as JSON text in an
// envelope ({"ok":…} or {"err":"…"}) so the page gets the exact error text.
constexpr const char* bridge_script = R"JS((() => {
  if (window.__velquor || !window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.velquor) return;
  const channel = window.webkit.messageHandlers.velquor;
  const listeners = new Map();
  const bridge = {
    invoke(name, args) {
      let message;
      try {
        message = JSON.stringify({ cmd: String(name), args: args === undefined ? {} : args });
      } catch (error) {
        return Promise.reject(String(error && error.message || error));
      }
      return channel.postMessage(message).then((text) => {
        const answer = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
        return answer.ok;
      }, (error) => { throw String(error && error.message || error); });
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

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto& target = *static_cast<BridgeTarget*>(data);
    Responder respond = make_responder(target.loop, reply, jsc_value_get_context(value));
    if (target.view == nullptr || !is_page_uri(webkit_web_view_get_uri(target.view))) {
        respond(std::unexpected(std::string("invalid request: not the program's page")));
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        respond(std::unexpected(std::string("invalid request: not a string")));
        return TRUE;
    }
    g_autofree char* text = jsc_value_to_string(value);
    auto request = parse_json_text(text);
    if (!request || !request->is_object() || !(*request)["cmd"].is_string()) {
        respond(std::unexpected(std::string("invalid request")));
        return TRUE;
    }
    std::string name = (*request)["cmd"].get<std::string>();
    Json args = request->contains("args") ? std::move((*request)["args"]) : Json::object();
    if (!command_handler(target.runtime, Call{name, std::move(args), target.context, respond}))
        respond(std::unexpected(command_not_found_text(name)));
    return TRUE;
}

} // namespace

void install_bridge(WebKitUserContentManager* manager, BridgeTarget& target) {
    WebKitUserScript* script = webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "velquor", nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::velquor", G_CALLBACK(on_message), &target);
}

} // namespace velquor
