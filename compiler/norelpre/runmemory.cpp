#include "compiler/norelpre/runmemory.h"

#include <cstring>
#include <initializer_list>

#include "lib_base/assertexp.h"
#include "lib_base/vekmem.h"

namespace precomp {

namespace {

// Memory type and source of the engine's run allocations.
constexpr int kMemType = 1;
constexpr char kRunFile[] = "runmemory";

void* Heap(size_t bytes) {
  void* block = _vekmalloc(bytes, kMemType, kRunFile, __LINE__);
  if (!block) DoAssertAllocFailure(kRunFile, __LINE__, bytes);
  return block;
}

}  // namespace

thread_local constinit tRunMemory* tlsRunMemory = nullptr;

// ---- blocks ----------------------------------------------------------------------

void* tBlockPool::HeapBlock(size_t size) {
  auto* block = static_cast<tBlockPool**>(Heap(size + sizeof(void*)));
  *block = nullptr;
  return block + 1;
}

void tBlockPool::FreeHeapBlock(void* block) { _vekfree(block, kMemType, kRunFile, __LINE__); }

void* tBlockPool::Carve(size_t bytes) {
  if (static_cast<size_t>(limit_ - cursor_) < bytes) {
    tChunk* chunk = spare_;
    if (chunk) {
      spare_ = chunk->next;
    } else {
      chunk = static_cast<tChunk*>(Heap(chunkSize_));
      chunk->size = chunkSize_;
      if (chunkSize_ < kLargestChunk) chunkSize_ *= 2;
    }
    chunk->next = chunks_;
    chunks_ = chunk;
    // The chunk's header takes the first step, so blocks stay 16-byte aligned.
    cursor_ = reinterpret_cast<char*>(chunk) + kStep;
    limit_ = reinterpret_cast<char*>(chunk) + chunk->size;
  }
  void* block = cursor_;
  cursor_ += bytes;
  return block;
}

void tBlockPool::FreeChunks() {
  for (tChunk** list : {&chunks_, &spare_}) {
    while (*list) {
      tChunk* next = (*list)->next;
      _vekfree(*list, kMemType, kRunFile, __LINE__);
      *list = next;
    }
  }
  for (tFree*& f : free_) f = nullptr;
  cursor_ = limit_ = nullptr;
}

void tBlockPool::Trim() {
  if (live_ == 0) FreeChunks();
}

void tBlockPool::Rewind() {
  if (live_ != 0) return;
  // The chunks carved from (newest first) go in front of those not reached
  // again, oldest first.
  while (chunks_) {
    tChunk* next = chunks_->next;
    chunks_->next = spare_;
    spare_ = chunks_;
    chunks_ = next;
  }
  for (tFree*& f : free_) f = nullptr;
  cursor_ = limit_ = nullptr;
}

void tBlockPool::Orphan() {
  orphaned_ = true;
  if (live_ == 0) delete this;
}

tBlockPool::~tBlockPool() { FreeChunks(); }

// ---- texts -----------------------------------------------------------------------

namespace {

// Eight bytes at a time: token texts are short and looked up by the million.
unsigned TextHash(const char* text, int n) {
  unsigned long long h = 0x9E3779B97F4A7C15ULL ^ static_cast<unsigned long long>(n);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long word;
    memcpy(&word, text + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  if (i < n) {
    unsigned long long word = 0;
    memcpy(&word, text + i, static_cast<size_t>(n - i));
    h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  h *= 0xC4CEB9FE1A85EC53ULL;
  return static_cast<unsigned>(h >> 32);
}

}  // namespace

tTextTable::~tTextTable() { Clear(); }

void tTextTable::Clear() {
  for (unsigned i = 0; slots_ && i <= mask_; ++i) delete slots_[i].text;
  delete[] slots_;
  slots_ = nullptr;
  mask_ = filled_ = 0;
  ++generation_;
}

void tTextTable::Grow() {
  const unsigned size = slots_ ? 2 * (mask_ + 1) : 1024;
  tSlot* old = slots_;
  const unsigned oldSize = slots_ ? mask_ + 1 : 0;
  slots_ = new tSlot[size]();
  mask_ = size - 1;
  for (unsigned i = 0; i < oldSize; ++i) {
    if (!old[i].text) continue;
    unsigned at = old[i].hash & mask_;
    while (slots_[at].text) at = (at + 1) & mask_;
    slots_[at] = old[i];
  }
  delete[] old;
}

const tString& tTextTable::Get(const char* text, int n) {
  if (2 * (filled_ + 1) > mask_ + 1) Grow();
  const unsigned hash = TextHash(text, n);
  unsigned at = hash & mask_;
  for (; slots_[at].text; at = (at + 1) & mask_) {
    const tSlot& slot = slots_[at];
    if (slot.hash == hash && slot.length == n && memcmp(slot.bytes, text, static_cast<size_t>(n)) == 0)
      return *slot.text;
  }
  auto* filed = new tString(text, 0, static_cast<unsigned long>(n));
  slots_[at] = tSlot{hash, n, filed->Str(), filed};
  ++filled_;
  return *filed;
}

// ---- runs --------------------------------------------------------------------------

tRunMemory::tRunMemory() : pool(new tBlockPool) {}

tRunMemory::~tRunMemory() {
  texts.Clear();
  pool->Orphan();
}

void tRunMemory::EndRun() {
  texts.Clear();
  pool->Rewind();
}

tRunScope::tRunScope(tRunMemory* memory) : previous_(tlsRunMemory) { tlsRunMemory = memory; }

tRunScope::~tRunScope() { tlsRunMemory = previous_; }

tString RunText(const char* text, int n) {
  if (n <= 0) return tString();
  tRunMemory* run = tlsRunMemory;
  if (!run) return tString(text, 0, static_cast<unsigned long>(n));
  return run->texts.Get(text, n);
}

void SetRunText(tString& target, const char* text, int n) {
  tRunMemory* run = tlsRunMemory;
  if (n <= 0)
    target = "";
  else if (!run)
    target = tString(text, 0, static_cast<unsigned long>(n));
  else
    target = run->texts.Get(text, n);
}

}  // namespace precomp
