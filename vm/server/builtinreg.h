// The built-in registry: the process-wide lists of built-in functions and
// native classes, and the one table of the routines that fill them, with
// each family's identifier base. Identifiers run from the base upward and
// are not unique across families; built-ins are found by name in any case.
#pragma once

#include "lib_base/list.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/function.h"
#include "vm/nodes/parmiv.h"

// Built-ins sorted by name: bytes compared with bit 0x20 cleared (letters
// without case, digits before letters, "_" after them, a name that ends
// first before the longer one) over `nameLength` characters. Owns them.
class tIntFunctionList : public tAutoArray<tFunction> {
 public:
  explicit tIntFunctionList(int capacity, int nameLength = 255);
  // Inserts by a bisection of the list: where it meets an equal name, the
  // new entry goes in ahead of that one and both stay; otherwise at the
  // first greater name. Growth as the engine's arrays grow.
  void Add(tFunction* function);
  // A built-in of that name, any case, as the bisection meets it; null
  // when none.
  tFunction* Find(const char* name) const;

  int nameLength;
};

extern tIntFunctionList* glbIntFuncLst;
extern tIntFunctionList* glbInt4GLFuncLst;
extern tIntFunctionListOneParm* glbIntFuncLstOneParm;
extern tClassInterfaceList* glbIntClassLst;

// One function family: its registration routine, called with its id base.
struct tFuncFamily {
  const char* family;
  void (*routine)(int base);
  int base;
};
// One class family: its routine adds its classes to glbIntClassLst.
struct tClassFamily {
  const char* family;
  void (*routine)();
};
// In the order Ok calls them. Writable so that a test can put a failing
// routine in one place.
extern tFuncFamily glbFuncFamilies[26];
extern tClassFamily glbClassFamilies[4];

// ---- Family tables ----------------------------------------------------------
// A family is a table of members, one line each, in the family's fixed
// order: a line's place in the table is the member's id offset from the
// family's base. Its registration routine hands the table to glbAddFamily.
//
// A body runs with the running application, the caller's frame, the
// arguments (evaluated, padded with nil up to the signature and checked
// against it before the body runs) and the call's result, nil on entry.
using tBuiltinBody = void (*)(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result);

enum eBuiltinFlags : unsigned {
  kBuiltinPlain = 0,
  // Takes arguments beyond its signature without a compile warning.
  kBuiltinMoreArgs = 1,
  // A call whose arguments are all constants is stored as its result.
  kBuiltinFoldable = 2,
};

struct tBuiltinMember {
  const char* name;       // as the language calls it; found in any letter case
  const char* signature;  // two letters a parameter (vm/nodes/function.h)
  tBuiltinBody body;
  unsigned flags = kBuiltinPlain;
};

// The built-in one table line registers.
class tTableFunction : public tFunction {
 public:
  tTableFunction(const tBuiltinMember& member_, int id) : tFunction(member_.signature, id), member(member_) {}
  const char* name() override { return member.name; }
  bool isVariadic() override { return (member.flags & kBuiltinMoreArgs) != 0; }
  bool canOptimize() override { return (member.flags & kBuiltinFoldable) != 0; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    member.body(app, frame, args, result);
  }

 private:
  tBuiltinMember member;
};

// The body of a member that does nothing once its arguments have passed the
// signature check; the call yields nil.
inline void InertBody(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) {}

// Adds the members to glbIntFuncLst in table order, member k with id
// base + k. A failure propagates; the members added before it stay.
void glbAddFamily(const tBuiltinMember* members, int count, int base);
template <int N>
void glbAddFamily(const tBuiltinMember (&members)[N], int base) {
  glbAddFamily(members, N, base);
}

// The registration routines, in vm/builtins/ one file per family; the
// families not built yet register nothing (placeholders in builtinreg.cpp).
void glbAddDateFunctions(int base);
void glbAddStrFunctions(int base);
void glbAddArrFunctions(int base);
void glbAddNumFunctions(int base);
void glbAddMiscFunctions(int base);
void glbAddMathFunctions(int base);
void glbAddDbFunctions(int base);
void glbAddSrvFunctions(int base);
void glbAddSrvPrinterFunctions(int base);
void glbAddPirskConnFunctions(int base);
void glbAddArqDirFunctions(int base);
void glbAddNanforFunctions(int base);
void glbAddBtvFunctions(int base);
void glbAddMQFunctions(int base);
void glbAddAXFunctions(int base);
void glbAddCtreeFunctions(int base);
void glbAddIPCFunctions(int base);
void glbAddPelmFunctions(int base);
void glbAddObjectFunctions(int base);
void glbAddWebFunctions(int base);
void glbAddGlobalVarFunctions(int base);
void glbAddRudexFunctions(int base);
void glbAddLogFunctions(int base);
void glbAddVTFunctions(int base);
void glbAddJobsFunctions(int base);
// The inline prototypes into glbIntFuncLstOneParm, one empty node of each
// class: DbSelectArea, Len, Lower, LTrim, RTrim, AllTrim, Upper, Val, SubStr
// (two and three arguments), Round, StrZero.
void glbAddOneParmFunctions(int base);
void addBasicClasses();
void addRASClasses();
void addMetaIDEClasses();
void addDiagramClasses();
