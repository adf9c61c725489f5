#include "vm/env/fcslist.h"

#include <cstdio>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/dblround.h"
#include "lib_base/memacct.h"

namespace {

// The bisection of a sorted pointer table by a text key (byte order).
template <class T, class Key>
bool Bisect(const tArray<T>& list, const char* wanted, Key key, int& position) {
  int low = 0, high = list.Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int order = strcmp(key(list[middle]), wanted);
    if (order == 0) {
      position = middle;
      return true;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  position = low;
  return false;
}

void InsertAt(tArray<tFunctionCallLineStat>& list, tFunctionCallLineStat* item, int position) {
  if (position >= list.Count())
    list.Add(item);
  else
    list.Insert(item, position);
}

}  // namespace

bool tFunctionCallLineStatArr::Find(const char* key, int& position) const {
  return Bisect(*this, key, [](tFunctionCallLineStat* p) { return p->key.Str(); }, position);
}

tFunctionCallStat* tFCSList::Find(const char* function) const {
  int position = 0;
  return Bisect(*this, function ? function : "", [](tFunctionCallStat* f) { return f->function.Str(); }, position)
             ? (*this)[position]
             : nullptr;
}

void tFCSList::FunctionCall(const char* program, const char* function, int line, double seconds, const char* caller,
                            int kind, long memory) {
  if (kind >= 0 && kind <= 3) {
    ++counts[kind];
    times[kind] += seconds;
  }
  const char* name = function ? function : "";
  int position = 0;
  tFunctionCallStat* entry = nullptr;
  if (Bisect(*this, name, [](tFunctionCallStat* f) { return f->function.Str(); }, position)) {
    entry = (*this)[position];
  } else {
    entry = new tFunctionCallStat();
    entry->function = name;
    entry->program = program ? program : "";
    if (position >= Count())
      Add(entry);
    else
      Insert(entry, position);
  }
  // The place key in a fixed buffer: the caller cut so that the key keeps
  // to 254 characters.
  char number[16];
  snprintf(number, sizeof number, ":%d", line);
  char key[255];
  const char* from = caller ? caller : "#NULL#";
  const size_t room = sizeof key - 1 - strlen(number);
  size_t fromLength = strlen(from);
  if (fromLength > room) fromLength = room;
  memcpy(key, from, fromLength);
  strcpy(key + fromLength, number);
  if (entry->places.Find(key, position)) {
    tFunctionCallLineStat* place = entry->places[position];
    ++place->calls;
    place->total += seconds;
    if (seconds > place->longest) place->longest = seconds;
    place->memory += memory;
  } else {
    auto* place = new tFunctionCallLineStat();
    place->line = line;
    place->caller = tString(from, static_cast<unsigned char>(0), static_cast<unsigned long>(fromLength));
    place->key = key;
    place->total = place->longest = seconds;
    place->memory = memory;
    InsertAt(entry->places, place, position);
  }
  ++entry->calls;
  entry->total += seconds;
  if (seconds > entry->longest) entry->longest = seconds;
  if (memory != 0) entry->memory += memory;
  const long long used = vekgetusedmem();
  if (used > lastMark + 32768) {
    lastMark = used;
    auto* mark = new tFunctionMemStat();
    mark->function = name;
    mark->program = program ? program : "";
    mark->caller = caller ? caller : "NULL";
    mark->line = line;
    mark->memory = used;
    memoryMarks.Add(mark);
  }
}

int tFCSList::Compare(void* a, void* b, void*) {
  return strcmp(static_cast<tFunctionCallStat*>(a)->function.Str(), static_cast<tFunctionCallStat*>(b)->function.Str());
}

int tFCSList::CompareElapTime(void* a, void* b, void*) {
  auto average = [](tFunctionCallStat* f) { return f->calls ? f->total / f->calls : 0.0; };
  const double difference =
      xbround(average(static_cast<tFunctionCallStat*>(b)) - average(static_cast<tFunctionCallStat*>(a)));
  return difference > 0 ? 1 : difference < 0 ? -1 : 0;
}

int tFCSList::CompareCallCnt(void* a, void* b, void*) {
  const int left = static_cast<tFunctionCallStat*>(a)->calls, right = static_cast<tFunctionCallStat*>(b)->calls;
  return left < right ? 1 : left > right ? -1 : 0;
}

void tFCSList::QuickSort(tFunctionCallStat** items, int first, int last, void* context,
                         int (*compare)(void*, void*, void*)) {
  for (int k = first; k <= last; ++k)
    if (!items[k]) DoAssert("fcslist", __LINE__, "Array element cannot be NULL", 0);
  while (first < last) {
    int i = first, j = last;
    tFunctionCallStat* pivot = items[(first + last) / 2];
    while (i <= j) {
      while (compare(items[i], pivot, context) < 0) ++i;
      while (compare(items[j], pivot, context) > 0) --j;
      if (i <= j) {
        tFunctionCallStat* kept = items[i];
        items[i++] = items[j];
        items[j--] = kept;
      }
    }
    // The left part by recursion, the right one by the loop.
    if (first < j) QuickSort(items, first, j, context, compare);
    first = i;
  }
}
