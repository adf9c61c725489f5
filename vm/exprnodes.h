// What the value model uses of the expression and variable nodes.
#pragma once

#include "vm/instrvar.h"

class tStatList;

// Placeholder: the expression and variable nodes (tVarRefIdConst, tFindObject, tMethodCall, tIdentifier) replace this file.

// A variable reference by constant name; bound to its variable at run time.
class tVarRefIdConst : public tInstrVar {
 public:
  explicit tVarRefIdConst(const char* varName, unsigned line = 0);
  ~tVarRefIdConst() override;

  int eType() override { return 31; }
  const char* name() override { return varName; }
  // Binds the node to the variable and records it there.
  void assignVar(tNamedVar* var);
  // Unbinds the node and removes it from the variable's bound nodes.
  void nvUnlink(tNamedVar* var) override;

  const char* varName;
  tNamedVar* var = nullptr;
};

// An identifier: an upper-cased name.
class tIdentifier : public tInstrVar {
 public:
  tIdentifier(unsigned line, const char* ident);
  int eType() override { return 27; }
  const char* name() override { return ident.Str(); }

  tString ident;
};

// An object member access: object node and member-name node (owned).
class tFindObject : public tInstrVar {
 public:
  tFindObject(tInstrVar* objectNode, tInstrVar* memberNode);
  ~tFindObject() override;
  int eType() override { return 77; }

  tInstrVar* objectNode;
  tInstrVar* memberNode;
};

// A method call on an object or a JSON object; the result is the node's own
// value. Owns the object node, the name node and the argument list.
class tMethodCall : public tInstrVar {
 public:
  tMethodCall(unsigned line, tInstrVar* object, tInstrVar* methodName, tStatList* args);
  ~tMethodCall() override;

  int eType() override { return 64; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;

  tInstrVar* object;
  tInstrVar* methodName;
  tStatList* args;

 private:
  int jsonMethod = -2;  // resolved once per node; -2 until then
};
