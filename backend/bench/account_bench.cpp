// The password proof: memory-hard by design, computed once per sign-in,
// set-password and delete request on the blocking pool.
#include <benchmark/benchmark.h>

#include "account/auth_proof.h"

namespace {

void BM_DeriveAuthProof(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(velquor::derive_auth_proof(" Anna@Example.org", "geheim123"));
}
BENCHMARK(BM_DeriveAuthProof)->Unit(benchmark::kMillisecond);

void BM_NormaliseEmail(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(velquor::normalise_email("  ÖZİL.Straße@ΟΔΟΣ.Example.GR "));
}
BENCHMARK(BM_NormaliseEmail);

} // namespace
