#include "vm/statlist.h"

#include "vm/factory.h"
#include "vm/stacklinker.h"

tStatList::tStatList(int n) {
  for (int i = 0; i < n; ++i) stats.Add(tNorelFactory::getInstrVar(0));
}

tStatList::~tStatList() { delete linker; }

void tStatList::Add(tInstrVar* node) {
  if (!node) return;
  stats.Add(node);
  if (line > 0 && node->line > 0 && node->line < line) line = node->line;
}
