// User functions and methods as the compiled-object stream stores them.
#pragma once

#include "vm/objects/classinst.h"
#include "vm/values/namedvar.h"

class tAnnotationRT;
class tDebugger;
class tInterFunctionCall;
class tProgramAbs;
class tPublicEnv;

// A parameter definition: the name (a copy), its type letter, its
// annotation (not owned) and the name's bucket hash.
class tParmDefDet {
 public:
  VM_CLASS_ALLOC("interfunct")
  tParmDefDet(const char* name_, char type_, tAnnotationRT* annotation_);

  tString name;
  char type;
  tAnnotationRT* annotation;
  int hash;  // bucket of the name in a variable list (0 to 511)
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
  // Compiled functions are entered only through their call node: this entry
  // of the built-ins is the fatal assertion "inappropriate call to method
  // tInterFunction::execute - <name>".
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
  // Counted by the call-stack records that hold the function.
  void IncStackRefs() override { ++runningCount; }
  void DecStackRefs() override { --runningCount; }

  // ---- Activations -----------------------------------------------------------
  // Prepares the frames of a new activation (local -> private -> static ->
  // caller): made on the first call, reused after, recursion copies while an
  // activation runs. True when the existing local frame was kept as it was.
  bool createEnvs(tLocalEnv* caller, tPublicEnv* app, bool reset);
  // Binds the arguments from `first` on to the parameters in `frame` and
  // answers their number. `passed` is the number of arguments written in the
  // call (-1: every element of the array).
  int createParmVars(tLocalEnv* frame, tArray<tInstrVar>* args, int first, int passed = -1);
  // Replaces the parameter definitions by those of a parsed list (typed
  // items keep their letter and annotation, others are "U") and deletes it.
  void cpydelParmDef(class tParmDef* parsed);
  // Ends an activation: the replay lines, the call-stack pop (when `pop`),
  // the result into the call node, and the frames stepped back.
  void exitProc(tLocalEnv* callerFrame, tPublicEnv* app, tInterFunctionCall* call, tDebugger* debugger, int& code,
                tInstrVar& result, tLocalEnv* restore, bool pop);
  // The same for a 4GL activation: the result keeps its 4GL content type;
  // no replay lines and no consistency assertions.
  void exit4GLProc(tLocalEnv* callerFrame, tPublicEnv* app, tInterFunctionCall* call, tDebugger* debugger, int& code,
                   tInstrVar& result, tLocalEnv* restore, bool pop);
  // Placeholder: the 4GL runtime kernel's binding replaces this one: the function's 4GL declarations run in the frame, then the arguments are copied to the parameters in order.
  int createParmVars4GL(tLocalEnv* frame, tArray<tInstrVar>* args, int first, int passed);
  // Resets every local slot, from the last to the first.
  void resetVars(bool);
  // Printers of a whole function; the base prints nothing and fails.
  virtual bool translate(tLocalEnv*, eLanguage, const char*, tString&) { return false; }
  virtual bool transNorel(tLocalEnv*, tSrcFile&) { return false; }
  virtual bool transCpp(tLocalEnv*, tSrcFile&) { return false; }
  tLocalEnv* LocalFrame() const { return localFrame; }
  tLocalEnv* PrivateFrame() const { return privateFrame; }
  tLocalEnv* StaticFrame() const { return staticFrame; }
  // The function base record; the writer patches the body offset and length
  // in place once the body is written.
  virtual void save(tInstrVarStream* stream);
  // A body of a user function or method is stepped over (left in the
  // object) unless the environment keeps nodes as compiled.
  virtual void load(tInstrVarStream* stream);
  // The body, read on first use from the stored object of the function's
  // program through the environment's stream; null when it cannot be read.
  tInstrVar* Block(tPublicEnv* env);
  // A fresh copy of the body read from the stored object and linked, not
  // kept (the caller owns it); null when it cannot be read.
  tInstrVar* NewBlock(tPublicEnv* env);
  // The function's table of pooled constants (none when it has none).
  tAutoArray<tInstrVar>* getConstList() { return constList; }

  char option = 0;
  tString fname;
  tInstrVar* body = nullptr;  // owned
  unsigned bodyOffset = 0;
  unsigned bodyLength = 0;
  tProgramAbs* program = nullptr;
  tAutoArray<tInstrVar>* constList = nullptr;  // owned
  // The result of an activation; a recursion gives it a value layer per level.
  tInstrVar resultValue;
  // Activations of the function now running.
  int depth = 0;
  // A 4GL function's declarations, taken out of its body (owned); they
  // select the 4GL binding of parameters.
  tInstrVar* decl4GL = nullptr;
  // The nodes whose values resetVars clears (not owned).
  tArray<tInstrVar> localSlots;

