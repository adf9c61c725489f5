#include "lib_base/stringz.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "lib_base/assertexp.h"
#include "lib_base/autochar.h"
#include "lib_base/hosthooks.h"
#include "lib_base/memacct.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"

// Source names that the engine's allocation and assertion reports carry.
static const char kRefFile[] = "../../lib_base/stringz.hpp";
static const char kStrFile[] = "stringz.cpp";

unsigned glbMaxStringSize = 52428800;
thread_local int glbUsedEncodingVar = 0;

namespace {

struct NullBlock {
  tStrRef ref;
  char text[4];
};
NullBlock gNullBlock = {{0, 1, 0, {}}, {}};

int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

tStrRef& tStrRef::nullref = gNullBlock.ref;

tStrRef* tStrRef::Alloc(int capacity, unsigned char, int length, const char* source) {
  const size_t bytes = static_cast<size_t>(capacity) + 24;
  auto* ref = static_cast<tStrRef*>(_vekmalloc(bytes, mtString, kRefFile, __LINE__));
  if (!ref) DoAssertAllocFailure(kRefFile, __LINE__, bytes);
  VEKFreeMemPtrGen(ref);
  ref->count = 1;
  ref->capacity = capacity;
  ref->length = length;
  memset(ref->reserved, 0, sizeof ref->reserved);
  if (source) memmove(ref->text(), source, static_cast<size_t>(length));
  ref->text()[length] = '\0';
  return ref;
}

void tStrRef::Free(tStrRef* ref) {
  VEKAddMemPtrGen(ref);
  _vekfree(ref, mtString, kRefFile, __LINE__);
}

// ---- construction and release ------------------------------------------------

tString::tString(int n, int fill, unsigned char) : ref(&tStrRef::nullref), constant(0), sizeCheck(1) {
  if (n < 1) return;
  ref = tStrRef::Alloc(n + 3, 0, 0, nullptr);
  if (fill) {
    memset(ref->text(), fill, static_cast<size_t>(n - 1));
    ref->length = n - 1;
    ref->text()[n - 1] = '\0';
  }
}

tString::tString(const char* s, int n) : ref(&tStrRef::nullref), constant(0), sizeCheck(1) {
  if (!s) {
    if (n > 0) ref = tStrRef::Alloc(n + 1, 0, 0, nullptr);
    return;
  }
  const int len = static_cast<int>(strlen(s));
  const int keep = len < n ? len : (n > 0 ? n - 1 : 0);
  ref = tStrRef::Alloc(len + 2, 0, keep, s);
}

tString::tString(const char* s, unsigned char, unsigned long n) : ref(&tStrRef::nullref), constant(0), sizeCheck(1) {
  if (!s) return;
  const int len = n ? static_cast<int>(n) : static_cast<int>(strlen(s));
  ref = tStrRef::Alloc(len + 2, 0, len, s);
}

void tString::CopyConstant(const tString& src) {
  const int len = static_cast<int>(strlen(src.Str()));
  ref = tStrRef::Alloc(len + 2, 0, len, src.Str());
}

tString::tString(tStrRef* owned) : ref(owned), constant(0), sizeCheck(1) {}

void* tString::operator new(size_t size) { return ::operator new(size); }

void tString::operator delete(void* block) { ::operator delete(block); }

void tString::DropRef() {
  if (constant) {
    constant = 0;  // a constant text is not counted
  } else if (ref != &tStrRef::nullref) {
    if (ref->count < 2)
      tStrRef::Free(ref);
    else
      --ref->count;
  }
  ref = &tStrRef::nullref;
}

void tString::CheckConst(int line) const {
  if (constant) _strfatal("Cannot update a constant string", kStrFile, line);
}

bool tString::Holds(const char* p) const {
  const char* begin = ref->text();
  return p >= begin && p < begin + ref->capacity;
}

// ---- buffer management -------------------------------------------------------

void tString::Unlink(int n) {
  if (sizeCheck && (n < -1 || static_cast<long long>(n) >= static_cast<long long>(glbMaxStringSize)))
    DoAssert(kRefFile, __LINE__, vekTr("String size overflow!").Str(), 0);
  if (n < 0) n = 0;
  if (constant) {
    // The write goes on with the text the constant string showed.
    tStrRef* own = tStrRef::Alloc(n + 1, 0, Min(ref->length, n), ref->text());
    constant = 0;
    ref = own;
  } else if (ref == &tStrRef::nullref) {
    ref = tStrRef::Alloc(n + 1, 0, 0, nullptr);
  } else if (ref->count >= 2) {
    tStrRef* own = tStrRef::Alloc(n + 1, 0, Min(ref->length, n), ref->text());
    --ref->count;
    ref = own;
  } else if (ref->capacity < n) {
    const size_t bytes = static_cast<size_t>(n) + 25;
    void* block = _vekrealloc(ref, bytes, mtString, kRefFile, __LINE__);
    if (!block) DoAssertAllocFailure(kRefFile, __LINE__, bytes);
    ref = static_cast<tStrRef*>(block);
    ref->capacity = n + 1;
  }
}

void tString::Unlink(tStrRef& other) {
  if (&other != &tStrRef::nullref) ++other.count;
  DropRef();
  ref = &other;
}

void tString::mpCleanUp() { DropRef(); }

void tString::SetConstRef(tStrRef& text) {
  DropRef();
  ref = &text;
  constant = 1;
}

void tString::createCopy(const tString& src) {
  if (!src.ref) DoAssert(kStrFile, __LINE__, vekTr("Cannot copy string from NULL tString.ref").Str(), 0);
  if (&src == this) return;
  if (constant) {
    constant = 0;
    ref = &tStrRef::nullref;
  }
  if (src.constant) {
    const int len = static_cast<int>(strlen(src.Str()));
    if (len == 0) {
      DropRef();
      return;
    }
    Unlink(len + 1);
    memcpy(ref->text(), src.Str(), static_cast<size_t>(len) + 1);
    ref->length = len;
    return;
  }
  tStrRef* old = ref;
  if (old != &tStrRef::nullref) {
    if (old->count <= 0)
      vekprintf("[%u] %llx %s\n", vekThreadId(), static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(old)),
                old->text());
    else if (--old->count == 0)
      tStrRef::Free(old);
  }
  ref = src.ref;
  if (ref != &tStrRef::nullref) ++ref->count;
}

