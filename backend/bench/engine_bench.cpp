// engine.tsv of a document with every shortcut kind, automation flows and
// context menus, at two sizes: the build must grow linearly with the document.
#include <benchmark/benchmark.h>

#include "automation/flow.h"
#include "automation/flow_signature.h"
#include "engine/engine_tsv.h"
#include "util/json_text.h"
#include "engine_tsv_measure.h"

namespace {

using velquor::Json;

// Builds one macro shortcut with eight steps, two rounds of click, text, keys and wait. Both
// states hold the same steps, but only the first has a name, so the builder meets a named and an
// unnamed state in one flow.
Json flow_entry(int i, bool enabled) {
    Json steps = Json::array();
    for (int j = 0; j < 8; ++j) {
        switch (j % 4) {
        // Reached for j = 0 and j = 4, which gives the positions (0, 0) and (40, -4), so a
        // negative coordinate is covered too.
        case 0: steps.push_back({{"t", "click"}, {"pos", {{"anchor", "ol"}, {"x", 10 * j}, {"y", -j}, {"dpi", 120}}}, {"afterMs", 100}}); break;
        // Line feed, tab, quotes and backslash sit in one text on purpose: they need escaping in
        // JSON, and tab and line feed are also the separators of a TSV file.
        case 1: steps.push_back({{"t", "text"}, {"text", "Zeile " + std::to_string(i) + "\n\tmit \"Zitat\" \\"}}); break;
        case 2: steps.push_back({{"t", "keys"}, {"keys", "^s"}}); break;
        default: steps.push_back({{"t", "wait"}, {"ms", 250}}); break;
        }
    }
    return {{"id", "flow-" + std::to_string(i)}, {"keys", "^!F" + std::to_string(i)}, {"action", "macro"},
            {"module", "auto"}, {"name", "Ablauf " + std::to_string(i)}, {"enabled", enabled},
            {"target", {{"exe", "app" + std::to_string(i % 7) + ".exe"}, {"titleMode", "contains"}, {"title", "Dok"}}},
            {"states", Json::array({{{"name", "Eins"}, {"steps", steps}}, {{"steps", steps}}})}};
}

// The remainder of i by 8 picks the kind, so any run of eight numbers covers them all; i = 13
// gives a wswitch, like i = 5. menu_document relies on these remainders for its launch approvals
// and menu references, so reordering the cases means changing it as well.
Json shortcut(int i) {
    std::string keys = "^!" + std::to_string(i);
    std::string id = "hk-" + std::to_string(i);
    switch (i % 8) {
    case 0: return {{"id", id}, {"keys", keys}, {"action", "add"}};
    case 1: return {{"id", id}, {"keys", keys}, {"action", "gtranslate"}, {"params", {{"from", "de"}, {"to", "en"}}}, {"w", 1200}};
    case 2: return {{"id", id}, {"keys", keys}, {"action", "websearch"}, {"params", {{"url", "https://example.org/?q={text}"}}}};
    case 3: return {{"id", id}, {"keys", keys}, {"action", "wtop"}, {"frameColor", "#112233"}, {"exclude", Json::array({{{"exe", "a.exe"}}})}};
    case 4: return {{"id", id}, {"keys", keys}, {"action", "wext"}};
    case 5:
        return {{"id", id}, {"keys", keys}, {"action", "wswitch"},
                {"target", {{"exe", "term.exe"}, {"useExe", true}, {"titleMode", "starts"}, {"title", "T"}}},
                {"launch", {{"on", true}, {"path", "C:\\term.exe"}, {"args", ""}}}, {"exclude", Json::array({{{"cls", "Popup"}}})}};
    case 6: return {{"id", id}, {"keys", keys}, {"action", "rename"}, {"fn", "version"}, {"format", "_v{n}"}};
    default: return {{"id", id}, {"keys", keys}, {"action", "claude"}, {"window", true}};
    }
}

// scale 1: 2,000 shortcuts, 200 flows (a quarter reachable only from menus),
// 50 menus of ten entries each, 500 snippets and 50 date strings.
Json menu_document(int scale) {
    Json document = {{"schemaVersion", 1}, {"settings", {{"pcId", "pc-1"}, {"ctxTrigger", "^+RButton"}}}};
    Json& settings = document["settings"];
    Json hotkeys = Json::array();
    Json approvals = Json::object();
    Json launches = Json::object();
    for (int i = 0; i < 2000 * scale; ++i) {
        hotkeys.push_back(shortcut(i));
        // Remainder 5 is the wswitch case of shortcut. The value repeats that entry's launch path,
        // its empty arguments and its target exe, joined by line feeds, and has to follow any
        // change made there. Scale 1 gives 250 of these.
        if (i % 8 == 5) launches["hk-" + std::to_string(i)] = "C:\\term.exe\n\nterm.exe";
    }
    for (int i = 0; i < 200 * scale; ++i) {
        // Flows 0, 4, 8 and so on are disabled, 50 of 200 at scale 1; the menus below refer to
        // exactly these as their first flow.
        Json entry = flow_entry(i, i % 4 != 0);
        // The signature is taken from the finished entry, before the move below empties it. The
        // result of read_automation_flow is dereferenced directly, so flow_entry must keep
        // producing entries that it accepts.
        approvals[entry["id"].get<std::string>()] = velquor::sig_of(*velquor::read_automation_flow(entry));
        hotkeys.push_back(std::move(entry));
    }
    Json snippets = Json::array();
    for (int i = 0; i < 500 * scale; ++i)
        snippets.push_back({{"id", "s-" + std::to_string(i)}, {"trigger", "t" + std::to_string(i)}, {"text", "Text " + std::to_string(i)}});
    Json dates = Json::array();
    for (int i = 0; i < 50 * scale; ++i)
        dates.push_back({{"id", "d-" + std::to_string(i)}, {"trigger", "dd" + std::to_string(i)}, {"format", "dd.MM.yyyy"}});
    Json menus = Json::array();
    for (int m = 0; m < 50 * scale; ++m) {
        Json items = Json::array({{{"kind", "text"}, {"label", "Adresse"}, {"text", "Straße 1\nOrt"}}, {{"kind", "sep"}}});
        // The last menu at scale 1 refers to s-490 of 500 snippets; both counts grow with scale,
        // so the reference stays in range.
        items.push_back({{"kind", "ref"}, {"src", "snippet"}, {"ref", "s-" + std::to_string(m * 10)}, {"label", "S"}});
        items.push_back({{"kind", "ref"}, {"src", "date"}, {"ref", "d-" + std::to_string(m)}, {"label", "D"}});
        // Since 40 is a multiple of 8, k = 0, 1, 2 picks an add, a gtranslate and a websearch
        // shortcut in each menu. Menu 49 ends at hk-1962, below the 2,000 of scale 1.
        for (int k = 0; k < 3; ++k)
            items.push_back({{"kind", "ref"}, {"src", "hotkey"}, {"ref", "hk-" + std::to_string(m * 40 + k)}, {"label", "H"}, {"needsText", true}});
        // k = 0 hits a disabled flow, k = 1 and 2 enabled ones: menu 3 refers to flow-12, flow-13
        // and flow-14. Over all menus each disabled flow is named once.
        for (int k = 0; k < 3; ++k)
            items.push_back({{"kind", "ref"}, {"src", "hotkey"}, {"ref", "flow-" + std::to_string((m * 4 + k) % (200 * scale))}, {"label", "F"}});
        menus.push_back({{"id", "menu-" + std::to_string(m)}, {"name", "Menü"}, {"rules", Json::array({{{"exe", "x.exe"}}})}, {"items", items}});
    }
    // The writes through settings end before document gets its next member, so the reference need
    // not outlive an insertion into the object that holds it.
    settings["autoOk"] = approvals;
    settings["launchOk"] = launches;
    settings["ctxMenus"] = menus;
    settings["winExclude"] = Json::array({{{"exe", "game.exe"}}});
    document["hotkeys"] = hotkeys;
    document["snippets"] = snippets;
    document["dateStrings"] = dates;
    return document;
}

// The document is built before the timed loop inside measure_engine_tsv and dumped once after it,
// so neither adds to the measured time.
void BM_BuildEngineTsvWithMenus(benchmark::State& state) {
    const Json document = menu_document(static_cast<int>(state.range(0)));
    measure_engine_tsv(state, document);
    state.counters["json_bytes"] = static_cast<double>(document.dump().size());
}
// The argument is the scale: 2,000, 4,000 and 8,000 shortcuts with 200, 400 and 800 flows. With
// linear growth the time roughly doubles from one size to the next.
BENCHMARK(BM_BuildEngineTsvWithMenus)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
