// Call nodes of built-in functions: a call bound once to its built-in
// (tDirectFunctionCall, code 46) and a call that finds its function by name
// at every run (tFunctionCall, code 49; the base of the user-function,
// method and macro calls). The node's own value is the call's result.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class tFunction;
class tFunctionCall;
class tPublicEnv;
class tStatList;

// A program's table of its calls by name (not owned): a call joins it when
// made and leaves it when destroyed.
class tFunctionCallArr : public tArray<tFunctionCall> {};

// Gives the application back its running built-in and line when it goes,
// also when the built-in ends by an exception.
class tAutoRunningFunction {
 public:
  explicit tAutoRunningFunction(tPublicEnv* app_);
  ~tAutoRunningFunction();
  tAutoRunningFunction(const tAutoRunningFunction&) = delete;
  tAutoRunningFunction& operator=(const tAutoRunningFunction&) = delete;

 private:
  tPublicEnv* app;
  tFunction* function = nullptr;
  unsigned line = 0;
};

// A call of a built-in: the function it is bound to (not owned: built-ins
// outlive every node) and the arguments (owned). An argument list without
// elements is replaced by an empty tStatListDummy, so a call always has one.
class tDirectFunctionCall : public tInstrVar {
 public:
  using tInstrVar::operator=;
  // An empty node that a stream fills with load.
  tDirectFunctionCall() = default;
  // A call for a line; no list gives the empty placeholder.
  tDirectFunctionCall(unsigned line, tFunction* function, tStatList* args);
  ~tDirectFunctionCall() override;
  int eType() override { return 46; }
  // A call of a foldable built-in with constant arguments is stored as the
  // constant it yields.
  void save(tInstrVarStream* stream) override;
  // Binds the call to the built-in registered under its name; a name that
  // names none is refused ("function <name> has compilation problems (...).
  // Rebuild RPO.").
  void load(tInstrVarStream* stream) override;
  // The call's line, forced on the arguments too.
  void ForceSourceLine(unsigned l) override;
  // These apply to the node's value, then to the argument list.
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  // Evaluates the arguments in order, checks them against the signature
  // (a refused list ends the call: value NIL, the checker raised the error)
  // and runs the built-in with this node as its result, the application's
  // running function and line set around it. An unbound call is refused
  // ("Function has compilation problems. rebuild RPO").
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // An argument list without a line takes the call's.
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  // The bound function's name (empty when unbound).
  tString vName(tLocalEnv* frame) override;
  // NAME(args) on the call's line, the name upper-cased.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // "__rpnCalc.<name>(...);" after the arguments pushed their values; the
  // result is left as "__rpnCalc.Use()". Always succeeds.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // The built-in in the target's own syntax, a marker, or false (nothing
  // appended) where the target has no form for it.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  // Walks 2, 5, 6 and 7 walk the argument list and keep what it returns;
  // walk 4 gives nothing.
  tInstrVar* walkNode(eWalkOp op, void* data) override;
  // True for the user-function call.
  virtual bool isInterfunctionCall() { return false; }
  // At least one argument, and every argument a constant (25 or 121).
  virtual bool canOptimize();

  tFunction* function = nullptr;
  tStatList* args = nullptr;

 protected:
  // Steps of a bound run after the node's value is cleared.
  int runBound(tLocalEnv* frame, tDebugger* debugger);
  // The name a printer shows.
  virtual const char* printedName();
  // The record without save-time folding.
  void saveUnfolded(tInstrVarStream* stream);
  void loadRecord(tInstrVarStream* stream);
};

// A call by name: the node naming the callee (owned; an identifier for a
// plain call) and the name it gives, cached for an identifier. The function
// is looked up anew at every run.
class tFunctionCall : public tDirectFunctionCall {
 public:
  VM_CLASS_ALLOC("funcall")
  tFunctionCall() = default;
  // A call without name and arguments, joining the table when one is given;
  // its maker sets both.
  tFunctionCall(unsigned line, tFunctionCallArr* table);
  // A call from its name node and its arguments (taken over); an identifier
  // gives its name at once.
  tFunctionCall(unsigned line, tInstrVar* nameNode, tStatList* args, tFunctionCallArr* table);
  ~tFunctionCall() override;

  int eType() override { return 49; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // A name node that is not an identifier is reset, renewed and linked with
  // the call, and the name is forgotten; an identifier keeps its name.
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  // Finds the function by name through the frame, then runs as a bound
  // call. A name that finds nothing is the run-time error "FunctionCall :
  // cannot find function :<name>" (code 12); inside TRY the call answers 4096.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tString vName(tLocalEnv* frame) override;
  // No C++ nor dialect form.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

  // The callee's name: the cached one, else the name node's text (a value
  // that is not a text is the run-time error "invalid function name"); an
  // identifier's text is cached. None when there is no name.
  const char* FuncName(tLocalEnv* frame, tDebugger* debugger);
  // An interned name; the name node goes.
  void SetFuncName(const char* name);
  // A new name node (the old one goes); an identifier's text is interned.
  void SetFuncName(tInstrVar* node);
  void ClearFuncName();
  // Joins the table; the call leaves it when it is destroyed.
  void JoinList(tFunctionCallArr* table);

  tInstrVar* nameNode = nullptr;
  const char* funcName = nullptr;  // the symbol table's or the identifier's text
  unsigned char flag = 0;          // kept for the compiler; no behaviour
  tFunctionCallArr* callTable = nullptr;

 protected:
  const char* printedName() override;
  bool NameIsIdentifier() const;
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
