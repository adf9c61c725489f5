// Variable creation and reference nodes.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class rContentTypeAbs;
class tInterFunctionAbs;

class tNamedVar;

// The variable the name denotes from the frame (tLocalEnv::vars), or none.
tNamedVar* FindVisibleVar(tLocalEnv* frame, int bucket, const char* name);
// Runs the node (no debugger) so that its value is current, with run-time
// errors trapped: false when one was raised. The printers use it, which
// must not raise.
bool RunForValue(tInstrVar* node, tLocalEnv* frame);
// Appends "CTFldFunc(...)" with the layout of the work-area field the
// variable holds (type letter, storage type, offset, size, decimals), as
// the call-back filter reads fields; false when it holds none.
bool FieldCallback(tNamedVar* var, tString& out);
// The first frame of that kind from `frame` outward along the owners, or none.
tLocalEnv* NearestFrame(tLocalEnv* frame, signed char kind);

// The base of creation and reference nodes: the declared type letter.
class tCreateVarAbs : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  char originalType() override { return typeLetter; }

  char typeLetter = 'U';
  tInterFunctionAbs* linkedFunction = nullptr;
};

// A variable named by another node's value (owned).
class tCreateVar : public tCreateVarAbs {
 public:
  VM_CLASS_ALLOC("vars")
  using tCreateVarAbs::tCreateVarAbs;
  ~tCreateVar() override;
  int eType() override { return 28; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Finds or creates the variable named by the name node's text in the
  // frame the declaration mode targets; untyped.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  // The name node's current text (empty when it holds none).
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* nameNode = nullptr;
};

// A reference named by the name node's text at run time.
class tVarRef : public tCreateVar {
 public:
  using tCreateVar::tCreateVar;
  ~tVarRef() override;
  int eType() override { return 30; }
  // Resolves as the constant-name reference does, without the name key; a
  // name node without text resolves nothing.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void reset() override;
  void nvUnlink(tNamedVar* variable) override;

  tNamedVar* var = nullptr;
};

// A variable created under a name fixed at compile time (interned), with its
// bucket hash and, once read from a stream, its name key.
class tCreateVarIdConst : public tCreateVarAbs {
 public:
  using tCreateVarAbs::tCreateVarAbs;
  ~tCreateVarIdConst() override;
  int eType() override { return 29; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Finds or creates the variable in the frame the declaration mode targets
  // (none: nothing), types it and gives a new typed variable its initial
  // value; a variable with a value keeps it. Under PRIVATE every unbound
  // reference of the name in the function binds to it at once.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs*, tInterFunctionAbs* function) override { linkedFunction = function; }
  const char* name() override { return varName ? varName : ""; }
  name_as_number* getNameAsNumber() override { return keyPtr; }
  // Walks 2 and 7 keep the node; every other walk drops it (null).
  tInstrVar* walkNode(eWalkOp op, void* data) override;
  // The name; "static " first while the program prints its file-level
  // declarations and the node is not on the file's last line.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // The name as the pending value.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  name_as_number key{};
  name_as_number* keyPtr = nullptr;
  const char* varName = nullptr;
  unsigned hash = 0;
  unsigned char contentType = 0;
  rContentTypeAbs* descriptor = nullptr;  // owned
};

// The same with its 4GL content type stored.
class tCreateTypedVarIdConst : public tCreateVarIdConst {
 public:
  using tCreateVarIdConst::tCreateVarIdConst;
  int eType() override { return 500; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Same line, name, hash and content type, a copy of the descriptor; no
  // name key.
  tInstrVar* clone() override;
};

// A variable reference by constant name; bound to its variable at run time.
class tVarRefIdConst : public tCreateVarAbs {
 public:
  VM_CLASS_ALLOC("vars")
  tVarRefIdConst() = default;
  explicit tVarRefIdConst(const char* varName, unsigned line = 0);
  ~tVarRefIdConst() override;

