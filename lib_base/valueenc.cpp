// The engine's value encoding: the typed readers and writers of
// TMemoryStream. The byte layout of every value is documented in memstream.h;
// this file is the only code that produces or consumes it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lib_base/assertexp.h"
#include "lib_base/fileinfo.h"
#include "lib_base/memstream.h"
#include "lib_base/monitoruser.h"
#include "lib_base/stringlist.h"
#include "lib_base/symtab.h"
#include "lib_base/tbinarybuffer.h"
#include "lib_base/variant.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

static const char kEncFile[] = "memstream.cpp";

// Variant lists nest inside variants. Data nested deeper than this is
// refused like a shortage, so that hostile input cannot exhaust the stack.
static const int kMaxNesting = 128;
static thread_local int tlNesting = 0;

namespace {

struct NestingScope {
  NestingScope() { ++tlNesting; }
  ~NestingScope() { --tlNesting; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
};

// The shortage rule for refusals that do not depend on the bytes remaining.
void Refuse(const char* message, bool strict) {
  const tString text = vekTr(message);
  if (strict) DoAssert(kEncFile, __LINE__, text.Str(), 0);
  vekLog(vlWarn, "\n[WARN ][SERVER] %s", text.Str());
}

// offset + n, kept inside int: the bytes after a length field.
int Past(int offset, long long n) {
  const long long p = static_cast<long long>(offset) + n;
  return p > INT_MAX ? INT_MAX : static_cast<int>(p);
}

}  // namespace

unsigned TMemoryStream::Available(int offset) const {
  if (offset == -1) return Remaining();
  if (offset < 0 || static_cast<unsigned>(offset) >= buffer->size) return 0;
  return buffer->size - static_cast<unsigned>(offset);
}

template <class T>
T TMemoryStream::ReadTyped(int offset, bool strict, const char* message) {
  if (!CanRead(sizeof(T), offset, message, strict)) return T{};
  T value{};
  ReadScalar(&value, sizeof(T), offset);
  return value;
}

// ---- scalars ------------------------------------------------------------------

#define VEK_SCALAR(Name, Type, Message)                                                         \
  Type TMemoryStream::ReadVEK##Name(int offset, bool strict) {                                  \
    return ReadTyped<Type>(offset, strict, Message);                                            \
  }                                                                                             \
  unsigned TMemoryStream::WriteVEK##Name(Type value, int offset) { return WriteScalar(&value, sizeof(Type), offset); }

// name       value type          shortage message
VEK_SCALAR(Char, char, "Invalid ReadVEKChar")
VEK_SCALAR(Byte, unsigned char, "Invalid ReadVEKByte")
VEK_SCALAR(Boolean, unsigned char, "Invalid ReadVEKBoolean")
VEK_SCALAR(Dbgact, signed char, "Invalid ReadVEKDbgact")
VEK_SCALAR(Dbgenv, signed char, "Invalid ReadVEKDbgenv")
VEK_SCALAR(Short, short, "Invalid ReadVEKShort")
VEK_SCALAR(int16, short, "Invalid ReadVEKint16")
VEK_SCALAR(Uint16, unsigned short, "Invalid ReadVEKUint16")
VEK_SCALAR(Word, unsigned short, "Invalid ReadVekWord")
VEK_SCALAR(Msg, unsigned short, "Invalid ReadVEKMsg")
VEK_SCALAR(HandleC, unsigned short, "Invalid ReadVEKHandleC")
VEK_SCALAR(Coords, short, "Invalid ReadVEKCoords")
VEK_SCALAR(KeyCode, short, "Invalid ReadVEKkeyCode")
VEK_SCALAR(Int, int, "Invalid ReadVEKInt")
VEK_SCALAR(HandleT, unsigned, "Invalid ReadVEKHandleT")
VEK_SCALAR(HandleW, unsigned, "Invalid ReadVEKHandleW")
VEK_SCALAR(HandleF, int, "Invalid ReadVEKHandleF")
VEK_SCALAR(Color, int, "Invalid ReadVEKColor")
VEK_SCALAR(Int64, long long, "Invalid ReadVEKInt")
VEK_SCALAR(Uint64, unsigned long long, "Invalid ReadVEKUint64")
VEK_SCALAR(FileTime, long long, "Invalid ReadVekFileTime")
VEK_SCALAR(Double, double, "Invalid ReadVEKDouble")

