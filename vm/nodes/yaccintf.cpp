#include "vm/nodes/yaccintf.h"

#include <cstring>

tYaccClassFactory glbYaccClassFactory = nullptr;

tString& tConstStrList::getConstTabRef(const tString& text) {
  const char* wanted = text.Str() ? text.Str() : "";
  int low = 0, high = texts.Count() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int order = strcmp(texts[mid]->Str(), wanted);
    if (order == 0) return *texts[mid];
    if (order < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  auto* copy = new tString(wanted);
  if (low >= texts.Count())
    texts.Add(copy);
  else
    texts.Insert(copy, low);
  return *copy;
}
