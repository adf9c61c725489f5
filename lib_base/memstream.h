// TMemoryStream: the engine's growable in-memory byte stream. Protocol
// messages, repository records and queue items are built in one and read
// back from one. The stream has no lock; one thread uses it at a time.
//
// Buffer layout (one tracked allocation, never shrunk):
//   offset 0  4 bytes         capacity: bytes available
//   offset 4  4 bytes         size: bytes in use, header included
//   offset 8  capacity + 1    content: the reserved header (headerSize
//                             bytes), then the data
//
// Positions: the cursor counts from the end of the reserved header and never
// passes the data length (size - headerSize). Every read and write takes an
// int offset: -1 works at the cursor and advances it; any other value is an
// absolute offset from the first content byte (header included) and leaves
// the cursor alone. Reserving a header and writing it later at offset 0 is
// how framed messages get their length in front.
//
// Multi-byte values are little-endian unless swapBytes reverses them.
#pragma once

#include "lib_base/stringz.h"

class tBinaryBuffer;
class tFileList;
class tMonitorUserInfo;
class tMonitorUserInfoList;
class tStringList;
class tSymTab;
class tVariant;
class tVariantList;

class TMemoryStream {
 public:
  TMemoryStream();
  // Reserves headerSize bytes at the start for a header filled in later.
  explicit TMemoryStream(unsigned headerSize);
  virtual ~TMemoryStream();
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  // Bytes copied: at the cursor at most the remaining data; at an offset at
  // most the bytes before the end (none at or past it).
  virtual unsigned Read(void* dst, unsigned len, int offset = -1);
  // Stores len bytes (source and destination may overlap); returns len.
  // Writing past the end extends the data; a gap before an offset beyond
  // the end reads as zero.
  virtual unsigned Write(const void* src, unsigned len, int offset = -1);
  virtual unsigned Position();
  // Moves the cursor to min(p, data length); returns it.
  virtual unsigned Position(unsigned p);

