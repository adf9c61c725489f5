// The memory of an engine run. A run makes millions of small objects
// (tokens, lines, lexemes, parse-stack elements) and as many token texts,
// most of them the same few words; taken from the C allocator one by one
// they cost more than the preprocessing itself. The root engine therefore
// keeps a tRunMemory: fixed-size blocks carved from large chunks, and one
// shared text buffer per distinct token text.
//
// The objects keep their plain `new` and `delete`: their classes route them
// here. A block is taken from the run memory current on the calling thread
// (tRunScope, opened by the engine around compile and processLines) or, with
// none current, from the C allocator; a header in front of each block names
// its pool, so a block goes back where it came from on any path. A pool lives
// until its owner is gone and its last block is back.
//
// One run memory, one thread: like the engine it belongs to.
#pragma once

#include <cstddef>

#include "lib_base/stringz.h"

namespace precomp {

class tRunMemory;

class tBlockPool {
 public:
  // A block of size bytes from the current run's pool, else from the heap.
  static inline void* Allocate(size_t size);
  // Gives a block of Allocate back; size is the one it was asked with.
  static inline void Release(void* block, size_t size);

  tBlockPool() = default;
  tBlockPool(const tBlockPool&) = delete;
  tBlockPool& operator=(const tBlockPool&) = delete;

  // The owner lets go: the pool goes when its last block comes back.
  void Orphan();
  // With every block back, the chunks go back to the heap.
  void Trim();
  // With every block back, the pool carves its chunks again from the oldest
  // on: the next run of a reused engine takes no memory from the heap and
  // touches no new pages. Blocks still out keep everything as it is.
  void Rewind();
  long Live() const { return live_; }

 private:
  ~tBlockPool();
  inline void* Take(size_t size);
  inline void Give(void* block, size_t size);
  void* Carve(size_t bytes);
  void FreeChunks();
  static void* HeapBlock(size_t size);
  static void FreeHeapBlock(void* block);

  // Blocks come in steps of 16 bytes, header included, up to kLargest;
  // larger ones come from the heap.
  static constexpr size_t kStep = 16;
  static constexpr size_t kLargest = 512;
  // Chunks double from kChunk up to kLargestChunk: each large request makes
  // the C allocator sort every small block freed since the last one, so a
  // long run takes few of them.
  static constexpr size_t kChunk = 64 * 1024;
  static constexpr size_t kLargestChunk = 1024 * 1024;

  struct tFree {
    tFree* next;
  };
  struct tChunk {
    tChunk* next;
    size_t size;
  };
  static_assert(sizeof(tChunk) <= kStep, "a chunk's header takes one step");
  tFree* free_[kLargest / kStep + 1] = {};
  tChunk* chunks_ = nullptr;  // carved from, newest first
  tChunk* spare_ = nullptr;   // kept by Rewind, to be carved again (oldest first)
  char* cursor_ = nullptr;  // the unused rest of the newest chunk
  char* limit_ = nullptr;
  size_t chunkSize_ = kChunk;  // of the next chunk
  long live_ = 0;
  bool orphaned_ = false;
};

// One shared buffer per distinct text: a text asked for again is a copy of
// the string made the first time (copy-on-write shares its buffer). The
// table holds one reference to each.
class tTextTable {
 public:
  tTextTable() = default;
  ~tTextTable();
  tTextTable(const tTextTable&) = delete;
  tTextTable& operator=(const tTextTable&) = delete;

  // The string for the n bytes at text. It stays in the table (at the same
  // address) until Clear.
  const tString& Get(const char* text, int n);
  // Drops every text (strings made from them keep their buffers).
  void Clear();
  // Counts the Clear calls: a string of Get is still filed while it holds.
  unsigned Generation() const { return generation_; }

 private:
  // A filed text: its hash and bytes are kept beside the string, so that a
  // probe reads the string only when the text is the one asked for.
  struct tSlot {
    unsigned hash;
    int length;
    const char* bytes;  // the string's buffer (the table's reference keeps it)
    tString* text;      // null marks a free slot
  };

  void Grow();

  tSlot* slots_ = nullptr;  // open addressing
  unsigned mask_ = 0;
  unsigned filled_ = 0;
  unsigned generation_ = 0;
};

class tRunMemory {
 public:
  tRunMemory();
  ~tRunMemory();
  tRunMemory(const tRunMemory&) = delete;
  tRunMemory& operator=(const tRunMemory&) = delete;

  // At the end of a run: the texts go; with every block back the chunks stay
  // for the next run (they go with the run memory).
  void EndRun();

  tBlockPool* pool;  // orphaned, not deleted, with the run memory
  tTextTable texts;
};

// The run memory current on this thread (tRunScope), or null.
extern thread_local constinit tRunMemory* tlsRunMemory;

// Makes a run memory the current one of this thread for its lifetime;
// scopes nest.
class tRunScope {
 public:
  explicit tRunScope(tRunMemory* memory);
  ~tRunScope();
  tRunScope(const tRunScope&) = delete;
  tRunScope& operator=(const tRunScope&) = delete;

  // The current run memory, or null.
  static tRunMemory* Current() { return tlsRunMemory; }

 private:
  tRunMemory* previous_;
};

// The n bytes at text as a token text: shared with the current run's equal
// texts, a string of its own outside a run.
tString RunText(const char* text, int n);
// Sets target to RunText(text, n).
void SetRunText(tString& target, const char* text, int n);

// ---- the blocks' quick paths ----------------------------------------------------
//
// A block: its pool (null for a heap block), then the object. The 8-byte
// header keeps the objects' 8-byte alignment.

inline void* tBlockPool::Take(size_t size) {
  const size_t step = (size + sizeof(void*) + kStep - 1) / kStep;
  void* block;
  if (tFree* f = free_[step]) {
    free_[step] = f->next;
    block = f;
  } else {
    block = Carve(step * kStep);
  }
  ++live_;
  auto** header = static_cast<tBlockPool**>(block);
  *header = this;
  return header + 1;
}

inline void tBlockPool::Give(void* block, size_t size) {
  const size_t step = (size + sizeof(void*) + kStep - 1) / kStep;
  auto* f = static_cast<tFree*>(block);
  f->next = free_[step];
  free_[step] = f;
  if (--live_ == 0 && orphaned_) delete this;
}

inline void* tBlockPool::Allocate(size_t size) {
  tRunMemory* run = tlsRunMemory;
  if (run && size + sizeof(void*) <= kLargest) return run->pool->Take(size);
  return HeapBlock(size);
}

inline void tBlockPool::Release(void* object, size_t size) {
  if (!object) return;
  tBlockPool** block = static_cast<tBlockPool**>(object) - 1;
  if (tBlockPool* pool = *block)
    pool->Give(block, size);
  else
    FreeHeapBlock(block);
}

}  // namespace precomp
