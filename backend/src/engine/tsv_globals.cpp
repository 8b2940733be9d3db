/*
 * Writes the header and the settings-wide lines at the top of engine.tsv. Values are narrowed on
 * the way: words to a fixed list with a fallback, the minutes to a range, and raw text only if it
 * holds no line break. The lines are written whatever the settings contain, except @crypto, which
 * is left out as a whole when one of its values is unusable.
 */
#include "engine/tsv_globals.h"

#include <charconv>

#include "engine/tsv_format.h"
#include "util/doc_read.h"

namespace velquor {
namespace {

// The literal is split before `che` because a hex escape takes in every hex digit after it, so the
// `c` would become part of \xA4.
constexpr std::string_view header =
    "# Velquor engine.tsv v1 \xE2\x80\x93 wird von der Oberfl\xC3\xA4" "che erzeugt, nicht von Hand \xC3\xA4ndern";

std::string_view one_of(std::string_view value, std::initializer_list<std::string_view> known,
                        std::string_view fallback) {
    for (std::string_view word : known)
        if (value == word) return word;
    return fallback;
}

// Shortest decimal that reads back as the same value, never in exponent form.
std::string shortest_decimal(double value) {
    // Fixed notation gets long for extreme values: 5e-324 takes 326 characters, which still fit.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

void append_crypto(std::string& out, const Json& settings) {
    const Json& crypto = doc::member(settings, "crypto");
    auto iter = whole_number(doc::member(crypto, "iter"));
    if (!iter || *iter < 1) return;
    std::string_view salt = doc::text(crypto, "salt");
    const Json& wrap = doc::member(crypto, "wrapPw");
    std::string_view nonce = doc::text(wrap, "n");
    std::string_view cipher = doc::text(wrap, "c");
    if (salt.empty() || nonce.empty() || cipher.empty()) return;
    // One bad value drops the whole line, so a partial set is never written.
    if (breaks_tsv_line(salt) || breaks_tsv_line(nonce) || breaks_tsv_line(cipher)) return;
    // The temporary from to_string lives until the call ends, long enough for the view its
    // TsvField holds.
    append_line(out, {"@crypto", std::to_string(*iter), salt, nonce, cipher});
}

void append_seclock(std::string& out, const Json& settings) {
    const Json& security = doc::member(settings, "security");
    std::string_view mode = one_of(doc::text(security, "mode"), {"always", "session"}, "remember");
    const Json& minutes = doc::member(security, "minutes");
    double value = minutes.is_number() ? minutes.get<double>() : 0.0;
    // The test is negated so that NaN fails it too. Values outside the range become 0 and not the
    // nearest bound: 1440 stays, 1441 and -5 give 0, and 0.5 is kept as a fraction.
    if (!(value > 0 && value <= 1440)) value = 0;
    append_line(out, {"@seclock", mode, shortest_decimal(value)});
}

} // namespace

void append_global_lines(std::string& out, const Json& document) {
    out += header;
    out += '\n';
    const Json& settings = doc::member(document, "settings");
    append_line(out, {"@theme", one_of(doc::text(settings, "theme"), {"dark", "light"}, "system")});
    append_crypto(out, settings);
    append_seclock(out, settings);
    append_line(out, {"@browser", one_of(doc::text(settings, "browser"),
                                         {"edge", "brave", "opera", "chrome", "default", "firefox"}, "auto")});
    append_line(out, {"@insert", doc::text(settings, "insertMode") == "type" ? "type" : "paste"});
    const Json& recorder = doc::member(settings, "recorder");
    auto key = [&](std::string_view name) {
        std::string_view keys = doc::text(recorder, name);
        // Keys with a line break become an empty field, so the line keeps its three columns.
        return breaks_tsv_line(keys) ? std::string_view() : keys;
    };
    append_line(out, {"@reckeys", key("startKeys"), key("pauseKeys"), key("stopKeys")});
}

} // namespace velquor