  // ---- The engine's value encoding (valueenc.cpp) ----------------------
  // Every value a message, repository record or queue item holds is one of
  // these encodings. Writers take the value and an offset (-1: at the cursor)
  // and return what their last Write returned. Readers take an offset and a
  // strict flag. A reader short of data at the cursor refuses: strict raises
  // the assertion with its message, otherwise the message is logged as
  // "\n[WARN ][SERVER] <message>" and the reader returns zero (an empty
  // string, an unchanged target); the cursor stays where it was. Reads at an
  // explicit offset take the bytes that are there (missing bytes are zero).
  //
  // Scalars: width, value, and whether swapBytes reverses the bytes
  //   Char, Byte, Boolean, Dbgact, Dbgenv      1  8-bit                  never
  //   Short, int16, Coords, KeyCode            2  signed 16-bit          yes
  //   Uint16, Word, Msg, HandleC               2  unsigned 16-bit        yes
  //   Int, HandleF, Color                      4  signed 32-bit          yes
  //   Uint, HandleT, HandleW                   4  unsigned 32-bit        yes
  //   Int64, FileTime / Uint64                 8  signed / unsigned 64   yes
  //   Double                                   8  IEEE 754 binary64      yes
  //   Datetime                                 8  day number as binary64 yes
  //
  // Composite values (n, counts and lengths are the scalars named):
  //   string          bytes, then NUL (no length, no code-page conversion)
  //   small string    n as Byte (0..254), n bytes, no NUL
  //   small buffer    n as Byte (0..255), n bytes
  //   binary block    n as Int, n bytes
  //   binary buffer   a binary block of the buffer's bytes
  //   string list     count as HandleT, count strings
  //   variant         type letter (1 byte), then its payload: 'A' variant
  //                   list, 'C' string, 'D' Datetime, 'I' binary block (a 'C'
  //                   text holding NUL; read back as 'C'), 'L' 1 byte,
  //                   'N' Double, any other letter nothing
  //   variant list    count as HandleT, count variants
  //   monitor list    count as Int, count monitor user records (monitoruser.h)
  //   file list       per entry: name (string), size (Int), modification
  //                   time as "%ld" text (string), attributes (Int); then
  //                   one empty string
  // In a binary block, small string or small buffer an explicit offset
  // addresses the length; the bytes follow it. In the other composite values
  // the offset applies to the first field only, the rest is at the cursor.
  //
  // Readers never trust a length or count from the data: they copy, reserve
  // and loop only as far as the bytes present allow, and nested lists stop
  // at a fixed depth.
  virtual unsigned short ReadVEKHandleC(int offset, bool strict);
  virtual unsigned WriteVEKHandleC(unsigned short value, int offset);
  virtual int ReadVEKHandleF(int offset, bool strict);
  virtual unsigned WriteVEKHandleF(int value, int offset);
  virtual unsigned ReadVEKHandleT(int offset, bool strict);
  virtual unsigned WriteVEKHandleT(unsigned value, int offset);
  virtual unsigned ReadVEKHandleW(int offset, bool strict);
  virtual unsigned WriteVEKHandleW(unsigned value, int offset);
  virtual unsigned short ReadVEKMsg(int offset, bool strict);
  virtual unsigned WriteVEKMsg(unsigned short value, int offset);
  virtual int ReadVEKInt(int offset, bool strict);
  virtual long long ReadVEKInt64(int offset, bool strict);
  virtual unsigned WriteVEKInt(int value, int offset);
  virtual unsigned WriteVEKInt64(long long value, int offset);
  virtual unsigned WriteVEKShort(short value, int offset);
  // The pointer's own value as a 64-bit integer (read back with ReadVEKInt64).
  virtual unsigned WriteVEKInt64(const void* pointer, int offset);
  virtual unsigned ReadVEKUint(int offset, bool strict);
  virtual unsigned long long ReadVEKUint64(int offset, bool strict);
  // The third argument is ignored.
  virtual unsigned WriteVEKUint(unsigned value, int offset, unsigned char = 0);
  virtual unsigned WriteVEKUint64(unsigned long long value, int offset);
  virtual unsigned short ReadVEKUint16(int offset, bool strict);
  virtual unsigned WriteVEKUint16(unsigned short value, int offset);
  virtual short ReadVEKint16(int offset, bool strict);
  virtual unsigned WriteVEKint16(short value, int offset);
  virtual int ReadVEKColor(int offset, bool strict);
  virtual unsigned WriteVEKColor(int value, int offset);
  virtual char ReadVEKChar(int offset, bool strict);
  virtual unsigned WriteVEKChar(char value, int offset);
  // The stored byte unchanged: 0 is false, anything else true.
  virtual unsigned char ReadVEKBoolean(int offset, bool strict);
  virtual unsigned WriteVEKBoolean(unsigned char value, int offset);
  // Day numbers (day 0 = 1899-12-30) travel rounded to binary64.
  virtual long double ReadVEKDatetime(int offset, bool strict);
  virtual unsigned WriteVEKDatetime(long double value, int offset);
  virtual double ReadVEKDouble(int offset, bool strict);
  virtual unsigned WriteVEKDouble(double value, int offset);
  virtual signed char ReadVEKDbgact(int offset, bool strict);
  virtual unsigned WriteVEKDbgact(signed char value, int offset);
  virtual signed char ReadVEKDbgenv(int offset, bool strict);
  virtual unsigned WriteVEKDbgenv(signed char value, int offset);
  virtual short ReadVEKCoords(int offset, bool strict);
  virtual unsigned WriteVEKCoords(short value, int offset);
  virtual unsigned char ReadVEKByte(int offset, bool strict);
  virtual short ReadVEKShort(int offset, bool strict);
  virtual unsigned WriteVEKByte(unsigned char value, int offset);
  virtual short ReadVEKKeyCode(int offset, bool strict);
  virtual unsigned WriteVEKKeyCode(short value, int offset);
  virtual unsigned short ReadVEKWord(int offset, bool strict);
  virtual unsigned WriteVEKWord(unsigned short value, int offset);
  virtual long long ReadVEKFileTime(int offset, bool strict);
  virtual unsigned WriteVEKFileTime(long long value, int offset);

  // Appends to the list. The count and the strings are read strictly
  // whatever the caller asks (only the first shortage check follows it).
  virtual void ReadVEKStringList(tStringList& list, int offset, bool strict);
  // Returns the count.
  virtual unsigned WriteVEKStringList(const tStringList& list, int offset);
  virtual void ReadVEKVariant(tVariant& variant, int offset, bool strict);
  virtual unsigned WriteVEKVariant(tVariant& variant, int offset);
  // Reads at the cursor (the offset is not used) and appends; returns the
  // list's new item count, or the count read when it is below 1.
  virtual int ReadVEKVariantList(tVariantList& list, int offset, bool strict);
  // Returns the count.
  virtual int WriteVEKVariantList(tVariantList& list, int offset);
  virtual unsigned WriteVEKBinaryBuffer(tBinaryBuffer& buffer, int offset);
  // The buffer gets new storage of the block's bytes plus one 0 byte.
  virtual void ReadVEKBinaryBuffer(tBinaryBuffer& buffer, int offset, bool strict);
  // Always at the cursor (the offset is not used); returns what the end
  // mark's Write returned. Entries with an empty name are left out: the
  // empty name is the end mark.
  virtual unsigned WriteVEKFileList(tFileList& list, int offset);
  // Empties the list first; the first name is read at the offset.
  virtual void ReadVEKFileList(tFileList& list, int offset, bool strict);

