/*
 * Turns an automation flow into tab-separated lines and decides whether a flow may be exported.
 * flows_to_tsv reads the entry, has flow_approved compare the stored signature, and only then
 * calls flow_lines. flow_lines itself asks for no approval, so a caller that needs one must check
 * before using its text. State and step numbers in the lines count from 1, while the vectors count
 * from 0.
 */
#include "engine/flow_lines.h"

#include "automation/flow_signature.h"
#include "engine/tsv_format.h"
#include "util/doc_read.h"

namespace velquor {
namespace {

std::string number(std::int64_t n) { return std::to_string(n); }

void append_pos(std::vector<std::string>& fields, const std::optional<ScreenPos>& pos) {
    if (!pos) {
        // A missing position still fills four fields, so whatever follows keeps its column, such
        // as the second point of a drag.
        fields.insert(fields.end(), {"-", "0", "0", "0"});
        return;
    }
    fields.insert(fields.end(), {pos->anchor, number(pos->x), number(pos->y), number(pos->dpi)});
}

// Visitor for a step's action: each overload appends a word for the kind and then its values to
// the caller's vector, which it holds by reference. Free text such as keys or paths is escaped
// here because append_fields joins the fields as they are.
struct BodyWriter {
    std::vector<std::string>& fields;
    void operator()(const ClickStep& s) {
        fields.insert(fields.end(), {"click", s.btn, tsv_flag(s.dbl)});
        append_pos(fields, s.pos);
    }
    void operator()(const KeysStep& s) { fields.insert(fields.end(), {"keys", tsv_escape(s.keys)}); }
    void operator()(const WaitStep& s) { fields.insert(fields.end(), {"wait", number(s.ms)}); }
    void operator()(const TextStep& s) { fields.insert(fields.end(), {"text", tsv_escape(s.text)}); }
    void operator()(const WheelStep& s) {
        fields.insert(fields.end(), {"wheel", s.dir, number(s.n)});
        append_pos(fields, s.pos);
    }
    void operator()(const DragStep& s) {
        fields.insert(fields.end(), {"drag", s.btn});
        append_pos(fields, s.from);
        append_pos(fields, s.to);
    }
    void operator()(const LaunchStep& s) {
        fields.insert(fields.end(), {"launch", tsv_escape(s.path), tsv_escape(s.args), tsv_escape(s.exe),
                                     tsv_escape(s.title), s.title_mode});
    }
};

// Takes a vector since the number of fields varies with the kind of step, while append_line wants
// a fixed initializer list.
void append_fields(std::string& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '\t';
        out += fields[i];
    }
    out += '\n';
}

} // namespace

std::string flow_lines(const AutomationFlow& flow) {
    std::string out;
    append_line(out, {"@auto", flow.id, tsv_escape(flow.keys), tsv_escape(flow.name), tsv_escape(flow.exe),
                      tsv_escape(flow.cls), flow.title_mode, tsv_escape(flow.title), tsv_flag(flow.mouse_back),
                      number(flow.pause), tsv_flag(flow.notify), number(static_cast<std::int64_t>(flow.states.size()))});
    for (size_t k = 0; k < flow.states.size(); ++k) {
        std::string state_number = number(static_cast<std::int64_t>(k + 1));
        append_line(out, {"@autostate", flow.id, state_number, tsv_escape(flow.states[k].name)});
        const auto& steps = flow.states[k].steps;
        for (size_t j = 0; j < steps.size(); ++j) {
            std::vector<std::string> fields = {"@autostep", flow.id, state_number,
                                               number(static_cast<std::int64_t>(j + 1))};
            std::visit(BodyWriter{fields}, steps[j].action);
            // -1 marks a step that sets no after_ms and keeps it apart from an explicit 0. A first
            // step in state 2 that waits 500 ms without after_ms ends in the fields 2, 1, wait,
            // 500, -1.
            fields.push_back(steps[j].after_ms ? number(*steps[j].after_ms) : "-1");
            append_fields(out, fields);
        }
    }
    return out;
}

bool flow_approved(const AutomationFlow& flow, const Json& approvals) {
    const Json& stored = doc::member(approvals, flow.id);
    // The type check must come first, because get_ref throws on a value that is not a string. A
    // flow whose signature no longer equals the stored one counts as not approved.
    return stored.is_string() && stored.get_ref<const std::string&>() == sig_of(flow);
}

std::string flows_to_tsv(const Json& entry, const Json& approvals) {
    auto flow = read_automation_flow(entry);
    if (!flow || !flow_approved(*flow, approvals)) return std::string();
    return flow_lines(*flow);
}

} // namespace velquor
