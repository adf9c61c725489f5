// Inline built-ins: calls of a few heavy-use built-ins compiled into nodes
// that hold their argument nodes directly and compute in their own run.
#pragma once

#include "lib_base/list.h"
#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

// One to three argument slots (owned, each may be missing; parms[0] is the
// first argument). The record is one presence flag and node per slot of the
// class; a call whose arguments are all constants is stored as its result.
class tOneParmInstr : public tInstrVar {
 public:
  VM_CLASS_ALLOC("parmiv")
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  tOneParmInstr() = default;
  // The 4GL compiler's form: a line and the one argument.
  tOneParmInstr(unsigned line_, tInstrVar* first) : tInstrVar(line_) { parms[0] = first; }
  ~tOneParmInstr() override;
  const char* name() override { return ""; }
  // Writes the node, or the constant it evaluates to when it may be folded;
  // a constant call that fails ends the save with the constants error.
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  tInstrVar* walkNode(eWalkOp op, void* data) override;

  // Two characters an argument: the type letter ('*' any) and R or O.
  virtual const char* parmType() { return ""; }
  // Whether the call may be folded into a constant when it is saved.
  virtual bool canOptimizeCompile() { return false; }
  // Every slot of the class holds a constant (type code 25 or 121).
  virtual bool canOptimize();
  tInstrVar* getConstParam();
  virtual int slotCount() { return 1; }

  // Runs the argument and checks its type against the signature pair; a
  // mismatch or a missing required argument raises and ends the node's run.
  void checkParm(tLocalEnv* frame, tDebugger* debugger, tInstrVar* argument, int index, const char* expected);

  unsigned char ownsParms = 1;
  tInstrVar* parms[3] = {nullptr, nullptr, nullptr};

 protected:
  // The debugger step, then every slot checked in order.
  void checkAll(tLocalEnv* frame, tDebugger* debugger);

  // The shared parts of the three printers. Norel source: the first
  // argument, then each further one present after a "," on the node's line;
  // false when an argument fails.
  bool printArguments(tLocalEnv* frame, tSrcFile& target);
  // C++ text: each argument's value pushed on the calculator's stack in slot
  // order (an argument that prints nothing is skipped).
  void pushArguments(tLocalEnv* frame, tSrcFile& target);
  // SQL text: the argument list of the dialect without its closing
  // parenthesis, appended to `out`; false for a dialect the list has no form
  // in and when an argument fails (text already appended stays). `between`,
  // when given, stands in for the caller's separator between arguments.
  bool translateArguments(tLocalEnv* frame, eLanguage language, const char* separator, tString& out,
                          const char* between = nullptr);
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

// The inline prototypes, sorted by name: letters compare without case over
// the list's significant length. Owns its prototypes unless told to only
// release the array.
class tFunctionListOneParm : public tAutoArray<tOneParmInstr> {
 public:
  explicit tFunctionListOneParm(int nameLength_) : nameLength(nameLength_) {}
  ~tFunctionListOneParm() override;
  // True with the index of the prototype of that name, else false with the
  // index where it would go; a length of -1 is the list's own.
  bool Find(const char* name, int& index, int length = -1) const;

  int nameLength;
  unsigned char releaseOnly = 0;
};

class tIntFunctionListOneParm : public tFunctionListOneParm {
 public:
  using tFunctionListOneParm::tFunctionListOneParm;
  // Inserts in name order, before a prototype of an equal name.
  void Add(tOneParmInstr* prototype);
};

// dbselectarea(x): selects the work area by alias (text), number (truncated)
// or none (NIL); any other type selects nothing.
class tDbSelectArea : public tOneParmInstr {
 public:
  using tOneParmInstr::tOneParmInstr;
  using tInstrVar::operator=;
  int eType() override { return 91; }
  const char* name() override { return "dbselectarea"; }
  const char* parmType() override { return "*R"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
};

// The concrete calls (SubStr, the trims, Upper, Lower, Len, Round, Val,
// StrZero).
#include "vm/nodes/striv.h"
