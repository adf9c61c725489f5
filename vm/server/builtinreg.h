// The built-in registry: the process-wide lists of built-in functions and
// native classes, and the one table of the routines that fill them, with
// each family's identifier base. Identifiers run from the base upward and
// are not unique across families; built-ins are found by name in any case.
#pragma once

#include "lib_base/list.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/function.h"
#include "vm/nodes/parmiv.h"

// Placeholder: the object model's function lists replace tIntFunctionList.
// Built-ins sorted by name, letters compared without case over `nameLength`
// characters; a second entry of a name goes next to the first. Owns them.
class tIntFunctionList : public tAutoArray<tFunction> {
 public:
  explicit tIntFunctionList(int capacity, int nameLength = 255);
  void Add(tFunction* function);
  // The first built-in of that name, any case; null when none.
  tFunction* Find(const char* name) const;

  int nameLength;

 private:
  // The first index whose name is not below `name`.
  int LowerBound(const char* name) const;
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

// Placeholder: each family's subsystem replaces its routine below, which registers nothing yet.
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
