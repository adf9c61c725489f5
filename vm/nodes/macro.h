// Run-time compilation: a text compiled into ordinary nodes while a program
// runs, cached per application by its exact text, run in a given frame.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class tDebugger;
class tLocalEnv;
class tProgramAbs;
class tPublicEnv;
class tStatList;

// The base of the macro nodes and the evaluator that engine services own:
// its value is the result of the last text it ran. Its texts are not stored,
// so its record is the base record.
class tMacroAbs : public tInstrVar {
 public:
  VM_CLASS_ALLOC("macro")
  using tInstrVar::tInstrVar;
  int eType() override { return 52; }
  bool transNorel(tLocalEnv*, tSrcFile&) override { return false; }
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  // Compiles "(" [prefix] text [suffix] ")" and runs it in `env`; with
  // `currentFrame` names resolve in `env` itself, else in the nearest private
  // frame or the public one. A caller's `list` (empty) receives the compiled
  // statements and keeps them; the cache is then not used. False when the
  // text did not compile (or `env` has no application): the error was
  // raised unless the application counts run-time errors.
  bool doIt(const char* text, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame, tStatList* list);
  // The cached road: one compiled tree per text; a text already running
  // further up the stack takes the registering road.
  virtual bool doItCached(const char* text, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame,
                          tStatList* list);
  // Compiles into a program of its own on every call; keeps nothing unless
  // `list` takes the statements.
  virtual bool doItReg(const char* text, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame,
                       tStatList* list);
  // The node to run in place of `node`: a call of "_4GL_<name>" in a 4GL
  // application calls the 4GL function <name> (`node` is then deleted);
  // anything else is `node` itself.
  static tInstrVar* replaceInteropInstruction(tInstrVar* node, tLocalEnv* env);

  unsigned char hasAffixes = 0;
  tString prefix;
  tString suffix;
  tString source;  // the text of the last compilation

 private:
  void BuildSource(const char* text);
  // Raises "invalid macro source (<compiler text>):<source>" unless the
  // application already counts run-time errors.
  void RaiseCompileError(tLocalEnv* env, const tString& message);
  // Runs a compiled tree in `env` under the frame mode and copies its value.
  void RunTree(tInstrVar* tree, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame);
};

// One cached text: the exact text, its compiled tree (owned, none until it
// compiled) and the number of its runs in progress.
struct tMacroEle {
  ~tMacroEle();
  tString key;
  tInstrVar* tree = nullptr;
  int useCount = 0;
};

// The macro cache of one application, sorted by key bytes.
class tMacroArrayBuffer : public tAutoArray<tMacroEle> {
 public:
  // Past this many entries a lookup first drops every idle entry.
  static constexpr int kMaxEntries = 300;
  // Nested macro runs allowed before the depth error; a text that evaluates
  // itself would otherwise recurse until the stack ends.
  static constexpr int kMaxDepth = 200;

  // The entry of exactly this text, created (without tree) when missing.
  tMacroEle* getMacroArrayBufferRef(const tString& source);
  // Deletes, last to first, every entry with no run in progress.
  void cleanUp();

  int depth = 0;  // macro runs in progress, nested
};
