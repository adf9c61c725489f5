// tSymTab interns names: every distinct text is stored once, packed into
// large character pages, and every request for an equal text returns the
// same pointer. Names are never removed; pointers stay valid until the table
// is destroyed.
#pragma once

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"

// A character page. Its first 10 bytes are never written.
class tCharPage {
 public:
  explicit tCharPage(int size);
  ~tCharPage();
  tCharPage(const tCharPage&) = delete;
  tCharPage& operator=(const tCharPage&) = delete;

  // A name fits when the free bytes exceed its length + 1 (the name, its
  // terminator and at least one spare byte).
  bool Fits(int length) const { return size - used > length + 1; }

  char* data;
  int size;
  int used = 10;
  int names = 0;
};

// The pages of a table; the newest page is the current one.
class tCharPages : public tList<tCharPage> {
 public:
  static constexpr int kStandardSize = 524288;

  // Stores length characters of text and a terminator; returns the copy.
  char* strDup(const char* text, int length);

 private:
  tCharPage* NewPage(int size);
};

class tSymTab {
 public:
  tSymTab();
  virtual ~tSymTab();
  tSymTab(const tSymTab&) = delete;
  tSymTab& operator=(const tSymTab&) = delete;

  // The stored copy of name (upper-cased first when upper is set); null for
  // a null name. Runs under the table's lock while useLock is set.
  const char* getSymTabRef(const char* name, unsigned char upper);
  // The lookup itself; length 0 gives the empty text (not stored).
  const char* _getSymTabRef(const char* name, int length, unsigned char upper);
  // Binary search by unsigned byte order: true with the index of the equal
  // name, or false with the index where it would be inserted.
  bool Find(const char* text, int& index);

  int Count() const { return names.Count(); }
  const char* Name(int i) const { return names[i]; }

  tCriticalSection lock;
  tArray<char> names;
  tString scratch;
  tString empty;
  unsigned storedBytes = 0;
  unsigned lookups = 0;
  unsigned char useLock = 1;
  int busy = 0;   // 1 while a lookup runs; a second one entering is a collision
  int owner = 0;  // printed in the collision report
  tCharPages pages;
};