void tString::SetLength(int n) {
  if (n < 0 || n >= ref->capacity || ref == &tStrRef::nullref) {
    if (n == 0 && ref == &tStrRef::nullref) return;
    DoAssert(kStrFile, __LINE__, vekTr("string index out of bounds").Str(), 0);
  }
  ref->length = n;
  ref->text()[n] = '\0';
}

// ---- assignment and formatting ------------------------------------------------

tString& tString::operator=(const char* s) {
  CheckConst(__LINE__);
  if (!s || !*s) {
    DropRef();
    return *this;
  }
  if (Holds(s)) {
    const tString keep(s);
    return *this = keep.Str();
  }
  const int len = static_cast<int>(strlen(s));
  Unlink(len + 1);
  memcpy(ref->text(), s, static_cast<size_t>(len) + 1);
  ref->length = len;
  return *this;
}

tString& tString::sprintf(const char* format, ...) {
  static const int kScratch = 10240;
  tAutoChar scratch(kStrFile, __LINE__, kScratch);
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(scratch.data(), kScratch, format, args);
  va_end(args);
  if (n < 0 || n > kScratch - 1)
    DoAssert(kStrFile, __LINE__, vekTr("Insufficient Buffer on tString::sprintf()").Str(), 0);
  scratch.CheckBuffer();
  *this = scratch.data();
  return *this;
}

void tString::assign(int v) { sprintf("%d", v); }

void tString::assign(double v) {
  char text[64];
  gcvt(v, 6, text);
  *this = text;
}

tString itostrz(int v) {
  char text[24];
  snprintf(text, sizeof text, "%d", v);
  return tString(text);
}

tString uitostrz(unsigned v) {
  char text[24];
  snprintf(text, sizeof text, "%u", v);
  return tString(text);
}

tString itostrz64(long v) {
  char text[24];
  snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  return tString(text);
}

// ---- reading -----------------------------------------------------------------

