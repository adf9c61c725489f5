#include "lib_base/vekmem.h"

#include <cstdlib>

namespace {
thread_local unsigned long allocations = 0;
}

unsigned long vekAllocCount() { return allocations; }

// The type, file and line are kept in the signatures for a tracking build;
// this build records nothing per block.
void* _vekmalloc(size_t size, int, const char*, int) {
  ++allocations;
  return std::malloc(size);
}

void* _vekcalloc(size_t count, size_t size, int, const char*, int) {
  ++allocations;
  return std::calloc(count, size);
}

void* _vekrealloc(void* block, size_t size, int, const char*, int) {
  ++allocations;
  return std::realloc(block, size);
}

void _vekfree(void* block, int, const char*, int) { std::free(block); }
