#include "vm/env/rpomanager.h"

#include <strings.h>

#include "lib_base/sortedfind.h"

bool tAppMapArray::Find(const char* rpoPath, int& pos) {
  tCSLocker hold(lock);
  const char* key = rpoPath ? rpoPath : "";
  return SortedFind(Count(), [&](int i) { return strcasecmp(items[i]->rpoFileName.Str(), key); }, pos);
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
