// Class members and annotations as compiled classes and functions carry them.
//
// Annotation record (no node header):
//   text       the annotation name
//   byte       number of key-value pairs (at most 127)
//   per pair:  text, the key; node, the value node
// It is written from the compile-time form (keys and value nodes) and read
// into the run-time form: a JSON object of the values, a key that occurs
// twice keeping its first value.
//
// Member record (no node header; inside the class record):
//   byte       attribute byte (visibility and scope bits)
//   text       name
//   byte       type letter
//   flag       the initial value follows ("T"), then its node
//   text       type text: the type name, and when the member has an
//              attached text: 0xAD, the text, 0xAC, the content type in
//              decimal, then per number 0xAB and the number in decimal
//              (none for content type 0; from-qualifier, from-precision, 0,
//              to-qualifier, to-precision, 0 for 7 and 8; the same six and
//              the interval's seven further fields for 13; the length and
//              the precision for any other type)
//   flag       annotations follow ("T"): then a byte with their number (at
//              most 127) and each annotation record
#pragma once

#include "lib_base/list.h"
#include "vm/nodes/function.h"
#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class rContentTypeAbs;

class tInterFunctionAbs;

// A run-time annotation: its name, and its property values in a JSON object
// that is the node's own value.
class tAnnotationRT : public tInstrVar {
 public:
  using tInstrVar::operator=;
  // The name is copied; the value starts as an empty JSON object.
  explicit tAnnotationRT(const char* name_);
  ~tAnnotationRT() override;
  static void* operator new(size_t size);
  static void operator delete(void* block);

  tString name;
};

// An annotation as the parser builds it: a use checked against the
// annotation definitions in scope, or a definition, whose properties are the
// declared ones with their defaults. The type letter of a default is the
// property's type; a nil default accepts any constant.
class tAnnotation : public tAnnotationRT {
 public:
  // A use (or a definition, without definitions and errors). `nameNode`
  // gives the name by its text and is destroyed; `arguments` is the list of
  // the parenthesised arguments or none: "property = value" items and a
  // positional first constant. Properties the use leaves out get copies of
  // their defaults, after the given ones. Error texts are appended to
  // `errors` (when given) without separators. `function` holds the
  // constant table that constant references point into; `disposal` (when
  // given) receives the argument list, whose leftovers its owner frees.
  tAnnotation(tInstrVar* nameNode, tInstrVar* arguments = nullptr, tAutoArray<tAnnotationRT>* definitions = nullptr,
              tString* errors = nullptr, tInterFunctionAbs* function = nullptr,
              tAutoArray<tInstrVar>* disposal = nullptr);
  ~tAnnotation() override;

  // Checks one named property of a use of `annotation` against its
  // definition: the property must be declared, and the value must have the
  // default's type (a nil default takes any value but a non-literal nil).
  // Records the property's index in `used`. Answers the property's name as
  // the definition spells it, or none when the definition or the property
  // is unknown.
  static const char* checkHasAnnotationDef(const char* annotation, const char* property, tInstrVar* value,
                                           tAutoArray<tAnnotationRT>* definitions, tString* errors,
                                           tAutoArray<int>* used);

  tAutoArray<tString> propertyNames;
  tAutoArray<tInstrVar> propertyValues;  // owned, in the order of the names
};

// Writes and reads the annotation record. Writing refuses more pairs than a
// signed byte holds, and annotations read from a stream (they no longer
// have value nodes).
void SaveAnnotation(tAnnotationRT* annotation, tInstrVarStream* stream);
// Reads one record; each value node is linked against the program and the
// function given (when a function is given) before its value is stored.
tAnnotationRT* LoadAnnotation(tInstrVarStream* stream, tProgramAbs* program, tInterFunctionAbs* function);
// A count byte and that many annotation records.
void SaveAnnotations(tAutoArray<tAnnotationRT>& list, tInstrVarStream* stream);
void LoadAnnotations(tAutoArray<tAnnotationRT>& list, tInstrVarStream* stream, tProgramAbs* program,
                     tInterFunctionAbs* function);

// A data member of a class. Compiled classes get these from the parser and
// the stream, native classes build them in their declarations.
class tClassData {
 public:
  // The name is upper-cased and hashed; the initial value is copied only
  // when it is a text; the initializer node is kept, not owned; the
  // annotations are moved out of the given array, in order.
  tClassData(int index, const char* name, char typeLetter, char scope, tInstrVar* initialValue,
             tInstrVar* initializer, tAutoArray<tAnnotationRT>* annotations);
  // A typed member: the type name is upper-cased too, and a content type
  // other than 0 makes the member's type descriptor, whose two sizes are set
  // except for types 7, 8 and 13 (date-time and interval keep their own).
  tClassData(int index, const char* name, const char* typeName, char typeLetter, char scope, tInstrVar* initialValue,
             tInstrVar* initializer, unsigned char contentType, int size1, int size2,
             tAutoArray<tAnnotationRT>* annotations);
  virtual ~tClassData();
  tClassData(const tClassData&) = delete;
  tClassData& operator=(const tClassData&) = delete;

  virtual unsigned getHash() { return hash; }
  // The member destroys its initializer from then on (the parser hands it over).
  void OwnInitializer() { ownsInitializer = 1; }

  void save(tInstrVarStream* stream);
  // The initializer read with the member belongs to it.
  static tClassData* load(tInstrVarStream* stream);

  tString name;
  tString typeName;
  char scope;  // 0 public, 4 protected, 8 private; 1 for native classes
  tInstrVar initialValue;
  tInstrVar* initializer;
  unsigned hash;
  int index;
  char typeLetter;
  unsigned char contentType;
  rContentTypeAbs* contentInfo = nullptr;  // owned
  tAutoArray<tAnnotationRT> annotations;

 private:
  unsigned char ownsInitializer = 0;
};

// Members sorted by name without regard to case; owned.
class tClassDataList : public tAutoArray<tClassData> {
 public:
  // Inserts at the member's place in name order, in front of an equal name
  // (nothing is refused); returns the position.
  int Add(tClassData* member);
  // The member of that name, compared without regard to case; none when absent.
  tClassData* Find(const char* name) const;
};

// A method of a class: a function whose index is the number its class's
// MethodCall receives. It runs through its class, never by itself.
class tMethod : public tFunction {
 public:
  VM_CLASS_ALLOC("objs")
  // Kinds: 0 ordinary method, 1 class constructor, 2 class destructor.
  tMethod(const char* name_, const char* signature, int index, int kind_ = 0);

  const char* name() override { return methodName; }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  bool isClassConstr() override { return kind == 1; }
  bool isClassDestruc() override { return kind == 2; }
  bool isMethod() override { return kind == 0; }

  const char* methodName;  // interned
  int kind;
};
