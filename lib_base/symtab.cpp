#include "lib_base/symtab.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/logtime.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"

static const char kSymFile[] = "../lib_base/symtab.hpp";

tCharPage::tCharPage(int size_) : data(nullptr), size(size_) {
  data = static_cast<char*>(_vekcalloc(static_cast<size_t>(size_), 1, mtSymPage, kSymFile, __LINE__));
  if (!data) DoAssertAllocFailure(kSymFile, __LINE__, static_cast<unsigned long>(size_));
}

tCharPage::~tCharPage() { _vekfree(data, mtSymPage, kSymFile, __LINE__); }

tCharPage* tCharPages::NewPage(int size) {
  auto* page = new tCharPage(size);
  AddNewest(page, true);
  return page;
}

char* tCharPages::strDup(const char* text, int length) {
  tCharPage* page = Newest() ? Newest()->item : NewPage(kStandardSize);
  if (page->size - page->used <= length) page = NewPage(kStandardSize);
  if (!page->Fits(length)) {
    // A name larger than a standard page gets a page of its own.
    if (static_cast<long long>(length) > static_cast<long long>(glbMaxStringSize))
      DoAssert(kSymFile, __LINE__,
               vekTr("Cannot allocate a new char page size. Check constant size configuration.").Str(), 0);
    page = NewPage(length > kStandardSize ? length + 12 : kStandardSize);
    if (!page->Fits(length))
      DoAssert(kSymFile, __LINE__, vekTr("Cannot allocate a new char page size with actual object").Str(), 0);
  }
  char* copy = page->data + page->used;
  memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  page->used += length + 1;
  ++page->names;
  return copy;
}

tSymTab::tSymTab() = default;

tSymTab::~tSymTab() = default;

const char* tSymTab::getSymTabRef(const char* name, unsigned char upper) {
  if (!name) return nullptr;
  tCSLocker hold(useLock ? &lock : nullptr);
  return _getSymTabRef(name, static_cast<int>(strlen(name)), upper);
}

const char* tSymTab::_getSymTabRef(const char* name, int length, unsigned char upper) {
  ++lookups;
  if (busy) {
    tString when;
    GetCurrentDateTime(when);
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s%u\n", when.Str(), vekTr("getSymTabRef Collision at ").Str(),
           vekThreadId(), vekTr(" Owner ").Str(), static_cast<unsigned>(owner));
    DoAssert(kSymFile, __LINE__, vekTr("*** GETSYMTABREF COLLISION ***").Str(), 0);
  }
  // Cleared on every way out, an assertion included, so that one failed
  // lookup does not turn every later one into a collision.
  struct BusyScope {
    int& flag;
    explicit BusyScope(int& f) : flag(f) { flag = 1; }
    ~BusyScope() { flag = 0; }
  } scope(busy);

  if (!name) return nullptr;
  if (length == 0) return empty.Str();
  scratch = name;
  if (upper) scratch.Upper();
  int index = 0;
  if (Find(scratch.Str(), index)) return names[index];
  char* stored = pages.strDup(scratch.Str(), scratch.Len());
  if (index < names.Count())
    names.Insert(stored, index);
  else
    names.Add(stored);
  storedBytes += static_cast<unsigned>(scratch.Len());
  return stored;
}

bool tSymTab::Find(const char* text, int& index) {
  int lo = 0;
  int hi = names.Count() - 1;
  const auto* key = reinterpret_cast<const unsigned char*>(text);
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const char* name = names.Items()[mid];
    if (!name) DoAssert(kSymFile, __LINE__, vekTr("invalid symbol found").Str(), 0);
    const auto* stored = reinterpret_cast<const unsigned char*>(name);
    int i = 0;
    while (key[i] && key[i] == stored[i]) ++i;
    const int diff = static_cast<int>(key[i]) - static_cast<int>(stored[i]);
    if (diff < 0) {
      hi = mid - 1;
    } else if (diff > 0) {
      lo = mid + 1;
    } else {
      index = mid;
      return true;
    }
  }
  index = lo;
  return false;
}
