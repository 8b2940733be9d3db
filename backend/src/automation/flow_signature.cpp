/*
 * Writes a flow as compact JSON by appending to one string, in a fixed order and without spaces.
 * sig_of puts down keys, target, mouse return and pause, then each state as a list of pairs of
 * action and after_ms. ActionWriter is visited with the step's variant and relies on the put_
 * helpers for texts, numbers and positions. Order, 0 and 1 flags and nulls are all part of the
 * text, so a change to any of them changes the signature of flows that stayed the same.
 */
#include "automation/flow_signature.h"

namespace velquor {
namespace {

// Strings as the page's JSON serialiser writes them: only quote, backslash
// and characters below U+0020 are escaped; everything else stays raw UTF-8.
void put_text(std::string& out, std::string_view text) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // Unsigned, because a plain char may be signed: the bytes of "ä" would then be negative
        // and pass the test below 0x20.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex_digits[byte >> 4];
                out += hex_digits[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void put_number(std::string& out, std::int64_t n) { out += std::to_string(n); }

// No position becomes null, a given one a list such as ["ol",10,20,96].
void put_pos(std::string& out, const std::optional<ScreenPos>& pos) {
    if (!pos) {
        out += "null";
        return;
    }
    out += '[';
    put_text(out, pos->anchor);
    out += ',';
    put_number(out, pos->x);
    out += ',';
    put_number(out, pos->y);
    out += ',';
    put_number(out, pos->dpi);
    out += ']';
}

struct ActionWriter {
    std::string& out;
    void operator()(const ClickStep& s) {
        out += "[\"click\",";
        put_text(out, s.btn);
        out += s.dbl ? ",1," : ",0,";
        put_pos(out, s.pos);
        out += ']';
    }
    void operator()(const KeysStep& s) {
        out += "[\"keys\",";
        put_text(out, s.keys);
        out += ']';
    }
    void operator()(const WaitStep& s) {
        out += "[\"wait\",";
        put_number(out, s.ms);
        out += ']';
    }
    void operator()(const TextStep& s) {
        out += "[\"text\",";
        put_text(out, s.text);
        out += ']';
    }
    void operator()(const WheelStep& s) {
        out += "[\"wheel\",";
        put_text(out, s.dir);
        out += ',';
        put_number(out, s.n);
        out += ',';
        put_pos(out, s.pos);
        out += ']';
    }
    void operator()(const DragStep& s) {
        out += "[\"drag\",";
        put_text(out, s.btn);
        out += ',';
        put_pos(out, s.from);
        out += ',';
        put_pos(out, s.to);
        out += ']';
    }
    void operator()(const LaunchStep& s) {
        out += "[\"launch\"";
        // Here title comes before title_mode; the target in sig_of has them the other way round.
        for (const std::string* field : {&s.path, &s.args, &s.exe, &s.title, &s.title_mode}) {
            out += ',';
            put_text(out, *field);
        }
        out += ']';
    }
};

} // namespace

// For example, keys "F9", any window, mouse return on, pause 500 and one state with a wait of 100
// give ["F9",[0,"","","any",""],1,500,[[[["wait",100],null]]]].
std::string sig_of(const AutomationFlow& flow) {
    std::string out = "[";
    put_text(out, flow.keys);
    if (flow.any) {
        // Fixed text: whatever exe, cls or title a flow for any window may hold does not reach the
        // signature.
        out += R"(,[0,"","","any",""],)";
    } else {
        out += ",[1,";
        put_text(out, flow.exe);
        out += ',';
        put_text(out, flow.cls);
        out += ',';
        put_text(out, flow.title_mode);
        out += ',';
        put_text(out, flow.title);
        out += "],";
    }
    out += flow.mouse_back ? "1," : "0,";
    put_number(out, flow.pause);
    out += ",[";
    for (size_t k = 0; k < flow.states.size(); ++k) {
        if (k) out += ',';
        out += '[';
        const auto& steps = flow.states[k].steps;
        for (size_t j = 0; j < steps.size(); ++j) {
            if (j) out += ',';
            out += '[';
            std::visit(ActionWriter{out}, steps[j].action);
            out += ',';
            // A step without its own delay stays distinct from one whose delay equals the pause:
            // null and 500 differ even when the pause is 500.
            if (steps[j].after_ms) put_number(out, *steps[j].after_ms);
            else out += "null";
            out += ']';
        }
        out += ']';
    }
    out += "]]";
    return out;
}

} // namespace velquor
