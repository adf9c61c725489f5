#include "vm/server/builtinreg.h"

#include "vm/builtins/ablfuncs.h"
#include "vm/builtins/arrfuncs.h"
#include "vm/builtins/miscfuncs.h"


tIntFunctionList* glbIntFuncLst = nullptr;
tIntFunctionList* glbInt4GLFuncLst = nullptr;
tIntFunctionListOneParm* glbIntFuncLstOneParm = nullptr;
tClassInterfaceList* glbIntClassLst = nullptr;

tFuncFamily glbFuncFamilies[26] = {
    {"date and time", glbAddDateFunctions, 0x0000},
    {"strings", glbAddStrFunctions, 0x1000},
    {"arrays and hash maps", glbAddArrFunctions, 0x2000},
    {"numbers", glbAddNumFunctions, 0x3000},
    {"miscellaneous", glbAddMiscFunctions, 0x0500},
    {"math and decimals", glbAddMathFunctions, 0x3100},
    {"database", glbAddDbFunctions, 0x0600},
    {"interactive server", glbAddSrvFunctions, 0x0700},
    {"printer", glbAddSrvPrinterFunctions, 0x1500},
    {"database gateway", glbAddPirskConnFunctions, 0x0800},
    {"files and directories", glbAddArqDirFunctions, 0x0900},
    {"text-file reader", glbAddNanforFunctions, 0x1000},
    {"Btrieve stubs", glbAddBtvFunctions, 0x1100},
    {"message-queue stubs", glbAddMQFunctions, 0x1200},
    {"ADS", glbAddAXFunctions, 0x1300},
    {"c-tree", glbAddCtreeFunctions, 0x1600},
    {"inter-thread calls", glbAddIPCFunctions, 0x1700},
    {"ERP utility functions", glbAddPelmFunctions, 0x1800},
    {"objects and reflection", glbAddObjectFunctions, 0x1900},
    {"web", glbAddWebFunctions, 0x2000},
    {"shared global variables", glbAddGlobalVarFunctions, 0x3000},
    {"4GL", glbAddRudexFunctions, 0x3200},  // into glbInt4GLFuncLst
    {"log", glbAddLogFunctions, 0x3400},
    {"terminal", glbAddVTFunctions, 0x3500},
    {"jobs", glbAddJobsFunctions, 0x3600},
    {"inline one-parameter built-ins", glbAddOneParmFunctions, 0x3800},  // into glbIntFuncLstOneParm
};

tClassFamily glbClassFamilies[4] = {
    {"components", addBasicClasses},
    {"dial-up networking", addRASClasses},
    {"remote IDE meta-component", addMetaIDEClasses},
    {"diagrams", addDiagramClasses},
};

tIntFunctionList::tIntFunctionList(int capacity, int nameLength_) : nameLength(nameLength_) { SetCapacity(capacity); }

void tIntFunctionList::Add(tFunction* function) {
  int at = 0;
  FunctionListFind(this, function->name(), at, nameLength);
  if (at >= Count())
    tAutoArray<tFunction>::Add(function);
  else
    Insert(function, at);
}

void glbAddFamily(const tBuiltinMember* members, int count, int base) {
  for (int k = 0; k < count; ++k) glbIntFuncLst->Add(new tTableFunction(members[k], base + k));
}

tFunction* tIntFunctionList::Find(const char* name) const {
  int at = 0;
  // The search only reads the list.
  auto* list = const_cast<tIntFunctionList*>(this);
  return FunctionListFind(list, name, at, nameLength) ? Items()[at] : nullptr;
}

// Placeholder: each family's own file in vm/builtins/ replaces its empty routine below.
void glbAddStrFunctions(int) {}
void glbAddArrFunctions(int base) { AddArrayBuiltins(base); }
void glbAddNumFunctions(int) {}
void glbAddMiscFunctions(int base) {
  glbAddAblFunctions(base);
  AddMiscBuiltins(base);
}
void glbAddMathFunctions(int) {}
void glbAddDbFunctions(int) {}
void glbAddSrvFunctions(int) {}
void glbAddSrvPrinterFunctions(int) {}
void glbAddArqDirFunctions(int) {}
void glbAddNanforFunctions(int) {}
void glbAddAXFunctions(int) {}
void glbAddCtreeFunctions(int) {}
void glbAddIPCFunctions(int) {}
void glbAddPelmFunctions(int) {}
void glbAddObjectFunctions(int) {}
void glbAddWebFunctions(int) {}
void glbAddGlobalVarFunctions(int) {}
void glbAddRudexFunctions(int) {}
void glbAddJobsFunctions(int) {}
void addBasicClasses() {}
void addRASClasses() {}
void addMetaIDEClasses() {}
void addDiagramClasses() {}

void glbAddOneParmFunctions(int base) {
  // The id base is no prototype's business; only StrZero is handed one.
  (void)base;
  tIntFunctionListOneParm& list = *glbIntFuncLstOneParm;
  list.Add(new tDbSelectArea());
  list.Add(new tLen());
  list.Add(new tLower());
  list.Add(new tLTrim());
  list.Add(new tRTrim());
  list.Add(new tTrim());
  list.Add(new tUpper());
  list.Add(new tVal());
  list.Add(new tSubStrTwoParms());
  list.Add(new tRound());
  list.Add(new tSubStrThreeParms());
  list.Add(new tStrZero());
}
