#pragma once
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine_tsv.h"
#include "util/json_text.h"

// Builds engine.tsv from `document` once per iteration and reports its size.
inline void measure_engine_tsv(benchmark::State& state, const velquor::Json& document) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::string tsv = velquor::build_engine_tsv(document);
        bytes = tsv.size();
        benchmark::DoNotOptimize(tsv);
    }
    state.counters["tsv_bytes"] = static_cast<double>(bytes);
}