  int eType() override { return 31; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  const char* name() override { return varName ? varName : ""; }
  name_as_number* getNameAsNumber() override { return keyPtr; }
  // Binds the node to the variable (sharing its content) unless it is bound.
  virtual void assignVar(tNamedVar* var);
  // The variable going away or reset: a binding saved for an outer
  // activation is dropped, otherwise the node unbinds.
  void nvUnlink(tNamedVar* var) override;
  // Binds to the variable visible from the frame under the declaration
  // mode; an assignment target that finds none creates a private one. A
  // read of a missing name raises "variable does not exist <name>" (code 14)
  // unless reportMissing is 0, and answers 4096 inside TRY.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // Unbinds.
  void reset() override;
  // Joins the function's local slots (leaving those of an earlier one).
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  // Saves the binding for an inner activation and unbinds; deleteValue
  // takes it back.
  void newValue() override;
  void deleteValue() override;
  tString vName(tLocalEnv*) override { return tString(varName ? varName : ""); }
  // The name ("SELF" as ":", for the double-colon member form).
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // The name as the pending value.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // A column, a literal of the current value or a bind placeholder, by
  // target; 0 only for a call-back filter on a field variable without field,
  // or a literal value that no delimiter of the target can hold.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  bool isEquals(tInstrVar* other) override;
  // A plain unbound, unlinked reference of the same line and name (also for
  // the variants).
  tInstrVar* clone() override;
  // 3 replaces the node by an identifier of its name (the node is deleted),
  // 4 answers a new such identifier, 7 toggles the walk flag; 1, 2, 5 and 6
  // answer the node.
  tInstrVar* walkNode(eWalkOp op, void* data) override;
  // The listener belongs to the bound variable; unbound there is none.
  tValueChangeListener* valueChangeListener() override;
  void setValueChangeListener(tValueChangeListener* listener) override;
  int emitValueChanged() override;

  name_as_number key{};
  name_as_number* keyPtr = nullptr;
  const char* varName = nullptr;
  unsigned hash = 0;
  tNamedVar* var = nullptr;
  unsigned char reportMissing = 1;
  unsigned char walkFlag = 0;
  tArray<tNamedVar> saved;  // bindings of outer activations (entries may be null)

 protected:
  void Unbind();
};

// A reference into a local frame (the 4GL compiler's). Run in a local frame
// it finds or creates its variable there and binds every unbound namesake
// of the linked function with it.
class tLocalVarRefIdConst : public tVarRefIdConst {
 public:
  using tVarRefIdConst::tVarRefIdConst;
  int eType() override { return 96; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// A reference into one of the web request's lists (kind 0 HTTPGET,
// 1 HTTPPOST, 2 HTTPCOOKIES, 3 HTTPHEADIN, 4 HTTPHEADOUT, 5 HTTPSESSION).
class tHttpVarRefIdConst : public tVarRefIdConst {
 public:
  using tVarRefIdConst::tVarRefIdConst;
  int eType() override { return 95; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Finds or creates the variable in the request's list of its kind (the
  // session loaded first): a parameter the request did not send is a new
  // NIL variable, never an error.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // The list's alias, then the name; nothing for a kind outside 0 to 5.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  int kind = 0;
};

// A reference fused with the value assigned to it (owned).
class tAssignVarRefIdConst : public tVarRefIdConst {
 public:
  using tVarRefIdConst::tVarRefIdConst;
  ~tAssignVarRefIdConst() override;
  int eType() override { return 94; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Resolves the reference as an assignment target, runs the value and
  // assigns it to the variable.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  bool transNorel(tLocalEnv*, tSrcFile&) override { return false; }
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* value = nullptr;
};

// M->: the qualified reference (owned, may be missing).
class tMemVar : public tInstrVar {
 public:
  VM_CLASS_ALLOC("vars")
  using tInstrVar::tInstrVar;
  ~tMemVar() override;
  int eType() override { return 32; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The inner reference resolved as an assignment target with field lookup
  // suspended: a memory variable, created as a private one when missing.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  tString vName(tLocalEnv* frame) override;
  // "M->" and the inner reference (parenthesised unless it is a name).
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

  tInstrVar* inner = nullptr;
};

// @: the reference passed by reference (owned).
class tReference : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  ~tReference() override;
  int eType() override { return 61; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Runs the inner reference and shares its content, so that the callee's
  // parameter shares the caller's variable.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // The inner reference preceded by the by-reference flag.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* inner = nullptr;
};
