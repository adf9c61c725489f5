// The reflection classes Class, Method and Attribute: objects that describe
// a class, one of its methods or one of its data members to the program,
// made and filled by the reflection built-ins.
//
//   Class      cClassName (0), cProgramName (1)   1 toString, 2 CreateInstance(args...)
//   Method     cMethodName (0), aParameters (1)   1 toString, 2 Execute(object, args...)
//   Attribute  cAttributeName (0),                1 toString, 2 Assign(object, value),
//              cAttributeType (1)                 3 GetValue(object)
//
// Their properties cannot be assigned (the base SetProperty assertion).
#pragma once

#include <initializer_list>

#include "vm/objects/classinst.h"

class tCreateDynObj;
class tInterFunctionAbs;
class tMethodCall;

class tClassClass : public tClassInstance {
 public:
  VM_CLASS_ALLOC("reflect")
  using tClassInstance::tClassInstance;
  tString programName;
  tString className;
};

class tClassMethod : public tClassInstance {
 public:
  VM_CLASS_ALLOC("reflect")
  using tClassInstance::tClassInstance;
  tString methodName;
  tInterFunctionAbs* method = nullptr;  // not owned
};

class tAttributeClass : public tClassInstance {
 public:
  VM_CLASS_ALLOC("reflect")
  using tClassInstance::tClassInstance;
  tString attributeName;
  const char* typeText = nullptr;  // not owned; may be absent
};

// The three declarations share the registration of members and methods.
class tReflectClassInt : public tClassInterface {
 public:
  tReflectClassInt(const char* name, std::initializer_list<const char*> members,
                   std::initializer_list<const char*> methodNames);
  void GetValueType(tClassInstance*, int, char&) override {}
};

class tClassInt : public tReflectClassInt {
 public:
  tClassInt();
  void GetProperty(tClassInstance* object, int index, tInstrVar* result) override;
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                  tInstrVar* result) override;
};

class tMethodInterface : public tReflectClassInt {
 public:
  tMethodInterface();
  void GetProperty(tClassInstance* object, int index, tInstrVar* result) override;
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                  tInstrVar* result) override;
};

class tAttributeInterface : public tReflectClassInt {
 public:
  tAttributeInterface();
  void GetProperty(tClassInstance* object, int index, tInstrVar* result) override;
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                  tInstrVar* result) override;
};

// How CreateInstance and Execute run the nodes they build (the node's own
// run unless a test replaces it).
extern int (*glbReflectRunNode)(tInstrVar* node, tLocalEnv* frame, tDebugger* debugger);