#undef VEK_SCALAR

unsigned TMemoryStream::ReadVEKUint(int offset, bool strict) {
  return ReadTyped<unsigned>(offset, strict, "Invalid ReadVEKUint");
}

unsigned TMemoryStream::WriteVEKUint(unsigned value, int offset, unsigned char) {
  return WriteScalar(&value, sizeof(value), offset);
}

unsigned TMemoryStream::WriteVEKInt64(const void* pointer, int offset) {
  const long long value = static_cast<long long>(reinterpret_cast<intptr_t>(pointer));
  return WriteScalar(&value, sizeof(value), offset);
}

long double TMemoryStream::ReadVEKDatetime(int offset, bool strict) {
  return ReadTyped<double>(offset, strict, "Invalid ReadVEKDatetime");
}

unsigned TMemoryStream::WriteVEKDatetime(long double value, int offset) {
  const double stored = static_cast<double>(value);
  return WriteScalar(&stored, sizeof(stored), offset);
}

// ---- strings ------------------------------------------------------------------

static void SetText(tString& target, const unsigned char* bytes, unsigned n) {
  if (n == 0) {
    target.mpCleanUp();
    return;
  }
  target.Unlink(static_cast<int>(n));
  memcpy(target.Data(), bytes, n);
  target.SetLength(static_cast<int>(n));
}

tString& TMemoryStream::ReadVEKString(int offset, bool strict) {
  workString.mpCleanUp();
  if (!CanRead(1, offset, "Invalid TMemoryStream::ReadVEKString", strict)) return workString;
  const unsigned available = Available(offset);
  if (available == 0) return workString;
  const unsigned char* from = buffer->content() + (offset == -1 ? headerSize + position : static_cast<unsigned>(offset));
  const void* nul = memchr(from, 0, available);
  if (!nul) return workString;  // unterminated: nothing is read
  const unsigned n = static_cast<unsigned>(static_cast<const unsigned char*>(nul) - from);
  SetText(workString, from, n);
  if (offset == -1) position += n + 1;
  return workString;
}

tString& TMemoryStream::ReadVEKStringConst(int offset, bool strict) { return ReadVEKString(offset, strict); }

const char* TMemoryStream::ReadVEKSymTab(tSymTab* table, unsigned char flag, bool strict) {
  if (!CanRead(1, -1, "Invalid TMemoryStream::ReadVEKString", strict)) return nullptr;
  const char* from = reinterpret_cast<const char*>(buffer->content() + headerSize + position);
  const void* nul = memchr(from, 0, Remaining());
  if (!nul || !table) return nullptr;
  const unsigned n = static_cast<unsigned>(static_cast<const char*>(nul) - from);
  const char* name = table->getSymTabRef(from, flag);
  position += n + 1;
  return name;
}

unsigned TMemoryStream::WriteVEKString(const tString& value, int offset) {
  const unsigned n = static_cast<unsigned>(value.Len());
  Write(value.Str(), n, offset);
  return Write("", 1, offset == -1 ? -1 : Past(offset, n));
}

unsigned TMemoryStream::WriteVEKString(const char* text, int offset) {
  const unsigned n = text ? static_cast<unsigned>(strlen(text)) : 0;
  if (n) Write(text, n, offset);
  return Write("", 1, offset == -1 ? -1 : Past(offset, n));
}

unsigned TMemoryStream::WriteVEKStringWithoutTerm(const tString& value, int offset) {
  return Write(value.Str(), static_cast<unsigned>(value.Len()), offset);
}

static unsigned SmallLength(unsigned n) {
  if (n >= 255) DoAssert(kEncFile, __LINE__, vekTr("Incompatible string size.").Str(), 0);
  return n;
}

