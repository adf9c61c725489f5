// NO-ERROR: a statement whose run-time errors are swallowed.
#pragma once

#include "vm/instrvar.h"
#include "vm/vmdiag.h"

// Placeholder: the dialect-support nodes of the expression subsystem replace this class; here it carries the fields its record needs.
class tNoErrorStmt : public tInstrVar {
 public:
  VM_CLASS_ALLOC("ablfuncs")
  using tInstrVar::tInstrVar;
  ~tNoErrorStmt() override;
  int eType() override { return 122; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* statement = nullptr;  // owned, may be missing
};
