// BREAK and THROW: the nodes that leave a BEGIN SEQUENCE, and the exception
// object that carries them out of the statements in between.
#pragma once

#include "vm/nodes/blocks.h"

// BREAK: thrown as a copy that carries the value (no expression).
class tBreak : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  tBreak(const tBreak& other) : tReturn(other) {}
  int eType() override { return 73; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* walkNode(eWalkOp, void*) override { return this; }
};

// THROW: raises the run-time error the thrown object describes, then
// throws a copy of itself, which TRY catches (and, being a BREAK, a
// sequence in between).
class tNorelThrow : public tBreak {
 public:
  using tBreak::tBreak;
  tNorelThrow(const tNorelThrow& other) : tBreak(other) {}
  int eType() override { return 103; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};
