#include "lib_base/memstream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/memacct.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"

static const char kStreamFile[] = "memstream.cpp";

// Growth never goes past this many bytes.
static const unsigned kMaxCapacity = 0xAAAAAAA9u;

TMemoryStream::TMemoryStream() {
  const size_t bytes = sizeof(tBuffer) + 1 + 1;
  buffer = static_cast<tBuffer*>(_vekcalloc(1, bytes, mtStream, kStreamFile, __LINE__));
  if (!buffer) DoAssertAllocFailure(kStreamFile, __LINE__, bytes);
  VEKFreeMemPtrGen(buffer);
  buffer->capacity = 1;
  buffer->size = 0;
}

TMemoryStream::TMemoryStream(unsigned headerSize_) : TMemoryStream() {
  if (headerSize_ > buffer->capacity) Unlink(headerSize_, false);
  memset(buffer->content(), 0, headerSize_);  // the owner fills the header later
  headerSize = headerSize_;
  buffer->size = headerSize_;
}

TMemoryStream::~TMemoryStream() {
  VEKAddMemPtrGen(buffer);
  _vekfree(buffer, mtStream, kStreamFile, __LINE__);
}

void TMemoryStream::Unlink(unsigned n, bool exact) {
  if (!buffer) DoAssert(kStreamFile, __LINE__, nullptr, 0);
  if (buffer->capacity >= n) return;
  if (n > kMaxCapacity) DoAssert(kStreamFile, __LINE__, vekTr("Memory Unlink Error!").Str(), 0);
  const unsigned capacity = exact ? n : growStep * (n / growStep + 1);
  const size_t bytes = sizeof(tBuffer) + static_cast<size_t>(capacity) + 1;
  void* block = _vekrealloc(buffer, bytes, mtStream, kStreamFile, __LINE__);
  if (!block) DoAssertAllocFailure(kStreamFile, __LINE__, bytes);
  buffer = static_cast<tBuffer*>(block);
  buffer->capacity = capacity;
}

void TMemoryStream::Clear() {
  buffer->size = headerSize;
  position = 0;
}

void TMemoryStream::BufferSize(unsigned total, bool exact) {
  if (total < headerSize) total = headerSize;  // the header is never cut
  if (buffer->capacity < total) Unlink(total, exact);
  buffer->size = total;
  position = std::min(position, DataLength());
}

unsigned TMemoryStream::Position() { return position; }

unsigned TMemoryStream::Position(unsigned p) {
  position = std::min(p, DataLength());
  return position;
}

unsigned TMemoryStream::Read(void* dst, unsigned len, int offset) {
  if (offset == -1) {
    const unsigned count = std::min(len, Remaining());
    memmove(dst, buffer->content() + headerSize + position, count);
    position += count;
    return count;
  }
  if (offset < 0 || static_cast<unsigned>(offset) >= buffer->size) return 0;
  const unsigned count = std::min(len, buffer->size - static_cast<unsigned>(offset));
  memmove(dst, buffer->content() + offset, count);
  return count;
}

unsigned TMemoryStream::Write(const void* src, unsigned len, int offset) {
  if (len == 0) return 0;
  if (offset < -1) return 0;  // no absolute offset lies before the buffer
  if (offset == -1) {
    const unsigned long long end = static_cast<unsigned long long>(headerSize) + position + len;
    if (end > buffer->size) {
      if (end > kMaxCapacity) DoAssert(kStreamFile, __LINE__, vekTr("Memory Unlink Error!").Str(), 0);
      if (buffer->capacity < end) Unlink(static_cast<unsigned>(end), false);
      buffer->size = static_cast<unsigned>(end);
    }
    memmove(buffer->content() + headerSize + position, src, len);
    position += len;
    return len;
  }
  const unsigned long long end = static_cast<unsigned long long>(offset) + len;
  if (end > buffer->size) {
    if (end > kMaxCapacity) DoAssert(kStreamFile, __LINE__, vekTr("Memory Unlink Error!").Str(), 0);
    if (buffer->capacity < end) Unlink(static_cast<unsigned>(end), false);
    if (static_cast<unsigned>(offset) > buffer->size)
      memset(buffer->content() + buffer->size, 0, static_cast<unsigned>(offset) - buffer->size);
    buffer->size = static_cast<unsigned>(end);
  }
  memmove(buffer->content() + offset, src, len);
  return len;
}

bool TMemoryStream::CanRead(unsigned need, int offset, const char* message, bool strict) {
  if (offset != -1 || Remaining() >= need) return true;
  const tString text = vekTr(message);
  if (strict) DoAssert(kStreamFile, __LINE__, text.Str(), 0);
  vekLog(vlWarn, "\n[WARN ][SERVER] %s", text.Str());
  return false;
}

void TMemoryStream::ReadScalar(void* value, unsigned width, int offset) {
  unsigned char bytes[8] = {};
  Read(bytes, width, offset);  // at an offset, missing bytes stay zero
  if (swapBytes && width > 1) std::reverse(bytes, bytes + width);
  memcpy(value, bytes, width);
}

unsigned TMemoryStream::WriteScalar(const void* value, unsigned width, int offset) {
  unsigned char bytes[8];
  memcpy(bytes, value, width);
  if (swapBytes && width > 1) std::reverse(bytes, bytes + width);
  return Write(bytes, width, offset);
}

unsigned TMemoryStream::WriteStream(TMemoryStream* other) {
  if (!other) return WriteVEKUint(0, -1);
  const unsigned size = other->Size();
  unsigned written = WriteVEKUint(size, -1);
  if (other == this) {
    const std::vector<unsigned char> copy(Data(), Data() + size);
    return size ? Write(copy.data(), size, -1) : written;
  }
  if (size) written = Write(other->Data(), size, -1);
  return written;
}

void TMemoryStream::ReadStream(TMemoryStream* dest, bool strict) {
  const unsigned n = ReadVEKUint(-1, strict);
  if (!dest) return;
  const unsigned count = std::min(n, Remaining());
  const unsigned char* from = buffer->content() + headerSize + position;
  std::vector<unsigned char> copy;
  if (dest == this) {
    copy.assign(from, from + count);
    from = copy.data();
  }
  // The destination keeps at least its reserved header, so that its data
  // length never falls below zero.
  const unsigned size = std::max(count, dest->headerSize);
  if (dest->buffer->capacity < size) dest->Unlink(size, false);
  memmove(dest->buffer->content(), from, count);
  if (count < size) memset(dest->buffer->content() + count, 0, size - count);
  dest->buffer->size = size;
  dest->position = std::min(dest->position, dest->DataLength());
  const unsigned long long next = static_cast<unsigned long long>(position) + n;
  position = static_cast<unsigned>(std::min<unsigned long long>(next, DataLength()));
}

void TMemoryStream::doCrp(const unsigned char* key, int keyLength, int, unsigned char* buffer, int length) {
  if (keyLength <= 0 || !key || !buffer) return;
  for (int i = 0; i < length; ++i) buffer[i] ^= key[i % keyLength];
}
