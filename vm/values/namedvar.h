// tNamedVar: a variable of a running program: a value with a name, its own
// embedded content, the frame and application it belongs to, and the
// variable-reference nodes currently bound to it. Variable lists create them,
// park them in free lists and reuse them; misuse of the free lists (a
// variable parked in two lists, deleted while parked) is logged and repaired.
//
// tVarRefIndex: the variable-reference nodes of a routine registered under
// their variable names at link time, so that a variable created at run time
// binds every node of its name in one step.
#pragma once

#include "vm/values/instrvar.h"

class tPublicEnv;
class tVarRefIdConst;

class tNamedVar : public tInstrVar {
 public:
  // bucket: the name's bucket in a variable list (tVariableList::hashfunc).
  // intern: the name is replaced by the symbol table's copy (the
  // application's, or the global one without an application); otherwise the
  // caller keeps the name alive.
  tNamedVar(int bucket, const char* name, tLocalEnv* frame, unsigned char intern);
  ~tNamedVar() override;
  using tInstrVar::operator=;

  // Re-initialises a recycled variable: a nil own content for the frame.
  void Init(int bucket, const char* name, tLocalEnv* frame, unsigned char intern);
  // Parks the variable (and the rest of its hash chain) in the free list and
  // releases what it holds; bound nodes are unlinked, a referring value gets
  // a nil content of its own.
  virtual void cleanup(tAutoArray<tNamedVar>& freeList);
  void unlinkRefs();
  void reset() override;
  tString vName(tLocalEnv* frame) override { return tString(varName); }

  // The first 16 bytes of the name, zero-padded, and its length.
  static void NameKey(const char* name, name_as_number& key);

  tArray<tInstrVar> boundNodes;
  tPublicEnv* app = nullptr;
  tInstrVar* referringVar = nullptr;  // a value that borrows this variable's content
  unsigned char parked = 0;
  tAutoArray<tNamedVar>* freeList = nullptr;
  const char* varName = nullptr;
  int bucket = 0;
  name_as_number key{};
  tNamedVar* next = nullptr;  // hash chain of a variable list

 private:
  void SetUp(int bucket, const char* name, tLocalEnv* frame, unsigned char intern);
  void UnbindAll();
  void GiveReferringVarOwnContent();

  rContent own;
};

// The nodes registered under one name.
class tNamedVarXVarRef {
 public:
  explicit tNamedVarXVarRef(const char* name);
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // Binds every node not yet bound to a variable.
  void setVar(tNamedVar* var);

  const char* name;  // the registering node's pointer; not copied
  tArray<tVarRefIdConst> nodes;
};

// Entries sorted by name (bytes compared unsigned, case-sensitive).
class tVarRefIndex : public tAutoArray<tNamedVarXVarRef> {
 public:
  // The entry of the name (made when missing); the node, when given, is
  // added to it once.
  tNamedVarXVarRef* Add(const char* name, tVarRefIdConst* node);
  void setVar(const char* name, tNamedVar* var);

 private:
  bool Find(const char* name, int& index) const;
};
