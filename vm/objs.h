// Object nodes: member access, method calls, object creation and JSON literals.
#pragma once

#include "vm/funcall.h"
#include "vm/vmdiag.h"

class tStatList;

// Placeholder: the object nodes of the expression subsystem replace these classes; here they carry the fields their records need.

// An object member access: object node and member-name node (owned).
class tFindObject : public tInstrVar {
 public:
  VM_CLASS_ALLOC("objs")
  tFindObject() = default;
  tFindObject(tInstrVar* objectNode, tInstrVar* memberNode);
  ~tFindObject() override;
  int eType() override { return 77; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* objectNode = nullptr;
  tInstrVar* memberNode = nullptr;
};

// A method call on an object or a JSON object; the result is the node's own
// value. The method name is the call's identifier node; the object node is
// owned (may be missing for calls through "_Super:").
class tMethodCall : public tFunctionCall {
 public:
  tMethodCall() = default;
  tMethodCall(unsigned line, tInstrVar* object, tInstrVar* methodName, tStatList* args);
  ~tMethodCall() override;

  int eType() override { return 64; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;

  unsigned char isSuper = 0;
  tInstrVar* object = nullptr;

 protected:
  void loadMethodRecord(tInstrVarStream* stream);

 private:
  int jsonMethod = -2;  // resolved once per node; -2 until then
};

// Object creation: the class-name node (owned) names the class created.
class tCreateDynObj : public tMethodCall {
 public:
  using tMethodCall::tMethodCall;
  ~tCreateDynObj() override;
  int eType() override { return 76; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The class name: the class-name node's text.
  tString ClassName();

  tInstrVar* classNameNode = nullptr;
  unsigned char resolveNamespace = 0;  // set by the parser, not stored
  // Set by the assignment that stores the new object: 1 the access filter
  // will see it, 2 none is installed; cleared once the filter has run.
  unsigned char accFilterMark = 0;
};

// {}: makes an empty JSON object.
class tCreateJsonObj : public tInstrVar {
 public:
  VM_CLASS_ALLOC("objs")
  using tInstrVar::tInstrVar;
  int eType() override { return 115; }
};

// One "key": value member of a JSON literal: the object expression, the
// value and the further members (owned; the first and last may be missing).
class tCreateJsonElement : public tInstrVar {
 public:
  VM_CLASS_ALLOC("objs")
  using tInstrVar::tInstrVar;
  ~tCreateJsonElement() override;
  int eType() override { return 4009; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* owner = nullptr;
  tInstrVar* valueNode = nullptr;
  tInstrVar* siblings = nullptr;
  tString key;
};
