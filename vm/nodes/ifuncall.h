// Calls of user functions and methods: binding by name, the callee's frames,
// SELF, the depth limit and the exceptions that leave the callee.
#pragma once

#include "vm/nodes/funcall.h"

class tClassInstance;
class tClassInterface;
class tInterFunction;
class tProgram;

class tInterFunctionCall : public tFunctionCall {
 public:
  using tFunctionCall::tFunctionCall;
  // A bound call leaves its callee's list first.
  ~tInterFunctionCall() override;
  int eType() override { return 50; }
  bool isInterfunctionCall() override { return true; }
  // A copy that takes over the call's identifier node, arguments and name;
  // the call is left without them.
  static tInterFunctionCall* TakeOver(tFunctionCall* call);

  // Binds the name once (a later run goes straight to the callee), then
  // runs the callee in its own frames and leaves its result in the node.
  // Answers 4096 when the callee's run ended so inside TRY, else 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // NAME(arguments) on the call's line, the name as written.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // Leaves "NAME(__PelmApp, &__LocalEnv, <arguments>)" as the pending value;
  // the arguments print without the stack calculator. Always succeeds.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // A call of the target's function of that name, a marker, or false
  // (nothing appended).
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  // Detaches the node from its callee; it binds anew at its next run.
  virtual void ifcUnlink();
  // The method-call nodes answer these.
  virtual bool isMethod() { return false; }
  virtual tClassInstance* Self() { return nullptr; }
  // The object expression of a method call through an object (node type
  // 64); none for other calls.
  virtual tInstrVar* ObjectNode() { return nullptr; }
  virtual tClassInterface* Cintf() { return nullptr; }

  // Resolve the name through the program's using-namespaces too (set by the
  // parser, not stored).
  unsigned char namespaceLookup = 0;
  // Whether the node is in its callee's list of calls.
  unsigned char registered = 0;
  // The callee's local slots are reset before a first-level activation.
  unsigned char resetLocals = 1;
  // Set by a method call through the parent class: the class a private
  // method is checked against is the parent of the object's.
  unsigned char superCall = 0;
  // Set when the call is the whole body of a code block being evaluated.
  unsigned char fromCodeBlock = 0;

 protected:
  // Binds `function` by name; false when the run ends here with `code`.
  bool Bind(tLocalEnv* frame, tDebugger* debugger, int& code);
  // The calling code's significant length of a function name.
  static int NameLength(tPublicEnv* app, const char* name);
  // Runs the bound callee.
  int Call(tLocalEnv* frame, tDebugger* debugger, tInterFunction* callee);
};

// A call of a static function of another program, named by its source.
class tStaticFunctionCall : public tInterFunctionCall {
 public:
  using tInterFunctionCall::tInterFunctionCall;
  int eType() override { return 400; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Finds the program (".GDW", ".PRG", ".GDX", ".QBL"; the auxiliary
  // application first) and the function in it; when either is missing
  // nothing runs and nothing is raised.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void ifcUnlink() override;
  // "StaticCall(PROGRAM,NAME[,arguments])"; no C++ nor dialect form.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return true; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  // A static call binds afresh after each of these.
  void reset() override;
  void newValue() override;
  void deleteValue() override;

  tString programName;
  tProgram* program = nullptr;  // not owned
};
