// What the array element node asks of the 4GL side: whether its application
// runs 4GL code, and, while the 4GL compiler walks a tree, the compiler's
// declarations and the nodes it builds in place of an element access.
#pragma once

class tInstrVar;
class tLocalEnv;
class tPublicEnv;
class tRudexApp;

// Placeholder: tPublicEnv::getRudexApp of the 4GL library replaces this hook
// (the application's 4GL side, none outside a 4GL application).
extern tRudexApp* (*glbRudexAppOf)(tPublicEnv* app);
tRudexApp* getRudexApp(tLocalEnv* frame);

// Placeholder: the 4GL compiler (rudexYaccClass with getVarInfo, is4GLChar,
// dirFunctionCall, CheckArray and t4GLPerScreenField) replaces this
// interface; walkNode's data is the compiler.
class t4GLArrayWalker {
 public:
  virtual ~t4GLArrayWalker() = default;
  // The base's declaration is CHAR or VARCHAR, or, with `elementOfArray`,
  // an array of such: subscripts then mean a substring.
  virtual bool isCharDeclaration(tInstrVar* base, bool elementOfArray) = 0;
  // A call of the built-in `name` over the argument list (owned by the call).
  virtual tInstrVar* dirFunctionCall(const char* name, tInstrVar* arguments) = 0;
  // An element inside embedded SQL: a replacement node, or none.
  virtual tInstrVar* CheckArray(int line, tInstrVar* element) = 0;
  // A screen-field reference that takes over base and subscript list.
  virtual tInstrVar* newScreenField(int line, tInstrVar* base, tInstrVar* subscripts) = 0;
};
