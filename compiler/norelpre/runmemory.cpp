#include "compiler/norelpre/runmemory.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/vekmem.h"

namespace precomp {

namespace {

// Memory type and source of the engine's run allocations.
constexpr int kMemType = 1;
constexpr char kRunFile[] = "runmemory";

thread_local tRunMemory* tlsCurrent = nullptr;

// Every block starts with its pool (null: a heap block); the object follows.
// The header keeps the objects' 8-byte alignment.
constexpr size_t kHeader = sizeof(void*);
static_assert(kHeader == 8, "block headers are 8 bytes");

void* HeapBlock(size_t bytes) {
  void* block = _vekmalloc(bytes, kMemType, kRunFile, __LINE__);
  if (!block) DoAssertAllocFailure(kRunFile, __LINE__, bytes);
  return block;
}

}  // namespace

// ---- blocks ----------------------------------------------------------------------

void* tBlockPool::Allocate(size_t size) {
  tRunMemory* run = tlsCurrent;
  if (run && size + kHeader <= kLargest) return run->pool->Take(size);
  auto* block = static_cast<tBlockPool**>(HeapBlock(size + kHeader));
  *block = nullptr;
  return block + 1;
}

void tBlockPool::Release(void* object, size_t size) {
  if (!object) return;
  tBlockPool** block = static_cast<tBlockPool**>(object) - 1;
  if (tBlockPool* pool = *block) {
    pool->Give(block, size);
    return;
  }
  _vekfree(block, kMemType, kRunFile, __LINE__);
}

void* tBlockPool::Take(size_t size) {
  const size_t step = (size + kHeader + kStep - 1) / kStep;
  void* block;
  if (tFree* f = free_[step]) {
    free_[step] = f->next;
    block = f;
  } else {
    const size_t bytes = step * kStep;
    if (static_cast<size_t>(limit_ - cursor_) < bytes) {
      auto* chunk = static_cast<tChunk*>(HeapBlock(kChunk));
      chunk->next = chunks_;
      chunks_ = chunk;
      // The chunk's link takes the first step, so blocks stay 16-byte aligned.
      cursor_ = reinterpret_cast<char*>(chunk) + kStep;
      limit_ = reinterpret_cast<char*>(chunk) + kChunk;
    }
    block = cursor_;
    cursor_ += bytes;
  }
  ++live_;
  auto** header = static_cast<tBlockPool**>(block);
  *header = this;
  return header + 1;
}

void tBlockPool::Give(void* block, size_t size) {
  const size_t step = (size + kHeader + kStep - 1) / kStep;
  auto* f = static_cast<tFree*>(block);
  f->next = free_[step];
  free_[step] = f;
  if (--live_ == 0 && orphaned_) delete this;
}

void tBlockPool::FreeChunks() {
  while (chunks_) {
    tChunk* next = chunks_->next;
    _vekfree(chunks_, kMemType, kRunFile, __LINE__);
    chunks_ = next;
  }
  for (tFree*& f : free_) f = nullptr;
  cursor_ = limit_ = nullptr;
}

void tBlockPool::Trim() {
  if (live_ == 0) FreeChunks();
}

void tBlockPool::Orphan() {
  orphaned_ = true;
  if (live_ == 0) delete this;
}

tBlockPool::~tBlockPool() { FreeChunks(); }

// ---- texts -----------------------------------------------------------------------

namespace {

unsigned TextHash(const char* text, int n) {
  unsigned h = 2166136261u;  // FNV-1a
  for (int i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return h;
}

bool SameText(const tString& s, const char* text, int n) {
  return s.Len() == n && memcmp(s.Str(), text, static_cast<size_t>(n)) == 0;
}

}  // namespace

tTextTable::~tTextTable() { Clear(); }

void tTextTable::Clear() {
  for (unsigned i = 0; slots_ && i <= mask_; ++i) delete slots_[i];
  delete[] slots_;
  slots_ = nullptr;
  mask_ = filled_ = 0;
}

void tTextTable::Grow() {
  const unsigned size = slots_ ? 2 * (mask_ + 1) : 1024;
  tString** old = slots_;
  const unsigned oldSize = slots_ ? mask_ + 1 : 0;
  slots_ = new tString*[size]();
  mask_ = size - 1;
  for (unsigned i = 0; i < oldSize; ++i) {
    if (!old[i]) continue;
    unsigned at = TextHash(old[i]->Str(), old[i]->Len()) & mask_;
    while (slots_[at]) at = (at + 1) & mask_;
    slots_[at] = old[i];
  }
  delete[] old;
}

const tString& tTextTable::Get(const char* text, int n) {
  if (2 * (filled_ + 1) > mask_ + 1) Grow();
  unsigned at = TextHash(text, n) & mask_;
  for (; slots_[at]; at = (at + 1) & mask_)
    if (SameText(*slots_[at], text, n)) return *slots_[at];
  slots_[at] = new tString(text, 0, static_cast<unsigned long>(n));
  ++filled_;
  return *slots_[at];
}

// ---- runs --------------------------------------------------------------------------

tRunMemory::tRunMemory() : pool(new tBlockPool) {}

tRunMemory::~tRunMemory() {
  texts.Clear();
  pool->Orphan();
}

void tRunMemory::EndRun() {
  texts.Clear();
  pool->Trim();
}

tRunScope::tRunScope(tRunMemory* memory) : previous_(tlsCurrent) { tlsCurrent = memory; }

tRunScope::~tRunScope() { tlsCurrent = previous_; }

tRunMemory* tRunScope::Current() { return tlsCurrent; }

tString RunText(const char* text, int n) {
  if (n <= 0) return tString();
  tRunMemory* run = tlsCurrent;
  if (!run) return tString(text, 0, static_cast<unsigned long>(n));
  return run->texts.Get(text, n);
}

}  // namespace precomp
