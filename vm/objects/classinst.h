// The object model: class definitions (user, dynamic and language classes),
// objects with their class frames and SELF, the per-application lists of
// objects and JSON objects, and property nodes that bind a member of a
// language-class object to a program's value.
#pragma once

#include <cstdint>

#include "lib_base/list.h"
#include "vm/objects/classintf.h"
#include "vm/nodes/function.h"
#include "vm/values/instrvar.h"
#include "vm/env/localenv.h"
#include "vm/values/namedvar.h"
#include "vm/env/protocol.h"

class tClassInstance;
class tClassInstanceManager;
class tClassProp;
class tDebugger;
class tHashMap;
class tProgram;
class tPublicEnv;
class tStackNode;
class tStatList;

// Functions kept by name; owned unless `nonOwning`. Names compare on
// nameLength characters.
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

// The definition of one class: its names, its FROM class (resolved on first
// need and cached), its data members and methods, its annotations.
//
// A language class (one of the engine's) derives from this class and
// overrides the four dispatch operations it supports; here each of them is
// the assertion "<operation> Abstract". A dynamic class (made while a
// program runs) keeps its live objects and destroys them with itself.
//
// Class record (no node header; inside the program record):
//   text       class name
//   text       parent class name (empty when none)
//   u16        number of members, then each member record (classintf.h)
//   u16        number of methods, then each method's node record
class tClassInterface {
 public:
  static constexpr int kShortNameLimit = 255;

  // A language class of the engine without parent.
  explicit tClassInterface(const char* name);
  // Names copied and upper-cased (none gives an empty name); the
  // annotations are moved out of the given array; the interface names are
  // owned.
  tClassInterface(const char* name, const char* parent, unsigned char languageClass, tProgram* program,
                  unsigned char dynamic, tStatList* interfaces, tAutoArray<tAnnotationRT>* annotations);
  // A dynamic class destroys its live objects first.
  virtual ~tClassInterface();
  tClassInterface(const tClassInterface&) = delete;
  tClassInterface& operator=(const tClassInterface&) = delete;

  // Dispatch by member index and method number (language classes).
  virtual void SetProperty(tClassInstance* object, int index, tInstrVar* value);
  virtual void GetProperty(tClassInstance* object, int index, tInstrVar* result);
  virtual void GetValueType(tClassInstance* object, int index, char& type);
  virtual void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                          tInstrVar* result);

  // The FROM class: the cached one, or (with a frame) the one the frame's
  // class lookup finds under the parent name, cached from then on. A
  // long-name parent gives this class 255 significant characters.
  tClassInterface* ParentCls(tLocalEnv* frame);
  // FROM one of the web-service or long-name classes, a long-name resolved
  // parent, or the long-name flag of the defining program.
  bool isLongNameClass();
  // Copies a resolved long-name parent's length into this class.
  void TakeParentLength(tClassInterface* parent);
  const char* ShortClassName() { return shortClassName.Str(); }
  // Stores the name cut to 255 characters as the short name.
  const char* ShortClassName(const char* name);
  // Whether a user or dynamic class derives from a language class. A cycle
  // in the FROM chain is the assertion "Invalid Class interface circular
  // inheritance on <probes>" from its 17th step on.
  bool isMixed(tPublicEnv* application);
  // An annotation of that name, case ignored.
  bool hasAnnotation(const char* name);
  // The live objects of a dynamic class (made on first need).
  tClassInstanceManager* Instances();
  tClassInstanceManager* InstancesIfAny() const { return instances; }

  // Takes the method and keeps the table sorted.
  void AddMethod(tFunction* method);
  // A member without definition record (engine classes built by name).
  void AddDataMember(const char* member);

  // Memory-size report of the class and its ancestors (array of [depth,
  // line] pairs).
  void getSizeInfoArr(tInstrVar& report, unsigned& size, tLocalEnv* frame, unsigned& depth);
  static void AddSizeInfoArr(tInstrVar& report, unsigned& depth, tString& text);

  void save(tInstrVarStream* stream);
  // Reads a class record; the class is the caller's.
  static tClassInterface* load(tInstrVarStream* stream, tProgramAbs* program);

  tString parentName;
  tString className;
  tString shortClassName;
  tClassInterface* parent = nullptr;  // not owned
  tStatList* interfaces = nullptr;    // owned
  // The methods, sorted by name (language-class descriptors and compiled
  // methods alike), and the compiled methods in declaration order. A
  // compiled method is in both; methodList owns it.
  tAutoArray<tFunction> methods;
  tFunctionList methodList;
  tClassDataList members;
  tStringArray dataMembers;
  int nameCompareLength = 10;  // significant characters of member and method names
  int shortNameLimit = kShortNameLimit;
  unsigned char native = 0;    // a language class
  unsigned char dynamic = 0;
  tProgram* program = nullptr;
  tAutoArray<tAnnotationRT> annotations;
  // Raised by the object-creation node on every creation.
  uint64_t useCount = 0;

 private:
  tClassInstanceManager* instances = nullptr;  // owned
};

