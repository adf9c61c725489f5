// The program map's containers: byte order by source, folded order by name.
#include <cstring>

#include "compiler/repository/appmap.h"
#include "lib_base/sortedfind.h"
#include "lib_base/vekmem.h"

namespace Halvor::RPO {

namespace {
constexpr char kAppMap[] = "appmap";
constexpr int kMapEntryMem = 40;  // memory type of the map's entries
}  // namespace

int CompareBytes(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : ""); }

int CompareFolded(const char* a, const char* b, int n) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (int i = 0; i < n; ++i) {
    const int fx = x[i] & 0xDF;
    const int fy = y[i] & 0xDF;
    if (fx == 0 || fy == 0) return fx == fy ? 0 : (fx == 0 ? -1 : 1);
    if (fx != fy) return fx < fy ? -1 : 1;
  }
  return 0;
}

void* tPrgFunctXRefEle::operator new(size_t size) {
  void* block = _vekmalloc(size, kMapEntryMem, kAppMap, __LINE__);
  if (!block) DoAssertAllocFailure(kAppMap, __LINE__, size);
  memset(block, 0, size);
  return block;
}

void tPrgFunctXRefEle::operator delete(void* block) { _vekfree(block, kMapEntryMem, kAppMap, __LINE__); }

namespace {

// The byte-order insertion place of `name` among the sources of `items`.
template <class Ele>
int SourcePlace(Ele** items, int count, const char* name) {
  if (count == 0) return 0;
  if (!name || !*name) {
    int hi = count - 1;
    for (;;) {
      const int mid = hi / 2;
      if (!items[mid]->source || !*items[mid]->source) return mid;
      if (hi < 2) return 0;
      hi = mid - 1;
    }
  }
  int at = 0;
  SortedFind(count, [&](int i) { return CompareBytes(items[i]->source, name); }, at);
  return at;
}

template <class Ele>
bool SourceFind(Ele** items, int count, const char* name, int& pos) {
  return SortedFind(count, [&](int i) { return CompareBytes(items[i]->source, name); }, pos);
}

template <class Array, class Ele>
Ele* InsertAt(Array& array, Ele* ele, int pos) {
  if (pos >= array.Count())
    array.tArray<Ele>::Add(ele);
  else
    array.Insert(ele, pos);
  return ele;
}

}  // namespace

tPrgFunctXRefEle* tSrcIndex::Add(tPrgFunctXRefEle* ele) {
  if (!ele) return nullptr;
  return InsertAt(*this, ele, SourcePlace(items, count, ele->source));
}

bool tSrcIndex::FindSource(const char* source, int& pos) const { return SourceFind(items, count, source, pos); }

void tResNameXRef::RemoveRes(const char* name) {
  if (!name) return;
  int pos = 0;
  while (FindSource(name, pos)) delete Remove(pos);
}

tPrgFunctXRefEle* tFuncIndex::Add(tPrgFunctXRefEle* ele) {
  if (!ele) return nullptr;
  if (count == 0) {
    tArray::Add(ele);
    return ele;
  }
  if (keyLen == 0) return items[(count - 1) / 2];
  int at = 0;
  if (SortedFind(count, [&](int i) { return CompareFolded(items[i]->name, ele->name, keyLen); }, at))
    return items[at];
  return InsertAt(*this, ele, at);
}

bool tFuncIndex::Find(const char* name, int& pos, int len) const {
  if (count == 0) {
    pos = 0;
    return false;
  }
  const int n = len == -1 ? keyLen : len;
  if (n == 0) {
    pos = (count - 1) / 2;
    return true;
  }
  return SortedFind(count, [&](int i) { return CompareFolded(items[i]->name, name, n); }, pos);
}

void tFuncIndex::RemoveFunc(tPrgFunctXRefEle* ele) {
  if (!ele || count == 0) return;
  int pos = 0;
  if (!Find(ele->name, pos, -1)) return;
  // Another element of the same key keeps its slot: only `ele` leaves.
  if (items[pos] == ele) Remove(pos);
}

void tPrgFunctXRef::Destroy() {
  nameIndex.Destroy();
  tSrcIndex::Destroy();
}

void tPrgFunctXRef::Capacity(int n) {
  SetCapacity(n);
  nameIndex.SetCapacity(n);
}

void tPrgFunctXRef::AddBoth(tPrgFunctXRefEle* ele) {
  if (!ele) return;
  Add(ele);
  nameIndex.Add(ele);
}

const char* tPrgFunctXRef::PoolCopy(const char* text) {
  if (!text) text = "";
  return names->strDup(text, static_cast<int>(strlen(text)));
}

void tPrgFunctXRef::RemoveSrc(const char* source) {
  if (!source) return;
  int pos = 0;
  while (FindSource(source, pos)) {
    tPrgFunctXRefEle* ele = Remove(pos);
    int slot = 0;
    const bool filed = nameIndex.Find(ele->name, slot, -1) && nameIndex[slot] == ele;
    nameIndex.RemoveFunc(ele);
    if (filed) {
      // An element of another source with the same key was kept out of the
      // index while this one held the key; it is filed now.
      for (int i = 0; i < count; ++i)
        if (CompareFolded(items[i]->name, ele->name, nameIndex.keyLen) == 0 && items[i]->name) {
          nameIndex.Add(items[i]);
          break;
        }
    }
    delete ele;
  }
}

tPrgFunctCallEle* tPrgFunctCall::Add(tPrgFunctCallEle* ele) {
  if (!ele) return nullptr;
  return InsertAt(*this, ele, SourcePlace(items, count, ele->source));
}

bool tPrgFunctCall::FindSource(const char* source, int& pos) const { return SourceFind(items, count, source, pos); }

void tPrgFunctCall::RemoveSrc(const char* source) {
  if (!source) return;
  int pos = 0;
  while (FindSource(source, pos)) delete Remove(pos);
}

}  // namespace Halvor::RPO
