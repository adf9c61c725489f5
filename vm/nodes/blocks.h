// Loops, conditionals, the simple CASE and the jump statements.
#pragma once

#include "vm/nodes/runproto.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

// FOR: initial assignment, limit, step (a numeric constant 1.0 when the
// source gives none) and body; each owned, each may be missing.
class tForStmt : public tInstrVar {
 public:
  VM_CLASS_ALLOC("blocks")
  using tInstrVar::tInstrVar;
  ~tForStmt() override;
  int eType() override { return 10; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Start, limit and step run once; the direction is taken from the first
  // step. Passes up 1 and 64 only.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // A start part that is not an assignment is refused ("invalid for loop").
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void stackLink(tStackLinker* linker) override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

  tInstrVar* init = nullptr;
  tInstrVar* limit = nullptr;
  tInstrVar* step = nullptr;
  tInstrVar* body = nullptr;
};

// WHILE: the loop body is the list itself; the controlling expression is owned.
class tWhileStmt : public tStatList {
 public:
  using tStatList::tStatList;
  ~tWhileStmt() override;
  int eType() override { return 11; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Runs the body while the condition holds (a number: not 0). Passes up
  // 1 and 64 only.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  int RealSourceLine() override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

  tInstrVar* condition = nullptr;
};

// The conditionals: condition, then part and else part (owned, each may be missing).
class tBaseIf : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  ~tBaseIf() override;
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // IF, ELSEIF and CASE arms: the condition and the branch run under the
  // run guard; the branch's code is returned unchanged.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  // IF, ELSEIF, CASE arms and IIF print by their kind.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

  tInstrVar* condition = nullptr;
  tInstrVar* thenPart = nullptr;
  tInstrVar* elsePart = nullptr;
};

class tIfStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 12; }
  // The THEN part links under position 1, the ELSE part under 2.
  void stackLink(tStackLinker* linker) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* option, tString& out) override;
};

class tElseIfStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 13; }
  int RealSourceLine() override;
};

class tIIfStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 14; }
  // No guard; a condition other than logical, numeric or NIL is a type
  // mismatch. The value refers to the branch run, whatever its code.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* option, tString& out) override;
};

class tCaseStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 15; }

  unsigned char continuation = 0;  // set on the arms after the first while printing
};

// The simple CASE: a selector, the case values, and one body per value plus
// an optional last body taken when no value matches.
class tCaseSimple : public tInstrVar {
 public:
  VM_CLASS_ALLOC("blocks")
  using tInstrVar::tInstrVar;
  ~tCaseSimple() override;
  int eType() override { return 105; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Compares the selector with each value in turn (the equality that
  // follows the exact-comparison setting) and runs the matching block, or
  // the extra last block when none matches.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool transNorel(tLocalEnv*, tSrcFile&) override { return false; }
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* selector = nullptr;
  tAutoArray<tInstrVar> values;
  tAutoArray<tInstrVar> bodies;
};

// RETURN and the jumps that share its record: an optional value.
class tReturn : public tInstrVar {
 public:
  VM_CLASS_ALLOC("blocks")
  using tInstrVar::tInstrVar;
  ~tReturn() override;
  tReturn(const tReturn& other) : tInstrVar(other) {}
  int eType() override { return 72; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The value (when there is one) runs and the node's value refers to it; 1.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  // RETURN, EXIT, LOOP, BREAK and THROW print by their kind.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

 protected:
  // The RETURN steps after the node's own consultation.
  int runReturn(tLocalEnv* frame, tDebugger* debugger);
  // EXIT, LOOP and their FOREACH forms: their consultation, the RETURN
  // steps, then their own code.
  int runSteering(tLocalEnv* frame, tDebugger* debugger, int code);

 public:

  tInstrVar* value = nullptr;
};

class tExit : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 74; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tLoop : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 75; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* walkNode(eWalkOp, void*) override { return this; }
};

// FOR EACH over a cursor: a WHILE with its own code.
class tForeachStmt : public tWhileStmt {
 public:
  using tWhileStmt::tWhileStmt;
  int eType() override { return 1073; }
  // No reset, no consultation; the loop also ends on SQL codes -400 and -349.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  const char* instrName() override { return "FOREACH FETCH"; }
};

// LOOP and EXIT inside FOR EACH.
class tLoopForeach : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 1072; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* walkNode(eWalkOp, void*) override { return this; }
};

class tExitForeach : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 1075; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// A label: its value is its name (type "C"). Reached in order it does
// nothing; the label linker records its position.
class tLabelNorelStmt : public tInstrVar {
 public:
  VM_CLASS_ALLOC("blocks")
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  int eType() override { return 107; }
  // The name as a text after the node header; a name that is not a text
  // is refused ("Invalid label type!").
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void stackLink(tStackLinker* linker) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* option, tString& out) override;
  // Labels and GOTO print nothing; their C++ form is an empty value.
  bool transNorel(tLocalEnv*, tSrcFile&) override { return true; }
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
};

// GOTO: its value is the label's name; it answers 64 for the enclosing
// statement lists to search.
class tGotoNorelStmt : public tLabelNorelStmt {
 public:
  using tLabelNorelStmt::tLabelNorelStmt;
  using tInstrVar::operator=;
  int eType() override { return 108; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void stackLink(tStackLinker*) override {}
  bool translate(tLocalEnv* frame, eLanguage language, const char* option, tString& out) override;
};
