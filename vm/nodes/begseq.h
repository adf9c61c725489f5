// BEGIN SEQUENCE with RECOVER, and TRY with CATCH and FINALLY.
#pragma once

#include "vm/env/localenv.h"
#include "vm/nodes/runproto.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

// The frame of a RECOVER USING or CATCH name. It is a local frame of its own,
// but a plain local frame sees no local of the frame it was made under, so a
// function's LOCAL variables would vanish inside its own RECOVER and CATCH
// parts (a read fails, an assignment makes a private namesake). Names other
// than the bound one resolve as they do in the frame it was made under.
class tBindingFrame final : public tLocalEnv {
 public:
  explicit tBindingFrame(tLocalEnv* under_) : tLocalEnv(under_, under_->app, under_->dbEnv), under(under_) {}
  tNamedVar* vars(int bucket, const char* name, unsigned char searchDb, name_as_number* key) override;
  tLocalEnv* Under() const { return under; }

 private:
  tLocalEnv* under;
};

// RECOVER: the name of the variable that receives the error (interned, may
// be none) and the recover statements (owned).
class tRecover : public tInstrVar {
 public:
  VM_CLASS_ALLOC("begseq")
  using tInstrVar::tInstrVar;
  ~tRecover() override;
  int eType() override { return 79; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // With a USING name the statements run in a frame of their own whose
  // variable of that name holds a copy of the break value.
  int run(tLocalEnv* frame, tDebugger* debugger, tInstrVar& breakValue);
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

  const char* varName = nullptr;
  tInstrVar* statements = nullptr;
};

// BEGIN SEQUENCE: the guarded statements are the list itself.
class tBeginSequence : public tStatList {
 public:
  using tStatList::tStatList;
  ~tBeginSequence() override;
  int eType() override { return 78; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Handling mode 2 while the statements run; a BREAK from inside goes to
  // RECOVER. The mode and depth are restored whichever way it ends.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;

  tRecover* recover = nullptr;  // owned, may be missing
};

// CATCH: the variable node is kept only until the node is loaded, which
// turns it into the interned, upper-cased variable name.
class tCatch : public tInstrVar {
 public:
  VM_CLASS_ALLOC("begseq")
  using tInstrVar::tInstrVar;
  ~tCatch() override;
  int eType() override { return 102; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // With a variable name the statements run in a frame of their own whose
  // variable of that name holds a copy of the error value.
  int run(tLocalEnv* frame, tDebugger* debugger, tInstrVar& errorValue);
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // The interned, upper-cased name of the variable node's text (none for NIL),
  // so that a CATCH made in memory binds its variable as a loaded one does.
  void deriveName(tLocalEnv* frame);

  tInstrVar* variable = nullptr;
  const char* varName = nullptr;
  tInstrVar* body = nullptr;
};

// TRY: the guarded statements are the list itself.
class tTryCatch : public tStatList {
 public:
  VM_CLASS_ALLOC("begseq")
  using tStatList::tStatList;
  ~tTryCatch() override;
  int eType() override { return 101; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Handling mode 1 while the statements run; a THROW or an error from
  // inside runs CATCH; FINALLY runs after either, not when anything else
  // passes through.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;

  tCatch* catchPart = nullptr;     // owned, may be missing
  tInstrVar* finalPart = nullptr;  // owned, may be missing
};
