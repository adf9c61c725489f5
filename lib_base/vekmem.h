// Tracked allocation: every engine allocation names a memory type and the
// calling source file and line, so that a tracking build can account blocks.
// The entry points forward to the C allocator and report nothing themselves;
// callers react to a null result (usually with DoAssertAllocFailure).
#pragma once

#include <cstddef>

// Memory types of the base library; other subsystems pass their own values.
enum eMemTypeList : int {
  mtArray = 3,    // pointer storage of tArray
  mtStream = 4,   // TMemoryStream buffers
  mtString = 6,   // tString buffers
  mtSymPage = 7,  // symbol-table character pages
};

void* _vekmalloc(size_t size, int memType, const char* file, int line);
void* _vekcalloc(size_t count, size_t size, int memType, const char* file, int line);
// Null block: as _vekmalloc. On failure the old block is left untouched.
void* _vekrealloc(void* block, size_t size, int memType, const char* file, int line);
void _vekfree(void* block, int memType, const char* file, int line);
// The tracked allocations (and reallocations) the calling thread made so far.
unsigned long vekAllocCount();
