// Statement lists: a node holding an owned list of nodes, and the label
// linker a routine body keeps for its jumps.
#pragma once

#include "vm/instrvar.h"

class tStackLinker;

// Placeholder: the environments' statement list replaces this class; here it carries the fields its record needs.
class tStatList : public tInstrVar {
 public:
  tStatList() = default;
  explicit tStatList(unsigned line_) : tInstrVar(line_) {}
  // n fresh undefined values.
  explicit tStatList(int n);
  ~tStatList() override;

  int eType() override { return 2; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Ignores null; a positive list line is lowered to a smaller node line.
  void Add(tInstrVar* node);
  int Count() const { return stats.Count(); }
  tInstrVar* operator[](int i) const { return stats[i]; }

  tAutoArray<tInstrVar> stats;
  tStackLinker* linker = nullptr;  // owned; none when the body has no labels
};

// A statement list that stands in for a missing one (same record).
class tStatListDummy : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 92; }
};