// Counts the steps of a walk up a FROM chain; from the 17th step on a class
// met twice is the assertion "Invalid Class interface circular inheritance
// on " followed by the probes collected (":PARENT:" per step).
class tFromChainGuard {
 public:
  void Step(tClassInterface* found);

 private:
  int step = 0;
  tString chain;
};

// Classes kept in order of their short names (compared byte by byte); owned.
class tClassInterfaceList : public tAutoArray<tClassInterface> {
 public:
  // The class registered under the class's short name: a listed class of
  // that name is returned (the new one stays the caller's), otherwise the
  // class is inserted in order. None gives none.
  tClassInterface* Add(tClassInterface* cls);
};

// The frame of an object's members and SELF (kind 6). It answers no name
// while it is attached to a calling frame.
class tClassEnv : public tLocalEnv {
 public:
  tClassEnv(tPublicEnv* app, tDBEnv* db) : tLocalEnv(nullptr, app, db, 6) {}
  tNamedVar* vars(int bucket, const char* name, unsigned char searchDb, name_as_number* key) override;
};

// A data member in an object's class frame, with its scope (0 public, 4
// PROTECTED, 8 PRIVATE).
class tMemberVar : public tNamedVar {
 public:
  VM_CLASS_ALLOC("classinst")
  tMemberVar(int bucket, const char* name, tLocalEnv* frame, char scope_)
      : tNamedVar(bucket, name, frame, 1), scope(scope_) {}
  using tInstrVar::operator=;
  char scope;
};

// An object: shared by the values that hold it and counted. Every value that
// points at it is in its reference list and becomes nil when it goes.
class tClassInstance : public tProtocolHandler {
 public:
  // Without a class: kept in the frame's application's object list, and
  // speaking the application's session protocol.
  explicit tClassInstance(tLocalEnv* frame);
  // Bound to the class (the byte has no effect).
  tClassInstance(tClassInterface* cls, tLocalEnv* frame, unsigned char);
  // Bound to the class, for an application without a creating frame.
  tClassInstance(tClassInterface* cls, tPublicEnv* app);
  virtual ~tClassInstance();
  tClassInstance(const tClassInstance&) = delete;
  tClassInstance& operator=(const tClassInstance&) = delete;

  // Binds the object (leaving a previous dynamic class's list, entering a
  // dynamic class's list).
  virtual tClassInterface* ClassIntf(tClassInterface* cls);
  virtual void ClearInterface() { intf = nullptr; }
  virtual tProtocolHandler* getProtocol() { return this; }
  virtual void getSizeInfo(unsigned& size);
  virtual void getSizeInfoParent(tClassInterface* cls, unsigned& size);
  virtual void Initialize() {}
  virtual tClassInstance* FindID(unsigned short) { return nullptr; }
  virtual int ChildCount() { return 0; }
  virtual unsigned short getComponentID() { return 0; }
  // Named after the variable it was assigned to; the base keeps nothing.
  virtual void setVariableName(tString) {}

  // The bound class; an unbound object of a live application is the
  // assertion of ClassName.
  tClassInterface* ClassIntf();
  // The bound class or none, without the check of ClassIntf().
  tClassInterface* BoundClass() const { return intf; }
  // The class name; "invalid class interface" without a class.
  const char* ClassName();
  // The class frame (made on the first call: SELF, then the members of the
  // class and its ancestors); the caller becomes its owner.
  tLocalEnv* ClassEnv(tLocalEnv* caller);
  tLocalEnv* ClassEnvIfAny() const { return ownsFrame ? frame : nullptr; }

