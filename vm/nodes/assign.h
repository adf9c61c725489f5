// Assignment nodes.
#pragma once

#include "vm/nodes/runproto.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

// An assignment: its target node names the objects it stores. The value is
// owned and run by the node only when the has-value byte is set (a chained
// assignment lends its items the value). After a run the node's own value
// refers to the target.
class tAssignBase : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  tAssignBase() = default;
  explicit tAssignBase(tInstrVar* target_) : target(target_) {}
  ~tAssignBase() override;
  int eType() override { return 35; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The node of its own does nothing.
  int run(tLocalEnv*, tDebugger*) override { return 0; }
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  tInstrVar* clone() override;
  // Every assignment kind prints by its kind.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

 protected:
  // A copy of the target and the value of this node into `copy`.
  tInstrVar* cloneInto(tAssignBase* copy, unsigned char owns);
  // The compound steps: the value runs, the target is bound; `compute`
  // stores the result or answers false for a pair it does not take.
  template <class Compute>
  int runCompound(tLocalEnv* frame, tDebugger* debugger, const char* mismatch, Compute&& compute);

 public:

  tInstrVar* target = nullptr;
  unsigned char hasValue = 0;
  tInstrVar* value = nullptr;
};

class tAssign : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 36; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* clone() override;
  // The name the access filter is given for the target: a variable's name,
  // "M_" and the name of a memory variable, a macro's name text, or an
  // element's base name with "_" and each subscript's current value
  // (A[2, 3] gives A_2_3); empty for any other target.
  tString FilterName(tLocalEnv* frame, tDebugger* debugger);
};

class tAssignSum : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 38; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* clone() override;
};

class tAssignSub : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 39; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* clone() override;
};

class tAssignMul : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 40; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* clone() override;
};

class tAssignDiv : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 41; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tInstrVar* clone() override;
};

// A list assignment: the targets are the list itself; the value is owned.
class tAssignList : public tStatList {
 public:
  VM_CLASS_ALLOC("assign")
  using tStatList::tStatList;
  ~tAssignList() override;
  int eType() override { return 37; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The value runs once and is stored from the last target to the first.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  tInstrVar* clone() override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

  tInstrVar* value = nullptr;
};
