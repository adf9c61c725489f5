#include "vm/rpomanager.h"

#include <strings.h>

bool tAppMapArray::Find(const char* rpoPath, int& pos) {
  tCSLocker hold(lock);
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = strcasecmp(items[mid]->rpoFileName.Str(), rpoPath ? rpoPath : "");
    if (c == 0) {
      pos = mid;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  pos = lo;
  return false;
}

tAppMap* tAppMapArray::Add(tAppMap* map, int force) {
  if (!map) return nullptr;
  tCSLocker hold(lock);
  int pos = 0;
  if (Find(map->rpoFileName.Str(), pos) && !force) return items[pos];
  if (pos >= Count())
    tArray<tAppMap>::Add(map);
  else
    Insert(map, pos);
  return map;
}

void tAppMapArray::RemoveMap(tAppMap* map) {
  if (!map) return;
  tCSLocker hold(lock);
  int pos = 0;
  if (!Find(map->rpoFileName.Str(), pos)) return;
  delete Remove(pos);
}
