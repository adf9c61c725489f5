// Call nodes: built-in calls bound at load, and calls by name.
#pragma once

#include "vm/instrvar.h"

class tFunction;
class tFunctionCall;
class tStatList;

// Placeholder: the call nodes of the statement subsystem replace these classes; here they carry the fields their records need.

// A program's list of the calls by name read with it (not owned).
class tFunctionCallArr : public tArray<tFunctionCall> {};

// A call of a built-in: the function it is bound to (not owned) and the
// arguments (owned).
class tDirectFunctionCall : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  ~tDirectFunctionCall() override;
  int eType() override { return 46; }
  // A call of a foldable built-in with constant arguments is stored as the
  // constant it yields.
  void save(tInstrVarStream* stream) override;
  // Binds the call to the built-in registered under its name; a name that
  // names none is refused ("function <name> has compilation problems (...).
  // Rebuild RPO.").
  void load(tInstrVarStream* stream) override;
  // Runs the bound function with the arguments into the node's own value.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // At least one argument, and every argument a constant (25 or 121).
  bool canOptimize();

  tFunction* function = nullptr;
  tStatList* args = nullptr;

 protected:
  // The record without save-time folding.
  void saveUnfolded(tInstrVarStream* stream);
  void loadRecord(tInstrVarStream* stream);
};

// A call by name: the identifier node naming the function (owned) and the
// name it gives on first use.
class tFunctionCall : public tDirectFunctionCall {
 public:
  tFunctionCall() = default;
  // An unbound call for a line, registered in the list when one is given.
  tFunctionCall(unsigned line, tFunctionCallArr* list);
  ~tFunctionCall() override;
  int eType() override { return 49; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  // The function name; when none is set yet the identifier node is run and
  // its text taken (a value that is not a text is the run-time error
  // "invalid function name").
  const tString& FuncName(tLocalEnv* frame, tDebugger* debugger);
  void SetFuncName(const char* name);
  // Joins the list; the call leaves it when it is destroyed.
  void JoinList(tFunctionCallArr* list);

  tInstrVar* identNode = nullptr;
  tString funcName;
  tFunctionCallArr* callArray = nullptr;  // the list the call is in, or none
};

// The called functions recorded while an environment collects dependencies:
// owned texts, sorted without regard to case, no duplicates.
class tCallFunctionList : public tAutoArray<tString> {
 public:
  // Inserts the text in sorted position, or deletes it when an equal text
  // (case ignored) is listed.
  void Add(tString* text);
};

// Records a called name in the environment's list when it collects
// dependencies.
void RecordCalledName(tInstrVarStream* stream, const tString& name);
