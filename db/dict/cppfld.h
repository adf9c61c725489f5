// Fields bound to memory: the value lives at an address in the storage the
// definition's CType names (a character buffer, 8-, 16- or 32-bit integers,
// a float or a double), converted to and from the engine's texts, numbers
// and dates. tMemFld owns its buffer; tBinaryFld holds a binary buffer
// instead of an address. DtEncode and DtDecode convert a date text to and
// from the packed 16-bit day count of the CType 8, AType 5 dates.
//
// A memo (AType 11) keeps a separately allocated, NUL-terminated buffer,
// which the field owns: it holds at least 11 bytes and always one byte
// more than ImplSize(), the larger of the definition's size and the memo's
// current length.
#pragma once

#include "db/dict/afld.h"
#include "lib_base/tbinarybuffer.h"

namespace Halvor::DB {

// Field buffers: zero-filled, from the tracked allocator (an allocation
// failure asserts). A memo's buffer is replaced through these.
void* NewFieldBuffer(int bytes);
void FreeFieldBuffer(void* buffer);

class tCppFld : public aImplFld {
 public:
  tCppFld(aImplFile* table, dVar* definition, void* address_);
  ~tCppFld() override;
  tCppFld(const tCppFld&) = delete;
  tCppFld& operator=(const tCppFld&) = delete;
  using aFld::operator=;

  virtual void SetAddr(void* address_) { address = address_; }
  virtual void* GetAddr() { return address; }
  // ImplSize() bytes from `source` to the value.
  virtual void CopyFrom(const void* source);
  // At most ImplSize() bytes of the value to `target`.
  virtual void CopyTo(void* target, int count);
  // Blanks, 0, or a float that rounds to 0; any other CType.
  virtual bool IsEmpty();

  // For a character buffer, the larger of the size and a memo's length.
  int ImplSize() override;
  bool toMin() override;
  bool toMax() override;
  bool toNull() override;
  tString& toStr() override;
  double toDbl() override;
  int toLong() override;
  unsigned toULong() override;
  long toRecno() override;
  tBinaryBuffer* toBinary() override { return nullptr; }
  aFld& operator=(const char* text) override;
  aFld& operator=(tString& text) override;
  aFld& operator=(double number) override;
  aFld& operator=(int number) override;
  aFld& operator=(unsigned number) override;
  aFld& operator=(long number) override;
  aFld& operator=(tBinaryBuffer*) override { return *this; }

  void* address;
  tString* text = nullptr;  // what toStr answers, made on first use
  int length = 0;           // a memo's current length

 protected:
  tString& Text();
  // Stores `bytes` (width bytes) when they differ; true when they did.
  bool Put(const void* bytes, int width);
  bool PutFloat(double value);
  void AssignText(const char* bytes, int count, tString* given);
  void AssignMemo(const char* bytes, int count);
  void AssignWhole(long long value);
  double NaNChecked(double value);
  double Stored();
};

// A field that owns the buffer at its address.
class tMemFld : public tCppFld {
 public:
  using tCppFld::tCppFld;
  using tCppFld::operator=;
  ~tMemFld() override;
};

// A field whose value is a binary buffer shared by reference.
class tBinaryFld : public tCppFld {
 public:
  tBinaryFld(aImplFile* table, dVar* definition);
  using tCppFld::operator=;

  int ImplSize() override { return tCppFld::ImplSize() + 2; }
  bool toMin() override { return true; }
  bool toMax() override { return true; }
  // Lets the buffer go; 0.
  bool toNull() override;
  tString& toStr() override;
  tBinaryBuffer* toBinary() override { return &buffer; }
  bool IsEmpty() override { return buffer.Len() == 0; }
  void CopyFrom(const void*) override {}
  void CopyTo(void*, int) override {}
  // Shares the other field's buffer, or copies its text's bytes.
  aFld& operator=(aFld* other) override;
  aFld& operator=(const char* text) override;
  aFld& operator=(tString& text) override;
  aFld& operator=(double number) override;
  aFld& operator=(int number) override;
  aFld& operator=(unsigned number) override;
  aFld& operator=(long number) override;
  // Shares the other buffer's data.
  aFld& operator=(tBinaryBuffer* other) override;

  tBinaryBuffer buffer;
  tString binaryText;

 private:
  void SetBytes(const char* bytes, int count);
};

// The packed day count of a "YYYY/MM/DD" text (0 for another length);
// only the years 1900 to 1999 decode again, anything else to "1900/00/00".
unsigned short DtEncode(tString date);
tString DtDecode(unsigned short value);

}  // namespace Halvor::DB
