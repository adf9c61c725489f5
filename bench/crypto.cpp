// Digests and ciphers of net/ beside the TLS library's own speed on the same
// algorithm and size (`openssl speed -evp`, run once per pair in this run):
// the counter "openssl_Bps" is the command line's throughput and "ratio"
// ours divided by it (1 means as fast). RC5 is ours alone: the library here
// has none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "net/aesmode.h"
#include "net/cryptoevp.h"
#include "net/msgdigest.h"
#include "net/randomkey.h"
#include "tests/support/test_pki.h"

namespace {

// Bytes per second of `openssl speed -evp name` on blocks of `bytes`; 0 when
// it cannot tell.
double OpensslSpeed(const std::string& name, bool legacy, int bytes) {
  static std::map<std::pair<std::string, int>, double> measured;
  const auto key = std::make_pair(name, bytes);
  if (const auto it = measured.find(key); it != measured.end()) return it->second;
  std::vector<std::string> args = {"speed", "-evp", name, "-bytes", std::to_string(bytes), "-seconds", "1", "-mr"};
  if (legacy) args.insert(args.begin() + 1, {"-provider", "legacy", "-provider", "default"});
  const auto result = testsupport::Openssl(args);
  double speed = 0;
  const size_t line = result.out.find("+F:");
  if (line != std::string::npos) speed = std::atof(result.out.c_str() + result.out.rfind(':', result.out.find('\n', line)) + 1);
  return measured[key] = speed;
}

void Report(benchmark::State& state, const char* peer, bool legacy, int bytes) {
  const double total = static_cast<double>(state.iterations()) * bytes;
  state.SetBytesProcessed(static_cast<int64_t>(total));
  if (!peer) return;
  const double theirs = OpensslSpeed(peer, legacy, bytes);
  if (theirs <= 0) return;
  state.counters["openssl_Bps"] = theirs;
  // Seconds the library would need for our bytes, as a rate: ours / theirs.
  state.counters["ratio"] = benchmark::Counter(total / theirs, benchmark::Counter::kIsRate);
}

tString Data(int bytes) {
  std::string text(static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) text[static_cast<size_t>(i)] = static_cast<char>(i * 131 + 7);
  return tString(text.data(), 0, text.size());
}

void BM_Digest(benchmark::State& state, int number, const char* peer) {
  const int bytes = static_cast<int>(state.range(0));
  const tString data = Data(bytes);
  for (auto _ : state) benchmark::DoNotOptimize(Halvor::MessageDigest::GetMessageDigest(data, number, 1));
  Report(state, peer, false, bytes);
}

// One Encrypt call per block of `bytes`, as the repository and the AES
// built-ins make them.
void BM_Cipher(benchmark::State& state, int index, const char* peer, bool legacy) {
  const int bytes = static_cast<int>(state.range(0));
  const tString data = Data(bytes);
  tRandomKey keys(8192);
  tCryptoEVP cipher(&keys);
  tAutoChar out(__FILE__, __LINE__);
  int outLength = 0;
  for (auto _ : state) cipher.Encrypt(index, bytes, index / 2, data.Str(), bytes, out, outLength);
  Report(state, peer, legacy, bytes);
}

void BM_Aes256Cbc(benchmark::State& state) {
  const int bytes = static_cast<int>(state.range(0));
  const tString data = Data(bytes);
  tAESModeCBC mode(Halvor::Security::AES_256_CBC);
  mode.keyGen();
  tCryptoAES aes(&mode);
  tAutoChar out(__FILE__, __LINE__);
  int outLength = 0;
  for (auto _ : state) aes.Encrypt(Halvor::Security::AES_256_CBC, 1, 1, data.Str(), bytes, out, outLength);
  Report(state, "aes-256-cbc", false, bytes);
}

#define SIZES Arg(16 << 10)->Arg(1 << 20)->Repetitions(3)->DisplayAggregatesOnly(true)

BENCHMARK_CAPTURE(BM_Digest, sha256, 5, "sha256")->SIZES;
BENCHMARK_CAPTURE(BM_Digest, sha512, 7, "sha512")->SIZES;
BENCHMARK(BM_Aes256Cbc)->SIZES;
BENCHMARK_CAPTURE(BM_Cipher, des_ede_cbc, 4, "des-ede-cbc", true)->SIZES;
BENCHMARK_CAPTURE(BM_Cipher, bf_cbc, 15, "bf-cbc", true)->SIZES;
BENCHMARK_CAPTURE(BM_Cipher, rc5_cbc, 23, nullptr, false)->SIZES;

}  // namespace
