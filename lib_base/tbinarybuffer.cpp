#include "lib_base/tbinarybuffer.h"

#include <cstdlib>
#include <cstring>

#include "lib_base/assertexp.h"

static const char kBinFile[] = "tbinarybuffer.cpp";

tBinaryRef::~tBinaryRef() { free(data); }

void tBinaryRef::SetBuf(const void* src, int n) {
  if (len > 2097152) DoAssert(kBinFile, __LINE__, "Invalid binary buffer len", 0);
  unsigned char* block = nullptr;
  if (n < 0) DoAssert(kBinFile, __LINE__, "Invalid binary buffer", 0);
  if (n > 0) {
    block = static_cast<unsigned char*>(calloc(static_cast<size_t>(n), 1));
    if (!block) DoAssert(kBinFile, __LINE__, "Invalid binary buffer", 0);
    if (src) memcpy(block, src, static_cast<size_t>(n));
  }
  free(data);
  data = block;
  len = n;
}

tBinaryBuffer::~tBinaryBuffer() { Drop(); }

void tBinaryBuffer::Drop() {
  if (ref && --ref->refCount <= 0) delete ref;
  ref = nullptr;
}

tBinaryBuffer& tBinaryBuffer::operator=(tBinaryRef* storage) {
  if (storage) ++storage->refCount;  // first, in case it is the storage held now
  Drop();
  ref = storage;
  return *this;
}

void tBinaryBuffer::SetLen(int n) {
  if (n < 0) n = 0;
  if (!ref) {
    ref = new tBinaryRef();
    ref->refCount = 1;
    ref->SetBuf(nullptr, n);
    return;
  }
  if (ref->len < n) {
    auto* block = static_cast<unsigned char*>(realloc(ref->data, static_cast<size_t>(n)));
    if (!block) DoAssertAllocFailure(kBinFile, __LINE__, static_cast<unsigned long>(n));
    memset(block + ref->len, 0, static_cast<size_t>(n - ref->len));
    ref->data = block;
  }
  ref->len = n;
}