unsigned TMemoryStream::WriteSmallVEKString(const tString& value, int offset) {
  const unsigned char n = static_cast<unsigned char>(SmallLength(static_cast<unsigned>(value.Len())));
  Write(&n, 1, offset);
  return Write(value.Str(), n, offset == -1 ? -1 : Past(offset, 1));
}

unsigned TMemoryStream::WriteSmallVEKString(const char* text, int offset) {
  const unsigned char n = static_cast<unsigned char>(SmallLength(text ? static_cast<unsigned>(strlen(text)) : 0));
  Write(&n, 1, offset);
  return Write(text, n, offset == -1 ? -1 : Past(offset, 1));
}

tString& TMemoryStream::ReadSmallVEKString(int offset, bool strict) {
  workString.mpCleanUp();
  const unsigned n = ReadVEKByte(offset, strict);
  const int at = offset == -1 ? -1 : Past(offset, 1);
  const unsigned count = std::min(n, Available(at));
  if (count == 0) return workString;
  SetText(workString, buffer->content() + (at == -1 ? headerSize + position : static_cast<unsigned>(at)), count);
  if (at == -1) position += count;
  return workString;
}

// ---- small buffers and binary blocks --------------------------------------------

unsigned TMemoryStream::WriteSmallBuffer(const void* bytes, unsigned char n, int offset) {
  Write(&n, 1, offset);
  return Write(bytes, n, offset == -1 ? -1 : Past(offset, 1));
}

unsigned char TMemoryStream::ReadSmallBufferSize(int offset, bool strict) { return ReadVEKByte(offset, strict); }

unsigned TMemoryStream::ReadSmallBufer(void* dst, unsigned char n, int offset, bool) { return Read(dst, n, offset); }

unsigned TMemoryStream::WriteVEKBin(const void* bytes, int n, int offset, bool presize) {
  if (n < 0) DoAssert(kEncFile, __LINE__, vekTr("Invalid negative buffer size on TMemoryStream::WriteVEKBin").Str(), 0);
  if (presize) {
    const unsigned before = buffer->size;
    BufferSize(headerSize + static_cast<unsigned>(n) + 5, false);
    // The spare byte (and any byte the block will not cover) must not carry
    // stale memory into a message.
    if (buffer->size > before) memset(buffer->content() + before, 0, buffer->size - before);
  }
  WriteVEKInt(n, offset);
  return Write(bytes, static_cast<unsigned>(n), offset == -1 ? -1 : Past(offset, 4));
}

int TMemoryStream::ReadVEKBinSize(int offset, bool strict) {
  const unsigned keep = position;
  const int n = ReadVEKInt(offset, strict);
  position = keep;
  return n;
}

int TMemoryStream::ReadVEKBin(void* dst, int offset, bool strict) {
  const int n = ReadVEKInt(offset, strict);
  if (n <= 0) return 0;
  return static_cast<int>(Read(dst, static_cast<unsigned>(n), offset == -1 ? -1 : Past(offset, 4)));
}

// The bytes a block at `offset` can really hold: a length from the data is
// never trusted beyond them.
static int BlockRoom(int length, unsigned afterLength) {
  if (length <= 0) return 0;
  return static_cast<int>(std::min(static_cast<unsigned>(length), afterLength));
}

unsigned TMemoryStream::WriteVEKBinaryBuffer(tBinaryBuffer& value, int offset) {
  return WriteVEKBin(value.Data(), value.Len(), offset, false);
}

void TMemoryStream::ReadVEKBinaryBuffer(tBinaryBuffer& value, int offset, bool strict) {
  const int n = ReadVEKBinSize(offset, true);
  const unsigned afterLength = offset == -1 ? (Remaining() >= 4 ? Remaining() - 4 : 0) : Available(Past(offset, 4));
  const int room = BlockRoom(n, afterLength);
  std::unique_ptr<tBinaryRef> storage(new tBinaryRef());
  storage->SetBuf(nullptr, n < 0 ? 0 : std::min(room, INT_MAX - 1) + 1);
  unsigned char* into = storage->data;
  value = storage.release();
  unsigned char none = 0;
  ReadVEKBin(room > 0 ? into : &none, offset, strict);
}

