// What the value model uses of the object model: objects, their class
// interfaces and methods, object-property values, and the per-application
// list of live JSON objects.
#pragma once

#include "lib_base/list.h"
#include "vm/classintf.h"
#include "vm/function.h"
#include "vm/instrvar.h"

class tClassInterface;
class tHashMap;
class tProgram;
class tPublicEnv;
class tStatList;

// Placeholder: the object model (class interfaces, instances, methods, properties and tHashMapManager) replaces this file.

// Functions in declaration order; owned. Names compare on nameLength
// characters (the process-wide method length when the list was made).
class tFunctionList : public tAutoArray<tFunction> {
 public:
  explicit tFunctionList(int nameLength_ = 255) : nameLength(nameLength_) {}
  int nameLength;
};

// Method names compare character by character with bit 0x20 cleared, over at
// most `length` characters; the end of either name ends the comparison.
int CompareMethodNames(const char* a, const char* b, int length);
// The class's method of that name, by bisection over its sorted table; none
// when absent.
tFunction* FindSortedMethod(tClassInterface* intf, const char* name);

// A class declaration: its native methods kept sorted by name, its data
// members in declaration order, and, for a compiled class, its parent, its
// member records (sorted by name) and its methods in declaration order.
//
// Class record (no node header; inside the program record):
//   text       class name
//   text       parent class name (empty when none)
//   u16        number of members, then each member record (classintf.h)
//   u16        number of methods, then each method's node record
class tClassInterface {
 public:
  explicit tClassInterface(const char* name);
  // A compiled class: names upper-cased; the annotations are moved out of
  // the given array.
  tClassInterface(const char* name, const char* parent, unsigned char, tProgram* program, unsigned char,
                  tStatList* staticDefs, tAutoArray<tAnnotationRT>* annotations);
  ~tClassInterface() = default;
  tClassInterface(const tClassInterface&) = delete;
  tClassInterface& operator=(const tClassInterface&) = delete;

  // Takes the method and keeps the table sorted.
  void AddMethod(tFunction* method);
  void AddDataMember(const char* member);

  // The key of the class registry.
  const char* ShortClassName() { return className.Str(); }

  void save(tInstrVarStream* stream);
  // Reads a class record; the class is the caller's.
  static tClassInterface* load(tInstrVarStream* stream, tProgramAbs* program);

  tString className;
  // Made by the name-only constructor: a class of the engine, declared in a
  // frame's internal class list.
  unsigned char native = 0;
  tAutoArray<tFunction> methods;
  int nameCompareLength = 255;
  tStringArray dataMembers;
  tString parentName;
  tClassDataList members;
  tFunctionList methodList;
  tProgram* program = nullptr;
  tStatList* staticDefs = nullptr;  // not owned
  tAutoArray<tAnnotationRT> annotations;
};

// Classes kept in order of their short names (compared byte by byte); owned.
class tClassInterfaceList : public tAutoArray<tClassInterface> {
 public:
  // The class registered under the class's short name: a listed class of
  // that name is returned (the new one stays the caller's), otherwise the
  // class is inserted in order. None gives none.
  tClassInterface* Add(tClassInterface* cls);
};

// An object: shared by the values that hold it and counted.
class tClassInstance {
 public:
  tClassInstance(tClassInterface* intf, tPublicEnv* app);
  // Every content still holding the object becomes nil.
  virtual ~tClassInstance();
  tClassInstance(const tClassInstance&) = delete;
  tClassInstance& operator=(const tClassInstance&) = delete;

  // Counting holders (limit 32700; an underflow is logged and set to 0).
  short addRef();
  void delRef();
  tArray<rContent>* getCountRefList() { return &countRefs; }
  tClassInterface* ClassIntf() { return intf; }
  // Named after the variable it was assigned to; the base keeps nothing.
  virtual void setVariableName(tString) {}
  // Reads a data member by name into out (nil for an unknown member).
  void GetProperty(const char* member, tLocalEnv* frame, tInstrVar& out, tDebugger* debugger, unsigned char flag);
  void SetProperty(const char* member, tInstrVar& value);

  short refCount = 0;
  unsigned char destroying = 0;
  tPublicEnv* app;

 private:
  tInstrVar* Member(const char* member);

  tClassInterface* intf;
  tAutoArray<tInstrVar> members;  // one per data member of the class, in order
  tArray<rContent> countRefs;
};

// An object-property value (content kind 1): reads and writes a member of
// an object through its own value.
class tClassProp : public tInstrVar {
 public:
  tClassProp(tClassInstance* object, const char* member);
  ~tClassProp() override = default;
  using tInstrVar::operator=;

  // Refreshes the own value from the object; stores it into the object.
  void GetProperty();
  void SetProperty();

  // The array, object or JSON object behind the property.
  explicit operator t4GLVarList*();
  explicit operator tClassInstance*();
  explicit operator tHashMap*();

 private:
  tInstrVar object;  // holds the object counted
  tString member;
};

// The live JSON objects of one application, so that they die with it.
class tHashMapManager {
 public:
  tHashMapManager() = default;
  // Logs every object left, when memory accounting is on.
  ~tHashMapManager();
  tHashMapManager(const tHashMapManager&) = delete;
  tHashMapManager& operator=(const tHashMapManager&) = delete;

  void registerInstance(tHashMap* object);
  void removeInstance(tHashMap* object);
  // Deletes every listed object of the application (all when none is given).
  void Clear(tPublicEnv* app);

 private:
  tHashMap* first = nullptr;
};
