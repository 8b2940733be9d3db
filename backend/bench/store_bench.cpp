// engine.tsv and save_data on a large document, next to writing and fsyncing
// the same bytes alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "commands/data_files.h"
#include "engine/engine_tsv.h"
#include "engine_tsv_measure.h"
#include "store/atomic_write.h"
#include "util/json_text.h"

namespace {

using velquor::Json;

Json large_document(int snippets, int date_strings) {
    Json document = {{"schemaVersion", 1}, {"settings", {{"pcId", "pc-1"}, {"theme", "dark"}}}};
    Json categories = Json::array();
    for (int i = 0; i < 50; ++i)
        categories.push_back({{"id", "cat-" + std::to_string(i)},
                              {"windows", Json::array({{{"exe", "app" + std::to_string(i) + ".exe"}}})}});
    document["categories"] = categories;
    Json list = Json::array();
    for (int i = 0; i < snippets; ++i) {
        Json snippet = {{"id", "s" + std::to_string(i)},
                        {"trigger", "trg" + std::to_string(i)},
                        {"mode", i % 2 ? "instant" : "confirm"},
                        {"text", "Sehr geehrte Damen und Herren,\n\tZeile " + std::to_string(i) + " mit \\ Backslash"},
                        {"categoryId", "cat-" + std::to_string(i % 50)}};
        if (i % 10 == 0) snippet["winMode"] = "own", snippet["windows"] = Json::array({{{"exe", " own.exe "}}});
        list.push_back(std::move(snippet));
    }
    document["snippets"] = list;
    Json dates = Json::array();
    for (int i = 0; i < date_strings; ++i)
        dates.push_back({{"trigger", "dd" + std::to_string(i)}, {"format", "dd.MM.yyyy"}, {"ask", i % 3 == 0}});
    document["dateStrings"] = dates;
    return document;
}

const Json& document_10k() {
    static const Json document = large_document(10000, 1000);
    return document;
}

void BM_BuildEngineTsv(benchmark::State& state) {
    const Json& document = document_10k();
    measure_engine_tsv(state, document);
}
BENCHMARK(BM_BuildEngineTsv)->Unit(benchmark::kMillisecond);

std::filesystem::path bench_folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "velquor-bench";
        std::filesystem::create_directories(path);
        ::setenv("APPDATA", path.c_str(), 1);
        return path;
    }();
    return folder;
}

void BM_SaveData(benchmark::State& state) {
    bench_folder();
    std::string text = document_10k().dump();
    for (auto _ : state) {
        auto saved = velquor::save_data(text);
        if (!saved) state.SkipWithError(saved.error().c_str());
    }
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMillisecond);

// The floor under BM_SaveData: the same two files written and fsynced, nothing built.
void BM_WriteSameBytesOnly(benchmark::State& state) {
    auto folder = bench_folder();
    std::string json = document_10k().dump();
    std::string tsv = velquor::build_engine_tsv(document_10k());
    for (auto _ : state) {
        (void)velquor::write_atomic(folder / "plain.json", json);
        (void)velquor::write_atomic(folder / "plain.tsv", tsv);
    }
}
BENCHMARK(BM_WriteSameBytesOnly)->Unit(benchmark::kMillisecond);

} // namespace
