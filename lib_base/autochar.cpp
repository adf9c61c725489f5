#include "lib_base/autochar.h"

#include <cstring>
#include <exception>

#include "lib_base/assertexp.h"
#include "lib_base/vekmem.h"

namespace {

constexpr unsigned kGuard = 65021;  // 0xFDFD

void SetGuard(char* at) { ::memcpy(at, &kGuard, sizeof kGuard); }

bool GuardIntact(const char* at) {
  unsigned value;
  ::memcpy(&value, at, sizeof value);
  return value == kGuard;
}

}  // namespace

tAutoChar::tAutoChar(const char* file_, int line_, int size_) : file(file_), line(line_) {
  if (size_ > 0) setSize(size_);
}

tAutoChar::~tAutoChar() noexcept(false) {
  if (!block) return;
  bool intact = GuardIntact(block) && GuardIntact(block + 4 + size);
  _vekfree(block, 0, file, line);
  block = nullptr;
  // Released first so that a damaged buffer does not also leak; no second
  // exception while another one unwinds.
  if (!intact && std::uncaught_exceptions() == 0) Fail("tAutoChar::CheckBuffer() ERROR - *** BUFFER OVERRUN ***");
}

void tAutoChar::Fail(const char* message) const { DoAssert(file, static_cast<unsigned>(line), message, 0); }

void tAutoChar::CheckBuffer() const {
  if (block && (!GuardIntact(block) || !GuardIntact(block + 4 + size)))
    Fail("tAutoChar::CheckBuffer() ERROR - *** BUFFER OVERRUN ***");
}

void tAutoChar::setSize(int n) {
  if (n <= 0) Fail("tAutoChar::setSize() ERROR - invalid size");
  CheckBuffer();
  auto* fresh = static_cast<char*>(_vekmalloc(static_cast<size_t>(n) + 8, 0, file, line));
  if (!fresh) DoAssertAllocFailure(file, static_cast<unsigned>(line), static_cast<unsigned long>(n) + 8);
  SetGuard(fresh);
  SetGuard(fresh + 4 + n);
  if (block) {
    ::memcpy(fresh + 4, block + 4, static_cast<size_t>(n < size ? n : size));
    _vekfree(block, 0, file, line);
  } else {
    fresh[4] = '\0';
  }
  block = fresh;
  size = n;
}

void tAutoChar::memcpy(const void* source, int count) {
  if (count < 0 || count + 1 > size) Fail("tAutoChar::memcpy() ERROR - INVALID SIZE");
  ::memcpy(data(), source, static_cast<size_t>(count));
}

void tAutoChar::memset(int value, int count) {
  if (count < 0 || count + 1 > size) Fail("tAutoChar::memset() ERROR - INVALID SIZE");
  ::memset(data(), value, static_cast<size_t>(count));
}

void tAutoChar::strncpy(const char* source, int count) {
  if (count < 0 || count > size) Fail("tAutoChar::strncpy() ERROR - INSUFICCIENT BUFFER");
  ::strncpy(data(), source, static_cast<size_t>(count));
}

void tAutoChar::strcat(const char* source) {
  if (!block || strnlen(data(), static_cast<size_t>(size)) + ::strlen(source) + 1 > static_cast<size_t>(size))
    Fail("tAutoChar::strcat() ERROR - INSUFICCIENT BUFFER");
  ::strcat(data(), source);
}

char& tAutoChar::operator[](int i) {
  if (i < 0 || i >= size) Fail("tAutoChar::operator[] ERROR - INDEX OUT OF BOUNDS");
  return data()[i];
}
