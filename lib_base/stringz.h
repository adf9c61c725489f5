// tString: the engine's 8-bit, NUL-terminated text in a heap buffer that
// copies share until one of them writes (copy-on-write).
//
// Buffer growth is exact: Unlink(n) leaves capacity n + 1 with no reserve.
// The reference count is a plain integer: strings that share a buffer across
// threads are copied and released under their owner's lock.
//
// A constant string shares a text it does not count. A write to it is
// reported through _strfatal and then goes on on a private copy of its text.
#pragma once

#include <cstddef>

// The shared buffer: one heap block of capacity + 24 bytes (this 20-byte
// header, the text area, 4 spare bytes).
struct tStrRef {
  int count;     // strings sharing the buffer
  int capacity;  // bytes for the text including its terminator
  int length;    // characters in the text; text()[length] is NUL
  unsigned char reserved[8];

  char* text() { return reinterpret_cast<char*>(this + 1); }
  const char* text() const { return reinterpret_cast<const char*>(this + 1); }

  // A new buffer with count 1 holding `length` bytes of source (when given).
  // The flag is ignored.
  static tStrRef* Alloc(int capacity, unsigned char flag, int length, const char* source);
  static void Free(tStrRef* ref);

  // The one empty buffer of every string that owns none: never counted,
  // written or freed.
  static tStrRef& nullref;
};
static_assert(sizeof(tStrRef) == 20, "the string buffer header is 20 bytes");

// The size check of string growth and of several conversions (50 MiB).
extern unsigned glbMaxStringSize;
// Code page of UpperCP/LowerCP: 0 Windows-1252, 1 Windows-1251, other: none.
// Per thread, so that one environment's setting leaves the other sessions'
// conversions alone.
extern thread_local int glbUsedEncodingVar;

class tString {
 public:
  // Empty, owning no buffer.
  tString() : ref(&tStrRef::nullref), constant(0), sizeCheck(1) {}
  // n below 1: empty. Otherwise capacity n + 3, holding n - 1 copies of
  // the character fill (empty when fill is NUL). fill is an int so that
  // tString(0, 0) picks this form.
  explicit tString(int n, int fill = 0, unsigned char = 0);
  // The buffer-size form: s null: empty (capacity n + 1 when n > 0).
  // Otherwise s whole when strlen(s) < n, else its first n - 1 characters.
  tString(const char* s, int n);
  // The first n bytes of s (all of it when n is 0); s null: empty.
  tString(const char* s, unsigned char = 0, unsigned long n = 0);
  // Shares src's buffer; a constant src is copied.
  inline tString(const tString& src, unsigned char = 0);
  inline virtual ~tString();

  // Always 0; no class overrides it.
  virtual int Kind() const { return 0; }

  static void* operator new(size_t size);
  static void operator delete(void* block);

  inline tString& operator=(const tString& src);
  tString& operator=(const char* s);

  // Reading.
  int Len() const { return ref->length; }
  const char* Str() const { return ref->text(); }
  int Capacity() const { return ref->capacity; }
  int RefCount() const { return ref->count; }
  bool IsConst() const { return constant != 0; }
  bool IsNullRef() const { return ref == &tStrRef::nullref; }
  tStrRef* Ref() const { return ref; }
  // Writable text: valid for writing only after Unlink made the buffer private.
  char* Data() { return ref->text(); }
  // Sets the length of a private buffer and terminates the text there
  // (for writers that filled Data()); n must lie below the capacity.
  void SetLength(int n);

  char& operator[](int i);
  char operator[](int i) const;
  long atoi() const;
  bool IsEmptyString() const;
  tString Copy(int pos) const;
  tString Copy(int pos, int n) const;

  // Buffer management.
  void Unlink(int n);
  void Unlink(tStrRef& other);
  void mpCleanUp();
  void createCopy(const tString& src);
  // Points at `text` without counting it and marks the string constant; the
  // caller keeps `text` alive and unchanged for the string's life.
  void SetConstRef(tStrRef& text);

  // Assignment and formatting.
  tString& sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void assign(int v);
  void assign(double v);

  // Editing.
  void GetSubStr(const tString& src, int pos, int n);
  void Remove(int pos, int n);
  void Insert(int pos, const tString& s);
  void Insert(int pos, const char* s, int n = 0);
  tString& Concat(const tString& s);
  tString& Concat(const char* s, int n = 0);
  tString& Concat(char c);
  tString operator+(const char* s) const;
  tString operator+(const tString& s) const;
  tString& operator+=(char c);
  tString& operator+=(const char* s) { return Concat(s, 0); }
  tString& operator+=(const tString& s);
  void Move(int pos, const char* s, int n = 0);
  void FillChar(char c, int n = 0);
  void FillWith(char c, int n);
  void FillWith_S(char c, int n);
  void Replace(char a, char b);
  void Replace(const char* find, const char* repl);
  void Replace(const tString& find, const tString& repl);
  void ReplaceFirst(const tString& find, const tString& repl);
  void Trim();
  void RTrim();
  void LTrim();
  void Upper();
  void Lower();
  void UpperCP();
  void LowerCP();
  // Sets this (empty) string to the next word of text; see stringz.cpp.
  tString& nextWord(const char* text, const char* separators);

  static const unsigned char _toUpperASCII[256];
  static const unsigned char _toLowerASCII[256];
  static const unsigned char _toUpper1252[256];
  static const unsigned char _toLower1252[256];
  static const unsigned char _toUpper1251[256];
  static const unsigned char _toLower1251[256];

 protected:
  // Takes over an allocated buffer.
  explicit tString(tStrRef* owned);
  // The write protocol: a constant string reports the write and goes on.
  void CheckConst(int line) const;
  // Drops the current buffer (a constant one uncounted) and points at nullref.
  void DropRef();
  // The copy constructor's path for a constant source.
  void CopyConstant(const tString& src);
  void MapCase(const unsigned char* map);
  bool Holds(const char* p) const;

  tStrRef* ref;
  unsigned char constant;
  unsigned char sizeCheck;
};

// Copies, assignments and destruction of counted strings run by the million
// (token texts); their common case stays inline, the rest goes through the
// out-of-line paths.

inline tString::tString(const tString& src, unsigned char) : ref(&tStrRef::nullref), constant(0), sizeCheck(1) {
  if (&src == this) return;
  if (src.constant) {
    CopyConstant(src);
    return;
  }
  ref = src.ref;
  if (ref != &tStrRef::nullref) ++ref->count;
}

inline tString::~tString() {
  if (!constant && ref != &tStrRef::nullref && ref->count > 1)
    --ref->count;
  else
    DropRef();
}

inline tString& tString::operator=(const tString& src) {
  tStrRef* old = ref;
  tStrRef* next = src.ref;
  if (&src != this && !constant && !src.constant && next && (old == &tStrRef::nullref || old->count > 1)) {
    if (old != &tStrRef::nullref) --old->count;
    ref = next;
    if (next != &tStrRef::nullref) ++next->count;
  } else {
    createCopy(src);
  }
  return *this;
}

tString itostrz(int v);
tString uitostrz(unsigned v);
tString itostrz64(long v);
