// Macro nodes: a text variable's contents or an expression's text used as
// source code, as a whole expression, a function name or a composed name.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/nodes/macro.h"
#include "vm/values/vmdiag.h"

class tStatList;

// &name: compiles the text the variable holds. The name is interned.
class tMacro : public tMacroAbs {
 public:
  using tMacroAbs::tMacroAbs;
  int eType() override { return 53; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // A missing variable is error 14, one not holding text error 14 with its
  // type and value.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void reset() override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  tString vName(tLocalEnv* frame) override;

  const char* varName = nullptr;
  unsigned hash = 0;
};

// &( expression ): compiles the expression's text (error 33 when it is none).
class tMacroExpr : public tMacroAbs {
 public:
  using tMacroAbs::tMacroAbs;
  ~tMacroExpr() override;
  int eType() override { return 54; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void ForceSourceLine(unsigned l) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  tString vName(tLocalEnv* frame) override;

  tInstrVar* expr = nullptr;  // owned unless borrowed
  // Set by a caller that wants the name itself: a variable or element
  // expression then yields the variable, not its compiled text.
  unsigned char nameOnly = 0;
  unsigned char borrowedExpr = 0;
};

// A macro next to another term: two nodes (owned). The node keeps no value.
class tCompMacroLeft : public tInstrVar {
 public:
  VM_CLASS_ALLOC("macroiv")
  using tInstrVar::tInstrVar;
  ~tCompMacroLeft() override;
  int eType() override { return 55; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // `second` then `first`.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* first = nullptr;
  tInstrVar* second = nullptr;
};

class tCompMacroRight : public tCompMacroLeft {
 public:
  using tCompMacroLeft::tCompMacroLeft;
  int eType() override { return 56; }
  // `first` then `second`.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// An identifier in front of a macro: the identifier's text (with "_FIELD->"
// or "MEMVAR->" by the alias mode) becomes the macro's prefix.
class tIdentMacroLeft : public tCompMacroLeft {
 public:
  using tCompMacroLeft::tCompMacroLeft;
  int eType() override { return 57; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;

  char aliasMode = 0;
};

// &name.suffix: the identifier's text becomes the macro's suffix.
class tIdentMacroRight : public tIdentMacroLeft {
 public:
  using tIdentMacroLeft::tIdentMacroLeft;
  int eType() override { return 58; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// &name( arguments ): calls the function the name expression names with the
// arguments (owned, kept across the temporary call).
class tMacroFunctionCall : public tInstrVar {
 public:
  VM_CLASS_ALLOC("macroiv")
  using tInstrVar::tInstrVar;
  ~tMacroFunctionCall() override;
  int eType() override { return 48; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // An unknown name is error 12; inside TRY the node then answers 4096.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* nameExpr = nullptr;
  tInstrVar* args = nullptr;
};