 private:
  // Reloads the program's stored object and reads the body from it, linked.
  tInstrVar* ReadBody(tPublicEnv* env);
  // Steps the frames back after an activation (`value`: what the call
  // returns, checked against the local frame's arrays).
  void UnwindFrames(tInstrVar* value);
  // Empties a private frame's variables into the list's reuse pool.
  static void EmptyPrivate(tLocalEnv* frame);
  // The rest parameter: a JSON object of "VCOUNT" and "VARGS".
  void BindRest(tLocalEnv* frame, tInstrVar& variable, tArray<tInstrVar>* args, int from, int passed, int index);

  tLocalEnv* staticFrame = nullptr;   // owned
  tLocalEnv* privateFrame = nullptr;  // owned
  tLocalEnv* localFrame = nullptr;    // owned (one reference)
};

// Function kinds: 0 "F" ordinary, 1 "M", 2 "T" (not registered with the
// base frame), 3 "I" INIT, 4 "E" EXIT, 5 "L".
enum eFuncType : int { eFuncNormal = 0, eFuncM = 1, eFuncT = 2, eFuncInit = 3, eFuncExit = 4, eFuncL = 5 };

class tInterFunction : public tInterFunctionAbs {
 public:
  tInterFunction() = default;
  // Unbinds every call still bound to the function.
  ~tInterFunction() override;
  int eType() override { return 67; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The name under which calls find the function (interned).
  void setFName(const char* name) { regName = name; }
  // An annotation of that name (case ignored).
  bool hasAnnotation(const char* name);

  // ---- Printing -------------------------------------------------------------
  // The header line ("function NAME(A,B)", the kind word first; "method"
  // for methods) and the body. A function without a line or a body fails.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // A member function of the file's class: its declaration in the header
  // part, the frame set-up lines, the body, and the body's scope lines
  // moved in before the frame guard.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // C++ dialect (10) only: "void NAME(tInstrVar &returnValue)" and the body.
  bool translate(tLocalEnv* frame, eLanguage language, const char* indent, tString& out) override;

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
  // The class a method is printed under; the program printer sets it.
  tClassInterface* printClass = nullptr;
  // The plain calls bound to the function (not owned): each unlinks itself
  // before it dies, and the function unlinks those left when it dies.
  tArray<tInterFunctionCall> callRefLst;
};

// The call of the parent's method a method makes: the identifier node and
// the argument list (owned). Never stored as a node of its own.
class tInheritedCallDef : public tInstrVar {
 public:
  tInheritedCallDef(tInstrVar* identifier_, tInstrVar* arguments_) : identifier(identifier_), arguments(arguments_) {}
  ~tInheritedCallDef() override;
  // Resets both nodes, so that each construction starts unbound.
  void reset() override {
    if (identifier) identifier->reset();
    if (arguments) arguments->reset();
  }
  static void* operator new(size_t size);
  static void operator delete(void* block);

  tInstrVar* identifier;
  tInstrVar* arguments;
};

class tInterMethod : public tInterFunction {
 public:
  tInterMethod() = default;
  // Leaves the function list of its program's static frame.
  ~tInterMethod() override;
  int eType() override { return 68; }
  // Methods have no C++ form and do not translate.
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  // The access scope, stored as the function record's option byte.
  enum : char { kPublic = 0, kProtected = 4, kPrivate = 8, kStatic = 22 };
  char scope() const { return option; }
  // Whether a call of the method from the running code may go on: a
  // PRIVATE or PROTECTED method only from inside a class of its own. A
  // refusal raises "Invalid call to a PRIVATE method named  <name>" (code
  // 14) and gives the call node the error's value.
  bool checkScope(tLocalEnv* frame, tInstrVar* callNode, tClassInterface* callerClass);

  tClassInterface* cls = nullptr;
  tInheritedCallDef* inherited = nullptr;  // owned
};

// The parent class of a class, resolved through the application's frame, or none.
tClassInterface* ParentClassOf(tClassInterface* cls, tPublicEnv* app);
// A class written in Norel deriving from a native one.
bool IsMixedClass(tClassInterface* cls, tPublicEnv* app);

// SELF inside a method: a value holding the object of the call.
class tSelfVar : public tNamedVar {
 public:
  VM_CLASS_ALLOC("selfvar")
  tSelfVar(int bucket, const char* name, tLocalEnv* frame) : tNamedVar(bucket, name, frame, 1) {}
  // The value becomes the object; a missing object is the assertion
  // "Invalid object on class tSelfVar" and nothing changes.
  void setObject(tClassInstance* object);
};
