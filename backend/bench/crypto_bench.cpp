// Key derivation as the encryption commands run it (PBKDF2-HMAC-SHA256 with
// 1,000,000 iterations) and scrypt (N 32768, r 8, p 1) on libgcrypt, next to
// OpenSSL's through Node in the same run. The Node figures time only the
// derivation, measured inside Node.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gcrypt.h>

#include "crypto/key_derivation.h"
#include "platform/process.h"
#include "util/aes_gcm.h"
#include "util/gcrypt.h"

namespace {

const std::string password = "correct horse battery";

void BM_DeriveKey_1M(benchmark::State& state) {
    velquor::Bytes salt = velquor::random_bytes(16);
    auto secret = std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
    for (auto _ : state) benchmark::DoNotOptimize(velquor::derive_key(secret, salt, 1000000));
}
BENCHMARK(BM_DeriveKey_1M)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Scrypt_N32768_r8_p1(benchmark::State& state) {
    velquor::ensure_gcrypt();
    velquor::Bytes salt = velquor::random_bytes(16);
    unsigned char out[32];
    for (auto _ : state) {
        // libgcrypt's scrypt: the subalgorithm is N, the iteration count is p, r is 8.
        if (gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_SCRYPT, 32768, salt.data(), salt.size(), 1,
                            sizeof out, out) != 0)
            state.SkipWithError("scrypt failed");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Scrypt_N32768_r8_p1)->Unit(benchmark::kMillisecond)->Iterations(5);

void node_kdf(benchmark::State& state, const char* kind) {
    auto output = std::filesystem::temp_directory_path() / ("velquor-bench-node-" + std::string(kind));
    for (auto _ : state) {
        auto code = velquor::platform::run_and_wait("node", {VELQUOR_BENCH_DIR "/node_kdf.js", kind, output.string()});
        if (!code || *code != 0) {
            state.SkipWithError("node is not available");
            break;
        }
        std::ifstream in(output);
        double seconds = 0;
        in >> seconds;
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove(output);
}

void BM_OpenSslPbkdf2ViaNode_1M(benchmark::State& state) { node_kdf(state, "pbkdf2"); }
BENCHMARK(BM_OpenSslPbkdf2ViaNode_1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_OpenSslScryptViaNode_N32768_r8_p1(benchmark::State& state) { node_kdf(state, "scrypt"); }
BENCHMARK(BM_OpenSslScryptViaNode_N32768_r8_p1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
