// What the value model uses of the statement and call nodes.
#pragma once

#include "vm/instrvar.h"

// Placeholder: the statement and call nodes (tAssign, tUniConstArrayElement, tNorelFactory) replace this file.

// An assignment node; its target node (owned) names the objects it stores.
class tAssign : public tInstrVar {
 public:
  explicit tAssign(tInstrVar* target_) : target(target_) {}
  ~tAssign() override { delete target; }
  int eType() override { return 36; }

  tInstrVar* target;
};

// An array element with a constant index; owns the array node.
class tUniConstArrayElement : public tInstrVar {
 public:
  tUniConstArrayElement(tInstrVar* arrayNode_, int index_) : arrayNode(arrayNode_), index(index_) {}
  ~tUniConstArrayElement() override { delete arrayNode; }

  tInstrVar* arrayNode;
  int index;
};

class tNorelFactory {
 public:
  // A new undefined value; the flag has no effect on it.
  static tInstrVar* getInstrVar(unsigned char flag) { return new tInstrVar(); }
};
