// User functions and methods as the compiled-object stream stores them.
#pragma once

#include "vm/classinst.h"

class tAnnotationRT;
class tProgramAbs;
class tPublicEnv;

// Placeholder: the user-function objects of the expression subsystem replace these classes; here they carry the fields their records need.

// A parameter definition: the name (a copy), its type letter, its
// annotation (not owned) and the name's bucket hash.
class tParmDefDet {
 public:
  tParmDefDet(const char* name_, char type_, tAnnotationRT* annotation_);

  tString name;
  char type;
  tAnnotationRT* annotation;
  unsigned short hash;
};

// A function written in the language: its parameters, its body (null when
// it has none, or while it is left in the stored object) and where the body
// lies in the object it was stored in.
class tInterFunctionAbs : public tStreamable, public tFunction, public tAutoArray<tParmDefDet> {
 public:
  tInterFunctionAbs() = default;
  ~tInterFunctionAbs() override;
  static void* operator new(size_t size);
  static void operator delete(void* block);

  int eType() override { return 66; }
  const char* name() override { return fname.Str(); }
  // Running a function is not built yet: it leaves the result as it is.
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {}
  // The function base record; the writer patches the body offset and length
  // in place once the body is written.
  virtual void save(tInstrVarStream* stream);
  // A body of a user function or method is stepped over (left in the
  // object) unless the environment keeps nodes as compiled.
  virtual void load(tInstrVarStream* stream);
  // The body, read on first use from the stored object of the function's
  // program through the environment's stream; null when it cannot be read.
  tInstrVar* Block(tPublicEnv* env);
  // The function's table of pooled constants (none when it has none).
  tAutoArray<tInstrVar>* getConstList() { return constList; }

  char option = 0;
  tString fname;
  tInstrVar* body = nullptr;  // owned
  unsigned bodyOffset = 0;
  unsigned bodyLength = 0;
  tProgramAbs* program = nullptr;
  tAutoArray<tInstrVar>* constList = nullptr;  // owned
};

// Function kinds: 0 "F" ordinary, 1 "M", 2 "T" (not registered with the
// base frame), 3 "I" INIT, 4 "E" EXIT, 5 "L".
enum eFuncType : int { eFuncNormal = 0, eFuncM = 1, eFuncT = 2, eFuncInit = 3, eFuncExit = 4, eFuncL = 5 };

class tInterFunction : public tInterFunctionAbs {
 public:
  tInterFunction() = default;
  int eType() override { return 67; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The name under which calls find the function (interned).
  void setFName(const char* name) { regName = name; }

  // Compile-time annotations (tAnnotation) are written; a function read
  // from a stream holds run-time ones.
  tAutoArray<tAnnotationRT> annotations;
  // The annotations of the parameters, which their definitions point at.
  tAutoArray<tAnnotationRT> parameterAnnotations;
  const char* regName = nullptr;
  // The declared return type of a Yelk function (U: none declared).
  char returnLetter = 'U';
  int kind = eFuncNormal;
  unsigned char readFlag = 0;  // set for the reader's code 109
};

// The call of the parent's method a method makes: the identifier node and
// the argument list (owned). Never stored as a node of its own.
class tInheritedCallDef : public tInstrVar {
 public:
  tInheritedCallDef(tInstrVar* identifier_, tInstrVar* arguments_) : identifier(identifier_), arguments(arguments_) {}
  ~tInheritedCallDef() override;
  static void* operator new(size_t size);
  static void operator delete(void* block);

  tInstrVar* identifier;
  tInstrVar* arguments;
};

class tInterMethod : public tInterFunction {
 public:
  tInterMethod() = default;
  ~tInterMethod() override;
  int eType() override { return 68; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tClassInterface* cls = nullptr;
  tInheritedCallDef* inherited = nullptr;  // owned
};
