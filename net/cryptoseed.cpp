#include "net/cryptoseed.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The fixed parts of the seed text.
constexpr char kSeedText[] = "Norel engine seed text: mixed in, never counted as en.";
static_assert(sizeof kSeedText - 1 == 54, "the fixed seed text is 54 characters");
constexpr int kSeedNumber = 417;

std::mutex seedLock;
int seedCounter = 0;
int seedRuns = 0;
unsigned char rnd_seed[4096];

// Seed text: the fixed text, the calling thread's handle (low 32 bits, signed
// decimal), the build's date (11 characters) and time (8), the fixed number;
// the rest of the buffer stays zero.
void Seed() {
  memset(rnd_seed, 0, sizeof rnd_seed);
  const pthread_t self = pthread_self();
  uintptr_t handle = 0;
  memcpy(&handle, &self, sizeof self < sizeof handle ? sizeof self : sizeof handle);
  const auto thread = static_cast<int32_t>(static_cast<uint32_t>(handle));
  snprintf(reinterpret_cast<char*>(rnd_seed), sizeof rnd_seed, "%s%d%s%s%d", kSeedText, thread, __DATE__, __TIME__,
           kSeedNumber);
  // A text anyone can rebuild is no entropy: it is mixed in for what it is.
  RAND_add(rnd_seed, sizeof rnd_seed, 0.0);
  OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
  ++seedRuns;
}

}  // namespace

void initSeed() {
  std::lock_guard<std::mutex> lock(seedLock);
  if (seedCounter == 0) Seed();
  ++seedCounter;
}

void cleanSeed() {
  std::lock_guard<std::mutex> lock(seedLock);
  --seedCounter;
}

int SeedUses() {
  std::lock_guard<std::mutex> lock(seedLock);
  return seedCounter;
}

int SeedRuns() {
  std::lock_guard<std::mutex> lock(seedLock);
  return seedRuns;
}
