// Compiled code blocks as nodes of a program.
#pragma once

#include "vm/interfunct.h"
#include "vm/vmdiag.h"

// Placeholder: the compiled code blocks of the statement subsystem replace these classes; here they carry the fields their records need.

// A compiled block: a function body with its source text (interned). Its
// record is the function base record, then the source text; its body is
// always read with it.
class tCodeBlockRef : public tInterFunctionAbs {
 public:
  int eType() override { return 69; }
  const char* name() override { return source ? source : ""; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  const char* source = nullptr;
};

// A code-block literal: the compiled block (owned).
class tCodeBlockInstr : public tInstrVar {
 public:
  VM_CLASS_ALLOC("codeblock")
  using tInstrVar::tInstrVar;
  ~tCodeBlockInstr() override;
  int eType() override { return 70; }
  void save(tInstrVarStream* stream) override;
  // Also lists the block with the program being read.
  void load(tInstrVarStream* stream) override;

  tCodeBlockRef* block = nullptr;
};