char& tString::operator[](int i) {
  if (i < 0 || i >= ref->length) DoAssert(kStrFile, __LINE__, vekTr("string index out of bounds").Str(), 0);
  return ref->text()[i];
}

char tString::operator[](int i) const {
  if (i < 0 || i >= ref->length) DoAssert(kStrFile, __LINE__, vekTr("string index out of bounds").Str(), 0);
  return ref->text()[i];
}

long tString::atoi() const { return atol(ref->text()); }

bool tString::IsEmptyString() const {
  for (int i = 0; i < ref->length; ++i)
    if (ref->text()[i] != ' ') return false;
  return true;
}

tString tString::Copy(int pos) const {
  if (pos < 0) DoAssert(kStrFile, __LINE__, vekTr("invalid apos on tString::Copy()").Str(), 0);
  if (pos > ref->length) DoAssert(kStrFile, __LINE__, vekTr("invalid nb on tString::Copy()").Str(), 0);
  const int n = ref->length - pos;
  return tString(tStrRef::Alloc(n + 4, 0, n, ref->text() + pos));
}

tString tString::Copy(int pos, int n) const {
  if (pos < 0) DoAssert(kStrFile, __LINE__, vekTr("invalid apos on tString::Copy()").Str(), 0);
  if (n < 0) DoAssert(kStrFile, __LINE__, vekTr("invalid len on tString::Copy()").Str(), 0);
  // A start beyond the text gives an empty copy rather than a negative count.
  int count = pos >= ref->length ? 0 : Min(n, ref->length - pos);
  return tString(tStrRef::Alloc(count + 4, 0, count, count ? ref->text() + pos : nullptr));
}

// ---- editing -------------------------------------------------------------------

void tString::GetSubStr(const tString& src, int pos, int n) {
  CheckConst(__LINE__);
  if (pos < 0) DoAssert(kStrFile, __LINE__, vekTr("invalid pos on tString::GetSubStr()").Str(), 0);
  if (n < 0) DoAssert(kStrFile, __LINE__, vekTr("invalid len on tString::GetSubStr()").Str(), 0);
  const tString keep(src);  // src may be this string
  const int count = pos >= keep.Len() ? 0 : Min(n, keep.Len() - pos);
  Unlink(count + 1);
  memmove(ref->text(), keep.Str() + pos, static_cast<size_t>(count));
  ref->length = count;
  ref->text()[count] = '\0';
}

void tString::Remove(int pos, int n) {
  CheckConst(__LINE__);
  if (n < 0) DoAssert(kStrFile, __LINE__, vekTr("Invalid String Size on tString::Remove()").Str(), 0);
  if (pos < 0 || pos >= ref->length) return;  // pos == length: nothing to cut
  Unlink(ref->length + 1);
  if (n != 0 && static_cast<long long>(pos) + n < ref->length) {
    memmove(ref->text() + pos, ref->text() + pos + n, static_cast<size_t>(ref->length - pos - n) + 1);
    ref->length -= n;
  } else {
    ref->length = pos;
    ref->text()[pos] = '\0';
  }
}

void tString::Insert(int pos, const tString& s) {
  const tString keep(s);  // s may be this string
  Insert(pos, keep.Str(), keep.Len());
}

void tString::Insert(int pos, const char* s, int n) {
  CheckConst(__LINE__);
  if (!s) return;
  if (n == 0) n = static_cast<int>(strlen(s));
  if (pos < 0 || n <= 0 || pos > ref->length) return;
  if (Holds(s)) {
    const tString keep(s, 0, static_cast<unsigned long>(n));
    Insert(pos, keep.Str(), n);
    return;
  }
  Unlink(ref->length + 1 + n);
  char* text = ref->text();
  memmove(text + pos + n, text + pos, static_cast<size_t>(ref->length - pos) + 1);
  memcpy(text + pos, s, static_cast<size_t>(n));
  ref->length += n;
}

tString& tString::Concat(const tString& s) {
  const tString keep(s);  // s may be this string
  if (keep.Len() > 0) Concat(keep.Str(), keep.Len());
  return *this;
}

