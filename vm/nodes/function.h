// tFunction: the object behind every callable name. Built-ins derive from it
// and are registered once per process; user functions, code blocks and the
// class model's methods derive from it too.
//
// The signature has two characters per parameter: the type letter ("C" text,
// "N" number, "D" date, "L" logical, "A" array, "B" code block, "O" object,
// "J" JSON object, "F" decimal, "Y" fixed text, "*" any; "I" reads as "N")
// and the requirement ("R" required, anything else optional). One signature
// drives the compile-time count check, the run-time padding and type check,
// and the constant check that lets a stored call fold into its result.
#pragma once

#include "lib_base/stringz.h"

class tInstrVar;
class tLocalEnv;
class tPublicEnv;
class tStatList;

// What a function returns and how it is called: every registered built-in
// passes 0 and 3.
enum eQBFunctionReturnType : int { eQBReturnDefault = 0 };
enum eQBFunctionCallType : int { eQBCallBuiltin = 3 };

// Copied into every function made; nothing turns it on.
extern bool bMonitoredCalls;

class tFunction {
 public:
  // The signature is copied upper-cased (none gives an empty one).
  explicit tFunction(const char* signature = nullptr, int id = 0, eQBFunctionReturnType returnKind = eQBReturnDefault,
                     eQBFunctionCallType callKind = eQBCallBuiltin);
  // Deleting a function that is still on a call stack is fatal: the line
  // is logged and the process stops at once.
  virtual ~tFunction();
  tFunction(const tFunction&) = delete;
  tFunction& operator=(const tFunction&) = delete;

  // Counting while on a call stack (user functions count; built-ins do not).
  virtual void IncStackRefs() {}
  virtual void DecStackRefs() {}
  // The name as the language sees it; every built-in overrides it.
  virtual const char* name() { return nullptr; }
  // Accepts any number of arguments beyond the signature.
  virtual bool isVariadic() { return false; }
  // Runs with the evaluated argument nodes and leaves the result in `result`.
  virtual void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) = 0;
  // 65 for a built-in; 66 and above for user functions, methods and blocks.
  virtual int eType() { return 65; }
  virtual bool isClassConstr() { return false; }
  virtual bool isClassDestruc() { return false; }
  virtual bool isMethod() { return false; }
  virtual bool is4GLFunction() { return false; }
  // The 4GL type code of the result.
  virtual int returnType() { return 18; }
  // A call with constant arguments may be stored as its result.
  virtual bool canOptimize() { return false; }
  // Only Yelk sources may call it.
  virtual bool yelkOnly() { return false; }
  // True without a list or when every argument is a constant node (25 or 121).
  virtual bool checkParmsConst(tStatList* args);

  // Compile-time count check: -1 a required argument is missing, 1 too many
  // arguments (unless variadic), else 0.
  int checkParms(tStatList* args);
  // Run-time check (see staticCheckParms); types are checked for built-ins only.
  bool checkParms(tLocalEnv* frame, tStatList* args, int line);
  // Records the passed-argument count once, pads the list with NIL values up
  // to the signature's parameters (for good), then checks each parameter's
  // type. The first mismatch raises "argument #i error, expected E->T,
  // function NAME" (severity 2, code 1) through the frame and answers false.
  static bool staticCheckParms(tLocalEnv* frame, tStatList* args, int line, unsigned signatureLength,
                               const char* signature, const char* name, bool checkTypes);

  const char* Signature() const { return signature.Str(); }
  int Id() const { return id; }

  int runningCount = 0;
  // Calls by name of this function in its own program, counted when the
  // program compiles.
  int callCount = 0;
  int id;
  unsigned short signatureLength;
  tString signature;
  eQBFunctionReturnType returnKind;
  eQBFunctionCallType callKind;
  int reserved = 0;
  unsigned char monitored;
};
