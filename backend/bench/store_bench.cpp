// engine.tsv and save_data on a large document, next to writing and fsyncing
// the same bytes alone.
#include <benchmark/benchmark.h>

#include "commands/data_files.h"
#include "engine/engine_tsv.h"
#include "engine_tsv_measure.h"
#include "large_document.h"
#include "store/atomic_write.h"
#include "util/json_text.h"

namespace {

using velquor::Json;

void BM_BuildEngineTsv(benchmark::State& state) {
    const Json& document = document_10k();
    measure_engine_tsv(state, document);
}
BENCHMARK(BM_BuildEngineTsv)->Unit(benchmark::kMillisecond);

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