tString& tString::Concat(const char* s, int n) {
  CheckConst(__LINE__);
  if (!s) return *this;
  if (n == 0) n = static_cast<int>(strlen(s));
  if (n <= 0) return *this;
  if (Holds(s)) {
    const tString keep(s, 0, static_cast<unsigned long>(n));
    return Concat(keep.Str(), n);
  }
  Unlink(ref->length + n + 1);
  memcpy(ref->text() + ref->length, s, static_cast<size_t>(n));
  ref->length += n;
  ref->text()[ref->length] = '\0';
  return *this;
}

tString& tString::Concat(char c) {
  CheckConst(__LINE__);
  Unlink(ref->length + 2);
  ref->text()[ref->length++] = c;
  ref->text()[ref->length] = '\0';
  return *this;
}

tString tString::operator+(const char* s) const {
  tString result = Copy(0);
  result += s;
  return result;
}

tString tString::operator+(const tString& s) const {
  tString result = Copy(0);
  result += s;
  return result;
}

tString& tString::operator+=(char c) {
  CheckConst(__LINE__);
  if (constant || ref == &tStrRef::nullref || ref->count > 1 || ref->capacity < ref->length + 2)
    Unlink(ref->length + 2);
  ref->text()[ref->length++] = c;
  ref->text()[ref->length] = '\0';
  return *this;
}

tString& tString::operator+=(const tString& s) {
  if (s.Len() > 0) Concat(s);
  return *this;
}

void tString::Move(int pos, const char* s, int n) {
  CheckConst(__LINE__);
  if (!s) return;
  if (n == 0) n = static_cast<int>(strlen(s));
  const int capacity = ref->capacity;
  if (pos < 0 || pos >= capacity) return;
  const int count = static_cast<long long>(pos) + n < capacity ? n : capacity - pos - 1;
  if (count <= 0) return;
  if (Holds(s)) {
    const tString keep(s, 0, static_cast<unsigned long>(count));
    Move(pos, keep.Str(), count);
    return;
  }
  Unlink(capacity - 1);
  memcpy(ref->text() + pos, s, static_cast<size_t>(count));
  ref->text()[ref->length] = '\0';  // the length does not change
}

void tString::FillChar(char c, int n) {
  CheckConst(__LINE__);
  const int capacity = ref->capacity;
  if (n == 0) n = capacity - 1;
  if (n <= 0 || n >= capacity) return;
  Unlink(capacity - 1);
  memset(ref->text(), c, static_cast<size_t>(n));
  ref->length = c ? n : 0;
  ref->text()[ref->length] = '\0';
}

void tString::FillWith(char c, int n) {
  CheckConst(__LINE__);
  if (n < 1) return;
  // The caller promises a private buffer with room; when it has none the
  // buffer is made so rather than written past its end.
  if (constant || ref == &tStrRef::nullref || ref->count > 1 || ref->capacity < ref->length + n + 1) {
    FillWith_S(c, n);
    return;
  }
  memset(ref->text() + ref->length, c, static_cast<size_t>(n));
  ref->length += n;
  ref->text()[ref->length] = '\0';
}

void tString::FillWith_S(char c, int n) {
  CheckConst(__LINE__);
  if (n < 1) return;
  if (n >= ref->capacity - ref->length)
    Unlink(n + ref->capacity);
  else
    Unlink(ref->length + 1);
  memset(ref->text() + ref->length, c, static_cast<size_t>(n));
  ref->length += n;
  ref->text()[ref->length] = '\0';
}

void tString::Replace(char a, char b) {
  CheckConst(__LINE__);
  if (ref->length == 0) return;
  Unlink(ref->length + 1);
  char* text = ref->text();
  for (int i = 0; i < ref->length; ++i)
    if (text[i] == a) text[i] = b;
}

