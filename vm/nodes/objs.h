// Object nodes: member access, method calls, object creation and JSON literals.
#pragma once

#include "vm/nodes/ifuncall.h"
#include "vm/values/vmdiag.h"

class tClassInstance;
class tClassInterface;
class tStatList;

// object:member, a property read. The member's name and its bucket hash are
// worked out once, when the node is built or loaded.
//
// Record: node header, then the object node, then the member node.
class tFindObject : public tInstrVar {
 public:
  VM_CLASS_ALLOC("objs")
  tFindObject() = default;
  tFindObject(unsigned line, tInstrVar* objectNode, tInstrVar* memberNode);
  tFindObject(tInstrVar* objectNode, tInstrVar* memberNode) : tFindObject(0u, objectNode, memberNode) {}
  ~tFindObject() override;
  int eType() override { return 77; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  name_as_number* getNameAsNumber() override { return memberNamePtr; }
  int getHash() override { return memberHash; }
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  // The member of a JSON object ("invalid property <name>", code 14, when
  // it has none) or of an object; any other value is "variable is not an
  // object " (code 57). As an assignment target the node refers to the
  // member itself.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  // Runs the node and writes its value as a literal: a quoted text (quotes
  // doubled), a number as the value-to-text conversion writes it, a quoted
  // date; other types write nothing.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  tInstrVar* clone() override;

  tInstrVar* objectNode = nullptr;  // owned
  tInstrVar* memberNode = nullptr;  // owned
  // The first 16 bytes of the member name and its length; no name (null
  // pointer, hash -1) when the member node holds no text.
  name_as_number memberName{};
  name_as_number* memberNamePtr = nullptr;
  int memberHash = -1;

  // Reads the member node's text into memberName and memberHash.
  void ComputeMemberName();
};

// object:method(arguments) and _Super:method(arguments). The method is
// looked up in the object's class and then its parents, and kept with the
// object it was found for: the next run on the same object and name costs
// no lookup. Methods written in Norel run as user-function calls with SELF
// bound to the object; native ones through their class's MethodCall in a
// frame of their own.
//
// Record: the call-by-name record, the super flag, then the optional object
// node.
class tMethodCall : public tInterFunctionCall {
 public:
  tMethodCall() = default;
  tMethodCall(unsigned line, tInstrVar* objectNode, tInstrVar* methodName, tStatList* args);
  ~tMethodCall() override;

  int eType() override { return 64; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // 4096 inside TRY when the value is no object; 2048 when no class on the
  // way up has the method; else 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // A _Super: call inside a class method takes that method's class.
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  tString vName(tLocalEnv* frame) override;
  // The object, ":", then the call.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  bool isMethod() override { return true; }
  // The object the object node holds, or none.
  tClassInstance* Self() override;
  tInstrVar* ObjectNode() override { return objectNode; }
  tClassInterface* Cintf() override { return classIntf; }

  tInstrVar* objectNode = nullptr;  // owned
  unsigned char isSuper = 0;
  tClassInterface* ownerClass = nullptr;  // the class of the method making a _Super: call
  tClassInterface* classIntf = nullptr;   // the class an object creation instantiates
  unsigned char isUserMethod = 0;
  int jsonMethod = -1;
  // The last lookup: the class the method was found in, the object (a
  // counted reference) and the name it was found under.
  tClassInterface* cachedClass = nullptr;
  tInstrVar cachedObject;
  tString cachedName;

 protected:
  void loadMethodRecord(tInstrVarStream* stream);
  // The method's name: the identifier's, or the name node's text.
  tString MethodName(tLocalEnv* frame, tDebugger* debugger);
  // Runs a native method of `cls` on `object` (none for a constructor) in
  // a frame of its own whose SELF is the object; the result is the node's.
  void CallNative(tLocalEnv* frame, tClassInterface* cls, tClassInstance* object, tFunction* method);
  // Raises the error on the node's line; the handler's answer becomes the
  // node's value.
  void Raise(tLocalEnv* frame, double code, const tString& text);
};

// Class():method(arguments), normally Class():New(...). A constructor
// written in Norel runs on a new object, which becomes the node's value
// (deleted when the constructor throws); a STATIC one creates nothing; a
// native one creates the object itself, which then gets Initialize() with
// SELF bound to it.
//
// Record: the method-call record, then the class node.
class tCreateDynObj : public tMethodCall {
 public:
  using tMethodCall::tMethodCall;
  ~tCreateDynObj() override;
  int eType() override { return 76; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  tString vName(tLocalEnv* frame) override;
  // Class():Method(arguments).
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool isInterfunctionCall() override { return false; }
  tClassInstance* Self() override { return instance; }
  tInstrVar* ObjectNode() override { return nullptr; }
  // The class name: the class node's text.
  tString ClassName();
  // The object under construction becomes `object` (given this node's
  // class); the one it replaces goes unless something else holds it.
  void ReplaceInstance(tClassInstance* object);

  tInstrVar* classNode = nullptr;  // owned
  tClassInstance* instance = nullptr;
  unsigned char resolveNamespace = 0;  // set by the parser, not stored
  // Set by the assignment that stores the new object: 1 the access filter
  // will see it, 2 none is installed; cleared once the filter has run.
  unsigned char accFilterMark = 0;

 private:
  // Holds the object under construction while its constructor runs.
  tInstrVar building;
};

// The creation of the native part of an object whose class derives from a
// native class, made by the constructor's inherited call on its stack: the
// method name and the arguments are the inherited call's, borrowed.
class tCreateLocalDynObj : public tCreateDynObj {
 public:
  tCreateLocalDynObj(unsigned line, tInstrVar* classNode, tInstrVar* methodName, tStatList* args);
  ~tCreateLocalDynObj() override;
};

// {}: a new empty JSON object at every run.
class tCreateJsonObj : public tInstrVar {
 public:
  VM_CLASS_ALLOC("objs")
  using tInstrVar::tInstrVar;
  int eType() override { return 115; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // "JsonObject():New()".
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
};

// One "key": value member of a JSON literal. The first member's owner makes
// the object; the further members are its siblings, in source order, and
// each is given the object while it runs.
//
// Record: node header, a flag and the owner, the value node, a flag and the
// siblings list, then the key.
class tCreateJsonElement : public tInstrVar {
 public:
  VM_CLASS_ALLOC("objs")
  using tInstrVar::tInstrVar;
  tCreateJsonElement() = default;
  // The key is copied (none gives an empty one); the nodes are taken over.
  tCreateJsonElement(unsigned line, tInstrVar* owner, const char* key, tInstrVar* valueNode, tStatList* siblings);
  ~tCreateJsonElement() override;
  int eType() override { return 4009; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Sets the member in the owner's object (a key given twice keeps the
  // last value) and leaves the object as the node's value.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  bool transNorel(tLocalEnv*, tSrcFile&) override { return true; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return true; }

  tInstrVar* owner = nullptr;      // owned
  tInstrVar* valueNode = nullptr;  // owned
  tStatList* siblings = nullptr;   // owned
  tString key;
};
