#include "lib_base/datasource.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/strfunc.h"

static const char kSourceFile[] = "datasource.cpp";

namespace {

constexpr long kWindow = 4095;     // bytes read per search window
constexpr unsigned kPiece = 1024;  // bytes moved per copy step

tString BoundedName(const char* name) {
  tString s(name ? name : "");
  if (s.Len() > kMaxPathBuffer - 1) s = s.Copy(0, kMaxPathBuffer - 1);
  return s;
}

void Upper(char* text, long n) {
  for (long i = 0; i < n; ++i) text[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
}

// The target of a seek of n from the origin; false for an unknown origin.
bool SeekTarget(long n, int origin, long position, long size, long& target) {
  switch (origin) {
    case soFromBeginning: target = n; return true;
    case soFromCurrent: target = position + n; return true;
    case soFromEnd: target = size + n; return true;
    default: return false;
  }
}

// The first match of pattern in the window, searched piece by piece between
// NUL bytes so that no match spans one; -1 when none.
long SearchWindow(const char* window, long n, const char* pattern) {
  for (const char* piece = window; piece < window + n; piece += strlen(piece) + 1) {
    if (const char* at = strstr(piece, pattern)) return at - window;
  }
  return -1;
}

}  // namespace

// ---- operations over the interface ----------------------------------------------------------

tDatasourceAbs::~tDatasourceAbs() = default;

long tDatasourceAbs::FindFrom(const char* pattern, long start, bool caseSensitive, long limit) {
  if (!pattern || !*pattern) return -1;
  const long length = static_cast<long>(strlen(pattern));
  if (length > kWindow || (limit > 0 && length > limit)) return -1;
  char wanted[kWindow + 1];
  memcpy(wanted, pattern, static_cast<size_t>(length) + 1);
  if (!caseSensitive) Upper(wanted, length);
  if (ValidSeek64(start, soFromBeginning) == -1) return -1;
  char window[kWindow + 1];
  // A window reads nothing past start + limit: no match may end there, and a
  // short limit then costs only its own bytes.
  const auto read = [&](long from) -> long {
    const long want = limit > 0 ? std::min(kWindow, start + limit - from) : kWindow;
    return want >= length ? Read64(window, static_cast<unsigned long>(want), -1) : 0;
  };
  long windowStart = start;
  long n = read(windowStart);
  while (n >= length) {
    window[n] = '\0';
    if (!caseSensitive) Upper(window, n);
    const long at = SearchWindow(window, n, wanted);
    if (at >= 0) {
      const long result = windowStart + at;
      return limit > 0 && result + length > start + limit ? -1 : result;
    }
    if (n == length) return -1;
    // Consecutive windows overlap by the pattern's length.
    const long next = windowStart + n - length;
    if (ValidSeek64(next, soFromBeginning) == -1 || (limit > 0 && next - start > limit)) return -1;
    windowStart = next;
    n = read(windowStart);
  }
  return -1;
}

int tDatasourceAbs::Find(const char* pattern, int start, bool caseSensitive, int limit) {
  if (limit < 0) DoAssert(kSourceFile, __LINE__, nullptr, 0);
  return static_cast<int>(FindFrom(pattern, start, caseSensitive, limit));
}

long tDatasourceAbs::Find64(const char* pattern, long start, bool caseSensitive, long limit) {
  return FindFrom(pattern, start, caseSensitive, limit < 0 ? 0 : limit);
}

int tDatasourceAbs::FindMIMEField(const char* field, int start, int limit) {
  if (!field) return -1;
  const tString line = tString("\r\n") + field + ":";
  const int at = Find(line.Str(), start, false, limit);
  if (at >= 0) return at + 2;
  const tString first = tString(field) + ":";
  return Find(first.Str(), 0, false, first.Len());
}

long tDatasourceAbs::ReadLine64(char* buf, unsigned long size, bool cut) {
  if (!buf) return -1;
  if (size < 2) return 0;  // no room for a byte and its terminator
  memset(buf, 0, size - 1);
  const long n = Read64(buf, size - 1, -1);
  if (n < 1) return 0;
  buf[n] = '\0';
  const char* lf = strchr(buf, '\n');
  const char* crlf = strstr(buf, "\r\n");
  long consumed;
  if (lf && (!crlf || lf < crlf)) {
    consumed = lf - buf + 1;
    buf[cut ? consumed - 1 : consumed] = '\0';
  } else if (crlf) {
    // The first CR ends the line, even a lone one before the CR LF pair.
    const char* cr = strchr(buf, '\r');
    const long at = cr - buf;
    consumed = at + 1;
    if (buf[consumed] == '\n') ++consumed;
    buf[cut ? at : consumed] = '\0';
  } else {
    consumed = n;
  }
  if (n > consumed) SeekFromCurrent(static_cast<int>(consumed - n));
  return consumed;
}

int tDatasourceAbs::ReadLine(char* buf, unsigned size, bool cut) {
  return static_cast<int>(ReadLine64(buf, size, cut));
}

int tDatasourceAbs::WriteLine(const char* text) {
  if (!text) return -1;
  const long size = static_cast<long>(Size());
  const long position = static_cast<long>(Position());
  const unsigned length = static_cast<unsigned>(strlen(text));
  if (length > 0 && static_cast<int>(Write(text, length, -1)) == -1) return -1;
  if (!tStrFuncs::IsWithCRLF(text) && static_cast<int>(Write("\r\n", 2, -1)) == -1) return -1;
  return static_cast<int>(std::min<long>(length, size - position));
}

void tDatasourceAbs::CopyData(tDatasourceAbs& src) {
  src.SeekFromBeginning(0);
  char piece[kPiece];
  for (;;) {
    const int n = static_cast<int>(src.Read(piece, kPiece, -1));
    if (n <= 0) break;
    Write(piece, static_cast<unsigned>(n), -1);
  }
  src.SeekFromBeginning(0);
  SeekFromBeginning(0);
}

void tDatasourceAbs::CopyData(TMemoryStream& src) {
  src.Position(0);
  char piece[kPiece];
  for (;;) {
    const unsigned n = src.Read(piece, kPiece, -1);
    if (n == 0) break;
    Write(piece, n, -1);
  }
  src.Position(0);
  SeekFromBeginning(0);
}

// ---- memory ------------------------------------------------------------------------------------

tMemDatasource::tMemDatasource(const void* bytes, unsigned count, const char* name_)
    : TMemoryStream(0), name(BoundedName(name_)) {
  if (bytes && count > 0) TMemoryStream::Write(bytes, count, -1);
}

tMemDatasource* tMemDatasource::clone64(const char*) {
  const unsigned n = Size();
  std::vector<unsigned char> bytes(n);
  TMemoryStream::Read(bytes.data(), n, 0);
  Position(n);
  return new tMemDatasource(bytes.data(), n, name.Str());
}

tDatasourceAbs* tMemDatasource::clone(const char* unused) { return clone64(unused); }

int tMemDatasource::Open(int mode_) {
  mode = mode_;
  if (mode_ == omtAppend) {
    Position(Size());
  } else if (mode_ == omtRead) {
    Position(0u);
  } else {
    Clear();
  }
  return 0;
}

int tMemDatasource::Open64(int mode_) { return Open(mode_); }

int tMemDatasource::Close() {
  mode = omtClosed;
  return 0;
}

unsigned tMemDatasource::Size() { return DataLength(); }
unsigned long tMemDatasource::Size64() { return DataLength(); }
void tMemDatasource::Size(unsigned n) { Unlink(n, false); }
void tMemDatasource::Size64(unsigned long n) {
  Unlink(static_cast<unsigned>(std::min<unsigned long>(n, UINT_MAX)), false);
}

unsigned tMemDatasource::Read(void* dst, unsigned n, int offset) { return TMemoryStream::Read(dst, n, offset); }

long tMemDatasource::Read64(void* dst, unsigned long n, long offset) {
  if (offset < -1 || offset > INT_MAX) return 0;
  return TMemoryStream::Read(dst, static_cast<unsigned>(std::min<unsigned long>(n, UINT_MAX)),
                             static_cast<int>(offset));
}

unsigned tMemDatasource::Write(const void* src, unsigned n, int offset) { return TMemoryStream::Write(src, n, offset); }

long tMemDatasource::Write64(const void* src, unsigned long n, long offset) {
  if (offset < -1 || offset > INT_MAX || n > UINT_MAX) return -1;
  return TMemoryStream::Write(src, static_cast<unsigned>(n), static_cast<int>(offset));
}

long tMemDatasource::ValidSeek64(long n, int origin) {
  long target = 0;
  if (!SeekTarget(n, origin, static_cast<long>(Position()), static_cast<long>(Size()), target)) return -1;
  if (target < 0 || target > static_cast<long>(Size())) return -1;
  Position(static_cast<unsigned>(target));
  return target;
}

int tMemDatasource::ValidSeek(int n, int origin) { return static_cast<int>(ValidSeek64(n, origin)); }

unsigned tMemDatasource::Position() { return TMemoryStream::Position(); }
long tMemDatasource::Position64() { return TMemoryStream::Position(); }
unsigned tMemDatasource::Position(unsigned n) { return TMemoryStream::Position(n); }
long tMemDatasource::Position64(long n) {
  return TMemoryStream::Position(static_cast<unsigned>(std::clamp<long>(n, 0, UINT_MAX)));
}

int tMemDatasource::SeekFromBeginning(int n) {
  return static_cast<int>(Position(n < 0 ? Size() : static_cast<unsigned>(n)));
}

int tMemDatasource::SeekFromEnd(int n) {
  const long target = static_cast<long>(Size()) + n;
  return static_cast<int>(Position(n > 0 || target < 0 ? Size() : static_cast<unsigned>(target)));
}

int tMemDatasource::SeekFromCurrent(int n) {
  const long target = static_cast<long>(Position()) + n;
  return static_cast<int>(Position(target < 0 ? Size() : static_cast<unsigned>(target)));
}

void tMemDatasource::CopyData(TMemoryStream& src) {
  Clear();
  TMemoryStream::Write(src.Data() + src.HeaderSize(), src.DataLength(), -1);
  Position(0u);
}

// ---- file ------------------------------------------------------------------------------------------

tFileDatasource::tFileDatasource(const char* name_, const char*) : tDiskManLocal("", ""), name(BoundedName(name_)) {}

tFileDatasource::~tFileDatasource() { Close(); }

int tFileDatasource::Open(int mode_) {
  Close();
  const bool adjust = !caseSensitive();
  int opened = -1;
  switch (mode_) {
    case omtRead:
      if (!FileExists(name.Str(), 0, true)) return 1;
      opened = FileOpen(name.Str(), 0, 0, nullptr, adjust, readOnly);
      break;
    case omtCreate: opened = FileCreate(name.Str(), 128, 0, adjust); break;
    case omtAppend: opened = FileOpen(name.Str(), vomReadWrite2, 0, nullptr, adjust, readOnly); break;
    default: return 1;
  }
  handle = opened;
  if (handle == -1) {
    mode = omtClosed;
    return 1;
  }
  mode = mode_;
  if (mode_ == omtAppend) SeekFromEnd(0);
  return 0;
}

int tFileDatasource::Close() {
  mode = omtClosed;
  if (handle != -1) FileClose(handle);
  handle = -1;
  return 0;
}

tDatasourceAbs* tFileDatasource::clone(const char* target) {
  tString path(target ? target : "");
  if (path.Len() == 0) {
    tString dir;
    getTempPath(dir);
    if (!getTempFileName(dir.Str(), "QB_", false, path)) return nullptr;
  }
  auto* copy = new tFileDatasource(path.Str());
  if (copy->Open(omtCreate) != 0) {
    delete copy;
    return nullptr;
  }
  SeekFromBeginning(0);
  char piece[kPiece];
  for (;;) {
    const int n = static_cast<int>(Read(piece, kPiece, -1));
    if (n <= 0) break;
    copy->Write(piece, static_cast<unsigned>(n), -1);
  }
  SeekFromBeginning(0);
  copy->Close();
  return copy;
}

unsigned tFileDatasource::Size() { return IsOpen() ? static_cast<unsigned>(FileSize(handle)) : 0; }
unsigned long tFileDatasource::Size64() { return IsOpen() ? static_cast<unsigned long>(FileSize64(handle)) : 0; }
void tFileDatasource::Size(unsigned) {}
void tFileDatasource::Size64(unsigned long) {}

long tFileDatasource::Read64(void* dst, unsigned long n, long offset) {
  if (!IsOpen()) return -1;
  if (offset != -1) FileSeek64(handle, offset, vsFromBeginning);
  return FileRead64(handle, dst, n);
}

unsigned tFileDatasource::Read(void* dst, unsigned n, int offset) {
  return static_cast<unsigned>(Read64(dst, n, offset));
}

long tFileDatasource::Write64(const void* src, unsigned long n, long offset) {
  if (!IsOpen()) return 0;
  if (offset != -1) FileSeek64(handle, offset, vsFromBeginning);
  return FileWrite64(handle, src, n);
}

unsigned tFileDatasource::Write(const void* src, unsigned n, int offset) {
  return static_cast<unsigned>(Write64(src, n, offset));
}

long tFileDatasource::ValidSeek64(long n, int origin) {
  if (!IsOpen()) return -1;
  const long size = static_cast<long>(Size64());
  long target = 0;
  if (!SeekTarget(n, origin, FilePos64(handle), size, target)) target = 0;  // an unknown origin seeks to 0
  if (target < 0 || target > size) return -1;
  return FileSeek64(handle, target, vsFromBeginning);
}

int tFileDatasource::ValidSeek(int n, int origin) { return static_cast<int>(ValidSeek64(n, origin)); }

unsigned tFileDatasource::Position() { return IsOpen() ? static_cast<unsigned>(FilePos(handle)) : 0; }
long tFileDatasource::Position64() { return IsOpen() ? FilePos64(handle) : 0; }
unsigned tFileDatasource::Position(unsigned n) {
  return IsOpen() ? static_cast<unsigned>(FileSeek(handle, static_cast<int>(n), vsFromBeginning)) : 0;
}
long tFileDatasource::Position64(long n) { return IsOpen() ? FileSeek64(handle, n, vsFromBeginning) : 0; }

int tFileDatasource::SeekFromBeginning(int n) {
  if (!IsOpen()) return -1;
  const int before = FilePos(handle);
  FileSeek(handle, n, vsFromBeginning);
  return before;
}

int tFileDatasource::SeekFromEnd(int n) {
  if (!IsOpen()) return -1;
  const int before = FilePos(handle);
  FileSeek(handle, n, vsFromEnd);
  return before;
}

int tFileDatasource::SeekFromCurrent(int n) {
  if (!IsOpen()) return -1;
  const int before = FilePos(handle);
  FileSeek(handle, n, vsFromCurrent);
  return before;
}
