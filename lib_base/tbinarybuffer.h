// tBinaryBuffer: a binary buffer over counted storage (tBinaryRef) that
// several buffers may share. The count is a plain integer: buffers sharing
// storage are used by one thread.
#pragma once

class tBinaryRef {
 public:
  tBinaryRef() = default;
  virtual ~tBinaryRef();
  tBinaryRef(const tBinaryRef&) = delete;
  tBinaryRef& operator=(const tBinaryRef&) = delete;

  // Replaces the bytes with n zero bytes (none for 0), then copies n bytes
  // of src when given. Asserts "Invalid binary buffer len" when the length
  // held now exceeds 2 MiB, and "Invalid binary buffer" when the new block
  // cannot be made (a negative n included).
  void SetBuf(const void* src, int n);

  unsigned char* data = nullptr;
  int len = 0;
  int refCount = 0;
};

class tBinaryBuffer {
 public:
  tBinaryBuffer() = default;
  virtual ~tBinaryBuffer();
  tBinaryBuffer(const tBinaryBuffer&) = delete;
  tBinaryBuffer& operator=(const tBinaryBuffer&) = delete;

  // Shares `storage` (its count + 1) and drops the old storage (deleted when
  // its count falls to 0). Null leaves the buffer empty.
  virtual tBinaryBuffer& operator=(tBinaryRef* storage);

  // Without storage: new storage of n zero bytes. Shorter storage grows to n
  // bytes keeping its bytes (the rest zero); longer storage only reports n.
  // Shared storage changes for every sharer.
  void SetLen(int n);

  int Len() const { return ref ? ref->len : 0; }
  unsigned char* Data() const { return ref ? ref->data : nullptr; }

  tBinaryRef* ref = nullptr;

 private:
  void Drop();
};