void tString::Replace(const char* find, const char* repl) {
  CheckConst(__LINE__);
  if (!find || !repl) return;
  if (!*find) {
    vekLog(vlFatal, "\n[FATAL][SERVER] %s", vekTr("Invalid find string size").Str());
    return;
  }
  if (ref->length == 0 || !strstr(ref->text(), find)) return;
  if (Holds(find) || Holds(repl)) {
    const tString keepFind(find), keepRepl(repl);
    Replace(keepFind.Str(), keepRepl.Str());
    return;
  }
  const int findLen = static_cast<int>(strlen(find));
  const int replLen = static_cast<int>(strlen(repl));
  if (replLen > findLen) {
    long long count = 0;
    for (const char* p = strstr(ref->text(), find); p; p = strstr(p + findLen, find)) ++count;
    const long long need = ref->length + 1 + count * (replLen - findLen);
    if (need >= static_cast<long long>(glbMaxStringSize))
      DoAssert(kRefFile, __LINE__, vekTr("String size overflow!").Str(), 0);
    Unlink(static_cast<int>(need));
  } else {
    Unlink(ref->length + 1);
  }
  char* text = ref->text();
  for (char* p = strstr(text, find); p; p = strstr(p, find)) {
    if (replLen != findLen) {
      const size_t tail = static_cast<size_t>(ref->length - (p - text) - findLen) + 1;
      memmove(p + replLen, p + findLen, tail);
      ref->length += replLen - findLen;
    }
    memcpy(p, repl, static_cast<size_t>(replLen));
    p += replLen;  // text produced by a replacement is never searched again
  }
}

void tString::Replace(const tString& find, const tString& repl) {
  const tString keepFind(find), keepRepl(repl);  // either may be this string
  Replace(keepFind.Str(), keepRepl.Str());
}

void tString::ReplaceFirst(const tString& find, const tString& repl) {
  CheckConst(__LINE__);
  if (ref->length == 0) return;
  const tString keepFind(find), keepRepl(repl);
  const char* at = strstr(ref->text(), keepFind.Str());
  if (!at) return;
  const int pos = static_cast<int>(at - ref->text());
  Remove(pos, keepFind.Len());
  Insert(pos, keepRepl);
}

void tString::RTrim() {
  CheckConst(__LINE__);
  int end = ref->length;
  while (end > 0 && ref->text()[end - 1] == ' ') --end;
  if (end == ref->length) return;
  Unlink(ref->length + 1);
  ref->length = end;
  ref->text()[end] = '\0';
}

void tString::LTrim() {
  CheckConst(__LINE__);
  int count = 0;
  while (count < ref->length && ref->text()[count] == ' ') ++count;
  if (count > 0) Remove(0, count);
}

void tString::Trim() {
  RTrim();
  LTrim();
}

void tString::MapCase(const unsigned char* map) {
  if (ref->length == 0) return;
  Unlink(ref->length + 1);
  auto* text = reinterpret_cast<unsigned char*>(ref->text());
  for (int i = 0; i < ref->length; ++i) text[i] = map[text[i]];
}

void tString::Upper() {
  CheckConst(__LINE__);
  MapCase(_toUpperASCII);
}

void tString::Lower() {
  CheckConst(__LINE__);
  MapCase(_toLowerASCII);
}

void tString::UpperCP() {
  CheckConst(__LINE__);
  if (glbUsedEncodingVar == 0)
    MapCase(_toUpper1252);
  else if (glbUsedEncodingVar == 1)
    MapCase(_toUpper1251);
}

void tString::LowerCP() {
  CheckConst(__LINE__);
  if (glbUsedEncodingVar == 0)
    MapCase(_toLower1252);
  else if (glbUsedEncodingVar == 1)
    MapCase(_toLower1251);
}

// Appends the next word of text and sets the length to the characters taken
// (callers pass an empty string). A separator before the word is skipped,
// except a blank that is itself a separator: it is kept (callers trim it).
// The first separator after the word ends it. No separators: the whole text.
tString& tString::nextWord(const char* text, const char* separators) {
  CheckConst(__LINE__);
  if (!text) return *this;
  const tString keep(text);  // text may lie in this string's buffer
  const char* p = keep.Str();
  const bool all = !separators || !*separators;
  Unlink(ref->length + keep.Len() + 1);
  int taken = 0;
  bool started = false;
  for (; *p; ++p) {
    const bool separator = !all && strchr(separators, *p) != nullptr;
    if (!separator) {
      started = true;
    } else if (started) {
      break;
    } else if (*p != ' ') {
      continue;
    }
    ref->text()[ref->length + taken] = *p;
    ++taken;
  }
  ref->length = taken;
  ref->text()[taken] = '\0';
  return *this;
}
