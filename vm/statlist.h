// A statement list: a node holding an owned list of nodes.
#pragma once

#include "vm/instrvar.h"

// Placeholder: the environments' statement list (tStatList) replaces this class.
class tStatList : public tInstrVar {
 public:
  tStatList() = default;
  // n fresh undefined values.
  explicit tStatList(int n);
  ~tStatList() override = default;

  int eType() override { return 2; }
  // Ignores null; a positive list line is lowered to a smaller node line.
  void Add(tInstrVar* node);
  int Count() const { return stats.Count(); }
  tInstrVar* operator[](int i) const { return stats[i]; }

  tAutoArray<tInstrVar> stats;
};
