// Inline built-ins: calls of a few heavy-use built-ins compiled into nodes
// that hold their argument nodes directly.
#pragma once

#include "vm/instrvar.h"
#include "vm/vmdiag.h"

// Placeholder: the inline built-in nodes of the expression subsystem replace these classes; here they carry the fields their records need and refuse to run.

// One to three argument slots (owned, each may be missing); the record has
// one presence flag and node per slot of the class.
class tOneParmInstr : public tInstrVar {
 public:
  VM_CLASS_ALLOC("parmiv")
  using tInstrVar::tInstrVar;
  ~tOneParmInstr() override;
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // Every slot of the class holds a constant (type code 25 or 121).
  bool canOptimize();
  virtual int slotCount() { return 1; }

  tInstrVar* parms[3] = {nullptr, nullptr, nullptr};
  unsigned char ownsParms = 1;
};

class tTwoParmInstr : public tOneParmInstr {
 public:
  using tOneParmInstr::tOneParmInstr;
  int slotCount() override { return 2; }
};

class tThreeParmInstr : public tTwoParmInstr {
 public:
  using tTwoParmInstr::tTwoParmInstr;
  int slotCount() override { return 3; }
};

template <int Code, class Base>
class tInlineCoded : public Base {
 public:
  using Base::Base;
  int eType() override { return Code; }
};

using tSubStrTwoParms = tInlineCoded<80, tTwoParmInstr>;
using tSubStrThreeParms = tInlineCoded<81, tThreeParmInstr>;
using tTrim = tInlineCoded<82, tOneParmInstr>;
using tRTrim = tInlineCoded<83, tOneParmInstr>;
using tLTrim = tInlineCoded<84, tOneParmInstr>;
using tLower = tInlineCoded<85, tOneParmInstr>;
using tUpper = tInlineCoded<86, tOneParmInstr>;
using tLen = tInlineCoded<87, tOneParmInstr>;
using tRound = tInlineCoded<88, tTwoParmInstr>;
using tVal = tInlineCoded<89, tOneParmInstr>;
using tStrZero = tInlineCoded<90, tThreeParmInstr>;
using tDbSelectArea = tInlineCoded<91, tOneParmInstr>;
