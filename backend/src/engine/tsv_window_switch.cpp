/*
 * Builds the @win line of a window switch shortcut and decides whether its program launch counts
 * as approved. The approval rests on a signature of the launch settings, which is compared with
 * the text stored under the shortcut's id.
 */
#include "engine/tsv_window_switch.h"

#include "engine/tsv_format.h"
#include "util/doc_read.h"
#include "util/utf8.h"

namespace velquor {
namespace {

bool launch_approved(const Json& hotkey, const Json& approvals) {
    const Json& launch = doc::member(hotkey, "launch");
    if (!doc::is_true(launch, "on")) return false;
    // Since the whole signature is compared, a later change to the path, the arguments or a used
    // exe voids the approval. A stored value that is no string counts as none.
    const Json& stored = doc::member(approvals, doc::text(hotkey, "id"));
    return stored.is_string() && stored.get_ref<const std::string&>() == launch_signature(hotkey);
}

} // namespace

std::string launch_signature(const Json& hotkey) {
    const Json& target = doc::member(hotkey, "target");
    const Json& launch = doc::member(hotkey, "launch");
    std::string signature(doc::text(launch, "path"));
    signature += '\n';
    signature += doc::text(launch, "args");
    // This line feed is written even when no exe follows: path "a.exe" with arguments "-x" gives
    // "a.exe\n-x\n".
    signature += '\n';
    if (doc::is_true(target, "useExe")) signature += doc::text(target, "exe");
    return signature;
}

void append_window_switch_line(std::string& out, const Json& hotkey, std::string_view keys, const Json& approvals) {
    const Json& target = doc::member(hotkey, "target");
    const Json& launch = doc::member(hotkey, "launch");
    std::string_view when_active = doc::text(hotkey, "whenActive");
    std::string_view prefer = doc::text(hotkey, "prefer");
    std::string_view keys2 = doc::text(hotkey, "keys2");
    // The fields are positional, so an unused exe or class is written as an empty field, not left
    // out. Unknown choices fall back to "next", "window" and "next", and a keys2 with white space
    // is emptied.
    append_line(out, {"@win", tsv_escape(keys),
                      doc::is_true(target, "useExe") ? tsv_escape(doc::text(target, "exe")) : std::string(),
                      doc::is_true(target, "useCls") ? tsv_escape(doc::text(target, "cls")) : std::string(),
                      tsv_escape(title_match_mode(doc::text(target, "titleMode"))),
                      tsv_escape(doc::text(target, "title")), tsv_flag(launch_approved(hotkey, approvals)),
                      tsv_escape(doc::text(launch, "path")), tsv_escape(doc::text(launch, "args")),
                      when_active == "none" || when_active == "back" ? when_active : "next",
                      prefer == "auto" || prefer == "tab" ? prefer : "window",
                      has_white_space(keys2) ? std::string() : tsv_escape(keys2),
                      doc::text(hotkey, "tabKey") == "pgdn" ? "pgdn" : "next"});
}

} // namespace velquor
