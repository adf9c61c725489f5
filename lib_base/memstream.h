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

  // Typed values (the engine's value encoding): unsigned 32-bit, 4 bytes.
  // A reader short of data at the cursor refuses (strict: assertion; else a
  // logged warning and 0) and leaves the cursor where it was.
  virtual unsigned ReadVEKUint(int offset, bool strict);
  virtual unsigned WriteVEKUint(unsigned value, int offset, unsigned char = 0);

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

  unsigned position = 0;
  unsigned headerSize = 0;
  tString workString;  // filled and returned by the string readers
  tBuffer* buffer = nullptr;
  unsigned growStep = 256;
};
