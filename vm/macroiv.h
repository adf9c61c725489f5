// Macro nodes: names and expressions compiled at run time.
#pragma once

#include "vm/instrvar.h"
#include "vm/vmdiag.h"

class tStatList;

// Placeholder: the macro nodes of the expression subsystem replace these classes; here they carry the fields their records need.

// The macro base: its texts are not stored, so its record is the base record.
class tMacroAbs : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  int eType() override { return 52; }

  tString prefix;
  tString suffix;
  tString text;
  unsigned char hasAffixes = 0;
};

// &name: the macro variable's name (interned) and its bucket hash.
class tMacro : public tMacroAbs {
 public:
  using tMacroAbs::tMacroAbs;
  int eType() override { return 53; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  const char* varName = nullptr;
  unsigned hash = 0;
};

// &( expression ): the expression (owned).
class tMacroExpr : public tMacroAbs {
 public:
  using tMacroAbs::tMacroAbs;
  ~tMacroExpr() override;
  int eType() override { return 54; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* expr = nullptr;
  // Set by an alias expression: an inner variable is yielded itself.
  unsigned char passThrough = 0;
};

// A name made of a macro and a text: two nodes (owned).
class tCompMacroLeft : public tInstrVar {
 public:
  VM_CLASS_ALLOC("macroiv")
  using tInstrVar::tInstrVar;
  ~tCompMacroLeft() override;
  int eType() override { return 55; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* first = nullptr;
  tInstrVar* second = nullptr;
};

class tCompMacroRight : public tCompMacroLeft {
 public:
  using tCompMacroLeft::tCompMacroLeft;
  int eType() override { return 56; }
};

// The same with an identifier as the text, and the alias mode byte.
class tIdentMacroLeft : public tCompMacroLeft {
 public:
  using tCompMacroLeft::tCompMacroLeft;
  int eType() override { return 57; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  char aliasMode = 0;
};

class tIdentMacroRight : public tIdentMacroLeft {
 public:
  using tIdentMacroLeft::tIdentMacroLeft;
  int eType() override { return 58; }
};

// &name( arguments ): the expression naming the function and the arguments (owned).
class tMacroFunctionCall : public tInstrVar {
 public:
  VM_CLASS_ALLOC("macroiv")
  using tInstrVar::tInstrVar;
  ~tMacroFunctionCall() override;
  int eType() override { return 48; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* nameExpr = nullptr;
  tInstrVar* args = nullptr;
};
