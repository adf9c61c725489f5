// Work-area alias nodes: ALIAS->FIELD known when compiling, (alias)->field
// computed on every run, and (alias)->(expression) evaluated with the aliased
// work area selected.
//
// ALIAS->FIELD binds once to the field's variable and stays bound until the
// variable lets it go (the table closed or renamed); the application's alias
// index lists every such node under "ALIAS->FIELD", so that one successful
// search binds all of them.
#pragma once

#include "lib_base/list.h"
#include "vm/nodes/operators.h"
#include "vm/values/vmdiag.h"

class tConstSelectAlias;
class tNamedVar;
class tPublicEnv;
class tWorkArea;

// One key of the alias index and the nodes registered under it.
struct tConstSelectAliasEntry {
  const char* key;  // a registered node's interned text, not copied
  tArray<tConstSelectAlias> nodes;
};

// The application's ALIAS->FIELD nodes by key (bytes compared unsigned).
// Its entries go with it; nodes still listed forget their entry first.
class tConstSelectAliasIndex : public tAutoArray<tConstSelectAliasEntry> {
 public:
  ~tConstSelectAliasIndex() override;
  // The entry of the key (made when missing) with the node listed once;
  // null for a null node.
  tConstSelectAliasEntry* Add(const char* key, tConstSelectAlias* node);
  // The entry of the key, or null.
  tConstSelectAliasEntry* Find(const char* key) const;

 private:
  bool Position(const char* key, int& at) const;
};

// ALIAS->FIELD. The alias compares exactly as compiled.
class tConstSelectAlias : public tInstrVar {
 public:
  VM_CLASS_ALLOC("alias")
  using tInstrVar::tInstrVar;
  ~tConstSelectAlias() override;
  int eType() override { return 99; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The field variable goes away: unbound, unlisted, nil.
  void nvUnlink(tNamedVar* variable) override;
  // The value is the bound field's: no layers of its own.
  void reset() override {}
  void newValue() override {}
  void deleteValue() override {}
  // Unbound: finds the area and field and binds (with every unbound node of
  // its key); an unknown alias or field raises. Always 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // A compiled program's node joins its application's alias index.
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv* frame, eLanguage language, const char* prefix, tString& out) override;

  const char* Alias() const { return names[0] ? names[0] : ""; }
  const char* Field() const { return names[1] ? names[1] : ""; }
  const char* Key() const { return names[2] ? names[2] : ""; }

  // Alias, field and key (alias + "->" + field), interned by the parser.
  const char* names[3] = {nullptr, nullptr, nullptr};
  tNamedVar* bound = nullptr;              // not owned
  tConstSelectAliasEntry* entry = nullptr;  // of the application's index

 private:
  void bind(tPublicEnv* app, tNamedVar* variable);
  void unlist();
};

// (alias)->field, or a field of the current work area without an alias
// operand: `left` the alias, `right` the field.
class tSelectAlias : public tSumCoded<62> {
 public:
  using tSumCoded<62>::tSumCoded;
  using tInstrVar::operator=;
  // The value refers to the field's variable; unknown alias or field and an
  // alias that is not text raise. Always 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv* frame, eLanguage language, const char* prefix, tString& out) override;

 protected:
  // Binds the value to the area's field of that name; false when none.
  bool bindField(tWorkArea* area, const tString& field);
};

// (alias)->(expression): `left` the alias, `right` the expression, run with
// the aliased area selected; the selection before is restored on every way
// out. Answers the expression's run code.
class tSelectAliasExpr : public tSumCoded<63, tSelectAlias> {
 public:
  using tSumCoded<63, tSelectAlias>::tSumCoded;
  using tInstrVar::operator=;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv* frame, eLanguage language, const char* prefix, tString& out) override;

 private:
  int runIn(tLocalEnv* frame, tDebugger* debugger, tWorkArea* area, unsigned char operandFlag);
};