  // The block length, without consuming it.
  virtual int ReadVEKBinSize(int offset, bool strict);
  // Copies the block into dst, which must hold ReadVEKBinSize() bytes;
  // returns the bytes copied (fewer when the data ends, none for a negative
  // length).
  virtual int ReadVEKBin(void* dst, int offset, bool strict);
  // presize: the stream's size is first set to hold exactly this block and
  // one spare byte. A negative n is refused with an assertion.
  virtual unsigned WriteVEKBin(const void* bytes, int n, int offset, bool presize);

  // Both return workString (see below); the next string read overwrites it.
  virtual tString& ReadVEKString(int offset, bool strict);
  virtual tString& ReadVEKStringConst(int offset, bool strict);
  // Every byte of the string's length (an embedded NUL included), then NUL.
  virtual unsigned WriteVEKString(const tString& value, int offset);
  virtual unsigned WriteVEKStringWithoutTerm(const tString& value, int offset);
  // The bytes up to the first NUL, then NUL; null writes a single NUL.
  virtual unsigned WriteVEKString(const char* text, int offset);
  virtual unsigned WriteSmallBuffer(const void* bytes, unsigned char n, int offset);
  virtual unsigned char ReadSmallBufferSize(int offset, bool strict);
  // Reads n bytes from the cursor or from the offset (which points past the
  // length byte); returns the count read. The strict flag is ignored.
  virtual unsigned ReadSmallBufer(void* dst, unsigned char n, int offset, bool strict);
  // A text of 255 bytes or more is refused with an assertion.
  virtual unsigned WriteSmallVEKString(const tString& value, int offset);
  virtual unsigned WriteSmallVEKString(const char* text, int offset);
  virtual tString& ReadSmallVEKString(int offset, bool strict);

  // A string at the cursor, interned: the table's own copy (flag: upper-case
  // it first), or null when nothing could be read.
  const char* ReadVEKSymTab(tSymTab* table, unsigned char flag, bool strict);
  // One record at the cursor (the offset is not used), field by field.
  void ReadVEKMonitorUserInfo(tMonitorUserInfo& info, int offset, bool strict);
  // Appends count records.
  void ReadVEKMonitorUserInfoList(tMonitorUserInfoList& list, int offset, bool strict);

  // The data becomes empty; the capacity stays.
  void Clear();
  // Sets the size (header included), growing first (to exactly `total` when
  // exact, else by the growth rule); new bytes are not cleared.
  void BufferSize(unsigned total, bool exact);
  // Makes sure the buffer holds `capacity` bytes: exactly, or rounded up to
  // the next whole growth step above it. Never shrinks.
  void Unlink(unsigned capacity, bool exact);

  // Writes the other stream's size, then all its bytes (its header
  // included), at the cursor. A null stream writes the size 0.
  unsigned WriteStream(TMemoryStream* other);
  // Reads a size n at the cursor, then copies n bytes into dest from dest's
  // first byte on (header area included) and makes that dest's size. Without
  // dest the n bytes stay unread.
  void ReadStream(TMemoryStream* dest, bool strict);

  // Repeating-key XOR of the buffer in place (its own inverse). The flag is
  // ignored; a key length of 0 or less changes nothing.
  static void doCrp(const unsigned char* key, int keyLength, int flag, unsigned char* buffer, int length);

  unsigned HeaderSize() const { return headerSize; }
  // Bytes in use, header included.
  unsigned Size() const { return buffer->size; }
  unsigned DataLength() const { return buffer->size - headerSize; }
  unsigned Remaining() const { return DataLength() - position; }
  unsigned Capacity() const { return buffer->capacity; }
  // The first content byte (the header's).
  unsigned char* Data() { return buffer->content(); }
  const unsigned char* Data() const { return buffer->content(); }

  // 0: little-endian; nonzero: multi-byte values are stored big-endian.
  unsigned char swapBytes = 0;

 protected:
  struct tBuffer {
    unsigned capacity;
    unsigned size;
    unsigned char* content() { return reinterpret_cast<unsigned char*>(this + 1); }
  };

  // The shortage rule of the typed readers: true (and nothing reported) when
  // `need` bytes can be read. At the cursor with fewer remaining: strict
  // asserts with the translated message; otherwise it is logged as a warning
  // and the reader returns its zero value.
  bool CanRead(unsigned need, int offset, const char* message, bool strict);
  // Reads or writes a scalar of `width` bytes, reversing it when swapBytes.
  void ReadScalar(void* value, unsigned width, int offset);
  unsigned WriteScalar(const void* value, unsigned width, int offset);
  // A checked scalar read: the shortage rule with `message`, then ReadScalar.
  template <class T>
  T ReadTyped(int offset, bool strict, const char* message);
  // The bytes of data from `offset` (-1: the cursor) to the end.
  unsigned Available(int offset) const;

  unsigned position = 0;
  unsigned headerSize = 0;
  tString workString;  // filled and returned by the string readers
  tBuffer* buffer = nullptr;
  unsigned growStep = 256;
};