  // Member access by name. The reference form replaces *node by the
  // member's variable; the value form makes value a reference to it (a
  // property value for a language-class member). Failures are run-time
  // errors (code 14) whose value the caller receives.
  void GetProperty(const char* name, tLocalEnv* frame, tInstrVar** node, tDebugger* debugger,
                   unsigned char checkScope);
  void GetProperty(const char* name, tLocalEnv* frame, tInstrVar* value, tDebugger* debugger,
                   unsigned char checkScope);

  // Counting holders (limit 32700; an underflow is logged and set to 0).
  short addRef();
  void delRef();
  tArray<rContent>* getCountRefList() { return &countRefs; }
  // Every value in the reference list becomes nil (the list keeps them).
  void UnlinkAllRefList();
  void setPublicEnv(tPublicEnv* application) { app = application; }
  tPublicEnv* getPublicEnv() const { return app; }

  // The object's report lines (class, members, nested objects, parents).
  void getSizeInfoArr(tInstrVar& report, tLocalEnv* frame, unsigned& depth);

  // Property nodes bound to this object; they lose it when it dies.
  tArray<tClassProp> properties;

  short refCount = 0;
  tLocalEnv* frame = nullptr;
  unsigned char destroying = 0;
  short running = 0;
  unsigned char delayedDeletion = 0;
  unsigned char active = 0;
  tRefNode<tClassInstance> appLink;
  tRefNode<tClassInstance> classLink;
  unsigned char inClassList = 0;
  unsigned char ownsFrame = 0;
  tPublicEnv* app = nullptr;
  unsigned char sizeWalk = 0;

 private:
  void JoinApplication();
  tNamedVar* FindMember(const char* name, int length, name_as_number* number);
  // The member's definition along the FROM chain, with the class that has it.
  tClassData* FindDefinition(const char* name, tLocalEnv* frame, tClassInterface*& owner);
  // Raises the error; false when the access must stop.
  tInstrVar* Refuse(tLocalEnv* frame, const tString& text);
  bool ScopeAllows(tMemberVar* member, tLocalEnv* frame, tDebugger* debugger);

  tClassInterface* intf = nullptr;
  tArray<rContent> countRefs;
};

// The objects of one application, or the live objects of one dynamic class.
class tClassInstanceManager : public tRefList<tClassInstance> {
 public:
  // Byte that tells which of the object's links this list uses.
  explicit tClassInstanceManager(bool classList_ = false) : classList(classList_) {}
  // Logs each remaining object (memory accounting on), then unlinks all.
  ~tClassInstanceManager();
  void Add(tClassInstance* object);
  void Remove(tClassInstance* object);
  // With an application, destroys its listed objects; without one, every
  // listed object.
  void Clear(tPublicEnv* application);

 private:
  tRefNode<tClassInstance>* Link(tClassInstance* object) { return classList ? &object->classLink : &object->appLink; }
  bool classList;
};

// A property value's node: reads a member of a language-class object on
// every use and writes it after every assignment, running the class's
// setter with SELF as the object.
class tClassProp : public tInstrVar {
 public:
  VM_CLASS_ALLOC("classprop")
  tClassProp(tPublicEnv* app, tClassInstance* object, tClassInterface* cls, tClassData* member);
  // Every value still bound becomes nil.
  ~tClassProp() override;
  using tInstrVar::operator=;

  void GetProperty();
  void SetProperty();

  // The array, object or JSON object behind the property.
  explicit operator t4GLVarList*();
  explicit operator tClassInstance*();
  explicit operator tHashMap*();

  tClassInterface* cls;
  tClassInstance* object;
  tClassData* member;
  tPublicEnv* app;
  tArray<tInstrVar> boundValues;
};

// The live JSON objects of one application, so that they die with it.
class tHashMapManager {
 public:
  tHashMapManager() = default;
  // Logs every object left, when memory accounting is on, and unlinks it.
  ~tHashMapManager();
  tHashMapManager(const tHashMapManager&) = delete;
  tHashMapManager& operator=(const tHashMapManager&) = delete;

  // Appends the object.
  void registerInstance(tHashMap* object);
  void removeInstance(tHashMap* object);
  // Deletes every listed object of the application (all when none is given).
  void Clear(tPublicEnv* app);

 private:
  tHashMap* first = nullptr;
  tHashMap* last = nullptr;
};

// The application's list of objects (made on first need).
tClassInstanceManager* ObjectListOf(tPublicEnv* app);
