// tAutoChar: a guarded scratch character buffer. The block holds a 32-bit
// guard, the data, and another guard; both guards hold 0xFDFD, and every
// operation that could write past the data refuses with an assertion that
// names the file and line given at construction.
#pragma once

class tAutoChar {
 public:
  tAutoChar(const char* file, int line, int size = 0);
  // Checks both guards, then releases the block.
  ~tAutoChar() noexcept(false);
  tAutoChar(const tAutoChar&) = delete;
  tAutoChar& operator=(const tAutoChar&) = delete;

  // A new block of n data bytes keeping the first min(n, old size) bytes.
  void setSize(int n);
  int getSize() const { return size; }
  char* data() { return block ? block + 4 : nullptr; }

  // count must leave room for a terminator (count + 1 <= size).
  void memcpy(const void* source, int count);
  void memset(int value, int count);
  void strncpy(const char* source, int count);
  void strcat(const char* source);
  char& operator[](int i);
  // Asserts when a guard was overwritten.
  void CheckBuffer() const;

 private:
  [[noreturn]] void Fail(const char* message) const;

  char* block = nullptr;
  const char* file;
  int line;
  int size = 0;
};