// ---- file lists -------------------------------------------------------------------

unsigned TMemoryStream::WriteVEKFileList(tFileList& list, int) {
  for (int i = 0; i < list.Count(); ++i) {
    const tFileInfo* entry = list.Items()[i];
    // An empty name is the list's end mark: such an entry cannot be carried,
    // and writing it would cut the list and misframe everything after it.
    if (!entry || entry->getName().Len() == 0) continue;
    WriteVEKString(entry->getName(), -1);
    WriteVEKHandleT(static_cast<unsigned>(entry->getSize()), -1);
    char time[24];
    snprintf(time, sizeof time, "%ld", static_cast<long>(entry->getTime()));
    WriteVEKString(time, -1);
    WriteVEKHandleT(entry->getAttrib(), -1);
  }
  return WriteVEKString("", -1);
}

void TMemoryStream::ReadVEKFileList(tFileList& list, int offset, bool strict) {
  list.Destroy();
  // Every entry after the first starts with a non-empty name read at the
  // cursor, so the loop ends with the data.
  tString name = ReadVEKString(offset, strict);
  while (name.Len() > 0) {
    const int size = ReadVEKInt(-1, strict);
    const long time = strtol(ReadVEKString(-1, strict).Str(), nullptr, 10);
    const int attrib = ReadVEKInt(-1, strict);
    tFileInfo* entry = new tFileInfo();
    list.Add(entry);
    entry->setName(name.Str());
    entry->setSize(size);
    entry->setTime(time);
    entry->setAttrib(static_cast<unsigned short>(attrib & 0xFFFF));
    name = ReadVEKString(-1, strict);
  }
}

// ---- string lists ---------------------------------------------------------------

unsigned TMemoryStream::WriteVEKStringList(const tStringList& list, int offset) {
  const int count = list.GetCount();
  WriteVEKHandleT(static_cast<unsigned>(count), offset);
  for (int i = 0; i < count; ++i) WriteVEKString(list.GetString(i), -1);
  return static_cast<unsigned>(count);
}

void TMemoryStream::ReadVEKStringList(tStringList& list, int offset, bool strict) {
  if (!CanRead(4, offset, "Invalid ReadStringList", strict)) return;
  const int count = ReadVEKInt(offset, true);
  for (int i = 0; i < count; ++i) {
    const unsigned before = position;
    const tString& text = ReadVEKString(-1, true);
    // An unterminated string reads nothing: no further string can follow,
    // whatever count the data claims.
    if (position == before) Refuse("Invalid ReadStringList", true);
    list.AddString(text.Str());
  }
}

// ---- variants -------------------------------------------------------------------

unsigned TMemoryStream::WriteVEKVariant(tVariant& variant, int offset) {
  char letter = variant.Type();
  tString* text = variant.Str();
  if (letter == 'C' && text && memchr(text->Str(), 0, static_cast<size_t>(text->Len()))) letter = 'I';
  unsigned last = WriteVEKChar(letter, offset);
  switch (letter) {
    case 'A':
      if (variant.List())
        last = static_cast<unsigned>(WriteVEKVariantList(*variant.List(), -1));
      else
        last = WriteVEKHandleT(0, -1);
      break;
    case 'C':
      last = text ? WriteVEKString(*text, -1) : WriteVEKString(static_cast<const char*>(nullptr), -1);
      break;
    case 'D':
      last = WriteVEKDatetime(variant.Date(), -1);
      break;
    case 'I':
      last = WriteVEKBin(text->Str(), text->Len(), -1, false);
      break;
    case 'L':
      last = WriteVEKBoolean(variant.Logical(), -1);
      break;
    case 'N':
      last = WriteVEKDouble(variant.Num(), -1);
      break;
    default:
      break;
  }
  return last;
}

