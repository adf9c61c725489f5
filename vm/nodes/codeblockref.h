// Compiled code blocks: a small function body (parameters, body, result
// node) shared by every block value made from one literal, and the literal
// node that makes those values when it runs.
#pragma once

#include "vm/nodes/interfunct.h"
#include "vm/values/vmdiag.h"

class tCodeBlock;
class tCodeBlockEnv;
class tDBEnv;
class tVarList;
class tProgram;

class tCodeBlockRef : public tInterFunctionAbs {
 public:
  // An empty block (the stream reader's start).
  tCodeBlockRef() = default;
  // A parameterless block around an existing expression (owned from now on).
  explicit tCodeBlockRef(tInstrVar* expression);
  // Deletes its frame and leaves its program's list.
  ~tCodeBlockRef() override;

  int eType() override { return 69; }
  const char* name() override { return source ? source : ""; }
  void save(tInstrVarStream* stream) override;
  // Reads the function part and the source text, then decides from the body
  // whether evaluation may skip the frame (a constant or empty body).
  void load(tInstrVarStream* stream) override;
  // A call-stack entry holds the block like a value does; the last release
  // parks it in the application's list of blocks awaiting deletion, since
  // its frame may be the one running.
  void IncStackRefs() override;
  void DecStackRefs() override;

  // Takes the body, links it and chooses the result node (the body, or the
  // last element of a statement or parameter list).
  void setBody(tInstrVar* node);

  // Runs the block: `args` holds the block at 0 and the arguments from 1 on;
  // the result is copied into `result`. Returns the body's run code.
  virtual int eval(tLocalEnv* caller, tLocalEnv* creation, tArray<tInstrVar>* args, tInstrVar* result,
                   tDebugger* debugger);
  // The array scan: `result` receives the 1-based position of the first
  // element from `start` (0-based) for which the body reads true, testing at
  // most `count` elements (0 none, negative all); with `args` the body runs
  // once on them instead. Returns 0.
  virtual int ascan(tLocalEnv* caller, tLocalEnv* creation, tVarList* list, int start, int count, tInstrVar* result,
                    tDebugger* debugger, tArray<tInstrVar>* args);

  // The source text up to its second "|" upper-cased, the body, "}".
  bool transNorel(tLocalEnv* frame, tSrcFile& target);
  bool transCpp(tLocalEnv*, tSrcFile&) { return false; }

  int refs = 1;                   // block values and call-stack entries holding it
  unsigned char general = 1;      // 0: the body is a constant or empty
  unsigned char emptyBody = 0;    // 1: the body is nil or nothing
  const char* source = nullptr;   // interned, begins "{|"
  tCodeBlockEnv* selfEnv = nullptr;  // owned; the current activation's frame
  tInstrVar* resultNode = nullptr;   // not owned

 private:
  void ChooseResult();
  // A new frame for the activation (reused at depth 1).
  void EnterFrame(tLocalEnv* creation, tPublicEnv* app, tDBEnv* db);
  void LeaveFrame();
};

// A code-block literal: its own value is a block ("B") holding the compiled
// block; running it binds that block to the frame the literal runs in.
class tCodeBlockInstr : public tInstrVar {
 public:
  VM_CLASS_ALLOC("codeblock")
  using tInstrVar::tInstrVar;
  // Takes the compiled block (its one count goes to the node's value);
  // with a program the block is listed there.
  tCodeBlockInstr(unsigned line, tCodeBlockRef* compiled, tProgram* program);
  ~tCodeBlockInstr() override;
  int eType() override { return 70; }
  void save(tInstrVarStream* stream) override;
  // Also lists the block with the program being read.
  void load(tInstrVarStream* stream) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  // Binds the value's block to the running frame (for a literal inside a
  // block, to that block's creation frame). Returns 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  // The compiled block the node's value holds (not owned: counted by it).
  tCodeBlockRef* block = nullptr;

 private:
  void Hold(tCodeBlockRef* compiled, tProgram* program);
};
