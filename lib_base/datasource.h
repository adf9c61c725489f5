// Data sources: a seekable sequence of bytes behind one interface, so that
// one routine serves a file on disk and a message held in memory alike.
// tDatasourceAbs holds what works through the interface alone (windowed
// text search, MIME header search, line reading and writing, copying);
// tMemDatasource keeps the bytes in a TMemoryStream, tFileDatasource in a
// local file. A data source is used by one thread at a time.
//
// Offsets: -1 works at the position and advances it; any other value is an
// absolute offset (memory: the stream's rule, the position unchanged; file:
// a seek from the beginning, the position then follows the transfer).
#pragma once

#include "lib_base/diskman.h"
#include "lib_base/memstream.h"
#include "lib_base/stringz.h"

// The open mode of a data source; on a memory source 0 and 2 both empty it.
enum OpenMsgType : int { omtClosed = 0, omtRead = 1, omtCreate = 2, omtAppend = 3 };
// Seek origins of ValidSeek.
enum : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class tDatasourceAbs {
 public:
  tDatasourceAbs() = default;
  virtual ~tDatasourceAbs();
  tDatasourceAbs(const tDatasourceAbs&) = delete;
  tDatasourceAbs& operator=(const tDatasourceAbs&) = delete;

  virtual tDatasourceAbs* clone(const char* name) = 0;
  virtual int Open(int mode) = 0;
  virtual int Close() = 0;
  // Reads one line (LF, CR LF or CR ends it) into buf (at most size - 1
  // bytes, terminated; cut drops the line end) and returns the bytes it
  // consumed: 0 at the end, -1 for a null buffer. A longer line comes back
  // in pieces.
  virtual int ReadLine(char* buf, unsigned size, bool cut);
  virtual long ReadLine64(char* buf, unsigned long size, bool cut);
  // Writes text and "\r\n" unless it already ends with CR or LF; -1 when a
  // write fails, else min(length, size - position) as they were before.
  virtual int WriteLine(const char* text);
  virtual unsigned Size() = 0;
  // Makes room for n bytes (memory); nothing on a file.
  virtual void Size(unsigned n) = 0;
  virtual void Size64(unsigned long n) = 0;
  virtual unsigned Read(void* dst, unsigned n, int offset = -1) = 0;
  virtual long Read64(void* dst, unsigned long n, long offset = -1) = 0;
  virtual unsigned Write(const void* src, unsigned n, int offset = -1) = 0;
  virtual long Write64(const void* src, unsigned long n, long offset = -1) = 0;
  // Moves to n from the origin when the target lies within the data and
  // returns it; -1 (nothing moved) otherwise.
  virtual int ValidSeek(int n, int origin) = 0;
  virtual long ValidSeek64(long n, int origin) = 0;
  virtual unsigned Position() = 0;
  virtual long Position64() = 0;
  virtual unsigned Position(unsigned n) = 0;
  virtual long Position64(long n) = 0;
  // The offset of the first match of pattern at or after start, or -1. A
  // match must end within start + limit (0: no limit) and never spans a NUL
  // byte. The source is read in overlapping windows of 4,095 bytes. A
  // negative limit is refused with an assertion.
  virtual int Find(const char* pattern, int start, bool caseSensitive, int limit);
  // Find with 64-bit offsets; a negative limit counts as none.
  virtual long Find64(const char* pattern, long start, bool caseSensitive, long limit);
  // The offset of a header field's name ("\r\n" field ":" any case, or the
  // field at the very start), or -1.
  virtual int FindMIMEField(const char* field, int start, int limit);
  virtual int SeekFromBeginning(int n) = 0;
  virtual int SeekFromEnd(int n) = 0;
  virtual int SeekFromCurrent(int n) = 0;
  // Appends everything src holds at this source's position; both end at 0.
  virtual void CopyData(tDatasourceAbs& src);
  virtual void CopyData(TMemoryStream& src);

  int mode = omtClosed;

 protected:
  long FindFrom(const char* pattern, long start, bool caseSensitive, long limit);
};

// Bytes in memory. Seeks clamp to the data instead of failing.
class tMemDatasource : public tDatasourceAbs, public TMemoryStream {
 public:
  // Starts with a copy of the bytes (the position after them) and the name.
  tMemDatasource(const void* bytes = nullptr, unsigned count = 0, const char* name = nullptr);

  // A new source with a copy of all bytes and of this source's name (the
  // argument is not used); this source's position ends at the end.
  tDatasourceAbs* clone(const char* name) override;
  virtual tMemDatasource* clone64(const char* name);
  // Mode 3 keeps the data with the position at the end, mode 1 at 0, any
  // other mode empties it. Always 0.
  int Open(int mode) override;
  virtual int Open64(int mode);
  int Close() override;
  unsigned Size() override;
  virtual unsigned long Size64();
  void Size(unsigned n) override;
  void Size64(unsigned long n) override;
  unsigned Read(void* dst, unsigned n, int offset = -1) override;
  long Read64(void* dst, unsigned long n, long offset = -1) override;
  unsigned Write(const void* src, unsigned n, int offset = -1) override;
  long Write64(const void* src, unsigned long n, long offset = -1) override;
  int ValidSeek(int n, int origin) override;
  long ValidSeek64(long n, int origin) override;
  unsigned Position() override;
  long Position64() override;
  unsigned Position(unsigned n) override;
  long Position64(long n) override;
  int SeekFromBeginning(int n) override;
  int SeekFromEnd(int n) override;
  int SeekFromCurrent(int n) override;
  using tDatasourceAbs::CopyData;
  // Replaces the data by src's data bytes (src's cursor untouched); position 0.
  void CopyData(TMemoryStream& src) override;

  const char* Name() const { return name.Str(); }

 private:
  tString name;  // at most kMaxPathBuffer - 1 characters
};

// Bytes in a local file, open between Open and Close under one handle. On a
// closed source reads fail and writes write nothing.
class tFileDatasource : public tDatasourceAbs, public tDiskManLocal {
 public:
  // The second text is not used.
  explicit tFileDatasource(const char* name, const char* unused = nullptr);
  ~tFileDatasource() override;

  // A closed copy in the named file, or in a new temporary file ("QB_" in
  // the system temporary folder) when no name is given; null when that
  // file cannot be made. This source ends at position 0.
  tDatasourceAbs* clone(const char* name) override;
  // 0 when a file is open afterwards, 1 when not: mode 1 reads an existing
  // file, 2 creates or empties it, 3 appends to an existing one.
  int Open(int mode) override;
  int Close() override;
  unsigned Size() override;
  virtual unsigned long Size64();
  void Size(unsigned n) override;
  void Size64(unsigned long n) override;
  unsigned Read(void* dst, unsigned n, int offset = -1) override;
  long Read64(void* dst, unsigned long n, long offset = -1) override;
  unsigned Write(const void* src, unsigned n, int offset = -1) override;
  long Write64(const void* src, unsigned long n, long offset = -1) override;
  int ValidSeek(int n, int origin) override;
  long ValidSeek64(long n, int origin) override;
  unsigned Position() override;
  long Position64() override;
  unsigned Position(unsigned n) override;
  long Position64(long n) override;
  // Seek without range checks; each returns the position before the seek.
  int SeekFromBeginning(int n) override;
  int SeekFromEnd(int n) override;
  int SeekFromCurrent(int n) override;

  const char* Name() const { return name.Str(); }
  int Handle() const { return handle; }
  // Passed to FileOpen: opens for reading only.
  bool readOnly = false;

 private:
  bool IsOpen() const { return handle > 0; }

  tString name;  // at most kMaxPathBuffer - 1 characters
  int handle = -1;
};