void TMemoryStream::ReadVEKVariant(tVariant& variant, int offset, bool strict) {
  if (!CanRead(1, offset, "Invalid ReadVEKVariant", strict)) return;
  const char letter = ReadVEKChar(offset, true);
  variant.ValueType(letter);
  switch (letter) {
    case 'A':
      ReadVEKVariantList(*variant.List(), -1, strict);
      break;
    case 'C':
      *variant.Str() = ReadVEKString(-1, strict);
      break;
    case 'D':
      variant.Date() = ReadVEKDatetime(-1, strict);
      break;
    case 'I': {
      // The block's bytes, NUL bytes included, become the text.
      const int n = ReadVEKBinSize(-1, strict);
      const int room = BlockRoom(n, Remaining() >= 4 ? Remaining() - 4 : 0);
      tString& text = *variant.Str();
      char none = 0;
      if (room > 0) text.Unlink(room);
      const int copied = ReadVEKBin(room > 0 ? text.Data() : &none, -1, strict);
      if (room > 0) text.SetLength(copied);
      break;
    }
    case 'L':
      variant.Logical() = ReadVEKBoolean(-1, strict);
      break;
    case 'N':
      variant.Num() = ReadVEKDouble(-1, strict);
      break;
    default:
      break;
  }
}

int TMemoryStream::WriteVEKVariantList(tVariantList& list, int offset) {
  const int count = list.Count();
  WriteVEKHandleT(static_cast<unsigned>(count), offset);
  for (int i = 0; i < count; ++i) {
    tVariant* item = list.Items()[i];
    if (item)
      WriteVEKVariant(*item, -1);
    else
      WriteVEKChar('U', -1);  // a missing element keeps the count true
  }
  return count;
}

int TMemoryStream::ReadVEKVariantList(tVariantList& list, int, bool strict) {
  const int count = ReadVEKInt(-1, strict);
  if (count < 1) return count;
  if (tlNesting >= kMaxNesting) {
    Refuse("Invalid ReadVEKVariant", strict);
    return list.Count();
  }
  NestingScope nested;
  // Every variant takes at least one byte: room for more is never needed.
  const long long room = std::min<long long>(count, Remaining());
  if (list.Capacity() < list.Count() + room) list.SetCapacity(static_cast<int>(list.Count() + room));
  for (int i = 0; i < count; ++i) {
    if (Remaining() == 0) {
      // The data ends before the count does: the list ends here.
      Refuse("Invalid ReadVEKVariant", strict);
      break;
    }
    tVariant* item = new tVariant();
    list.Add(item);
    ReadVEKVariant(*item, -1, strict);
  }
  return list.Count();
}

// ---- monitor user records ---------------------------------------------------------

void TMemoryStream::ReadVEKMonitorUserInfo(tMonitorUserInfo& info, int, bool strict) {
  info.userName = ReadVEKString(-1, strict);
  info.computerName = ReadVEKString(-1, strict);
  info.threadId = ReadVEKHandleT(-1, strict);
  info.server = ReadVEKString(-1, strict);
  info.mainName = ReadVEKString(-1, strict);
  info.environment = ReadVEKString(-1, strict);
  info.loginTime = ReadVEKString(-1, strict);
  info.elapsedTime = ReadVEKString(-1, strict);
  info.instrCount = ReadVEKInt(-1, strict);
  info.instrPerSec = ReadVEKInt(-1, strict);
  info.remark = ReadVEKString(-1, strict);
  info.memUsed = ReadVEKInt(-1, strict);
  info.sid = ReadVEKString(-1, strict);
  info.ctreeTaskId = ReadVEKInt(-1, strict);
  info.clientType = ReadVEKString(-1, strict);
  info.durationText = ReadVEKString(-1, strict);
}

void TMemoryStream::ReadVEKMonitorUserInfoList(tMonitorUserInfoList& list, int offset, bool strict) {
  if (!CanRead(4, offset, "Invalid tMonitorUserInfoList", strict)) return;
  const int count = ReadVEKInt(offset, strict);
  for (int i = 0; i < count; ++i) {
    const unsigned before = position;
    tMonitorUserInfo* info = new tMonitorUserInfo();
    list.Add(info);
    ReadVEKMonitorUserInfo(*info, -1, strict);
    // A record that consumed nothing means the data is spent: every further
    // record would read the same nothing.
    if (position == before) break;
  }
}
