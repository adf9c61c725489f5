// Work-area alias nodes.
#pragma once

#include "vm/operators.h"

// Placeholder: the alias nodes of the statement subsystem replace these classes; here they carry the fields their records need.

// alias->expression: the alias and the expression as operands.
using tSelectAlias = tSumCoded<62>;
using tSelectAliasExpr = tSumCoded<63>;

// alias->field with all three names known at compile time (interned).
class tConstSelectAlias : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  int eType() override { return 99; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  const char* names[3] = {nullptr, nullptr, nullptr};
};
