// The node reader: one table maps every type code of the stored format to
// the class it denotes and the reader that builds it; after reading, a set of
// classes is replaced by a cheaper equivalent (load-time rewrites below).
//
// Reading one node:
//   1. the node header (ivstream.h): the type code, and the line when one
//      follows;
//   2. a load scope opens for the node and its replacement;
//   3. the code's reader builds the node and lets it read its record; an
//      unassigned code, and a code whose class this program cannot build
//      (the 4GL classes), is refused: "Incompatible RPO file
//      (_APOERROR_<code>_). Please check binary version.";
//   4. the load-time rewrite of the class, when it has one and the
//      environment allows it;
//   5. the scope closes.
//
// Load-time rewrites (keep: the base frame's keep-as-compiled flag; fold:
// both keep and its no-folding flag clear; a constant is code 25 or 121):
//   16-19, 22-24  fold      both operands constants: evaluated into a tConst
//   20 .AND.      fold      left a logical constant: true gives the right
//                           operand, false the left
//   21 .OR.       fold      left a logical constant: true gives the left
//                           operand, false the right
//   33 unary      fold      operand a constant: evaluated
//   34 compare    fold      both constants: evaluated; otherwise (or when the
//                           evaluation fails) a specialised comparison
//   46 built-in   not keep  a function of pFnCanOptimize (case ignored), no
//                           no-folding, every argument constant: evaluated
//   80-87, 89, 90 not keep  every parameter constant: evaluated
//   60 element    not keep  one subscript in a tParmList: a numeric constant
//                           gives tUniConstArrayElement, anything else
//                           tUniArrayElement
//   61 reference  always    the referenced node is a constant: that node
//   50 call       not keep  "_4GL_..." and "_NORELP_..." calls are wrapped
//                           for the other language (through the language
//                           bridge; without one they stay)
//   76 creation   collecting the created class is listed
// A failed evaluation (a run-time error) leaves the node as read.
#include "vm/nodes/nodereader.h"

#include <cmath>
#include <climits>
#include <cstring>
#include <memory>

#include "lib_base/platform.h"
#include "lib_base/sortedfind.h"
#include "vm/builtins/ablfuncs.h"
#include "vm/nodes/alias.h"
#include "vm/nodes/array.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/nodes/throw.h"
#include "vm/nodes/codeblockref.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/nodes/langbridge.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/env/program.h"
#include "vm/nodes/vars.h"

tLanguageBridge* glbLanguageBridge = nullptr;

const char* const pFnCanOptimize[27] = {
    "asc",   "chr",   "space", "ansitooem", "oemtoansi", "pad",      "padc",     "padl",       "padr",
    "str",   "strtran", "replicate", "at",  "abs",       "min",      "max",      "rat",        "stuff",
    "spac",  "left",  "right", "decode64",  "encode64",  "decodeutf8", "encodeutf8", "mod",   nullptr,
};

namespace {

// ---- Readers ---------------------------------------------------------------------

// The class built empty, then its record read; a failure releases it.
template <class T>
tStreamable* Read(tInstrVarStream* stream, int) {
  std::unique_ptr<T> node(new T());
  node->load(stream);
  return node.release();
}

template <unsigned char HasResource>
tStreamable* ReadProgram(tInstrVarStream* stream, int) {
  std::unique_ptr<tProgram> node(new tProgram(stream->env, HasResource));
  node->load(stream);
  return node.release();
}

// The calls by name of the program being read.
tFunctionCallArr* ProgramCalls(tInstrVarStream* stream) {
  tInstrVar* program = stream->curProgram;
  if (!program || program->eType() != 1) return nullptr;
  auto* p = dynamic_cast<tProgram*>(program);
  return p ? &p->calls : nullptr;
}

tStreamable* ReadFunctionCall(tInstrVarStream* stream, int) {
  std::unique_ptr<tFunctionCall> node(new tFunctionCall(0, ProgramCalls(stream)));
  node->load(stream);
  return node.release();
}

tStreamable* ReadFlaggedFunction(tInstrVarStream* stream, int code) {
  tStreamable* node = Read<tInterFunction>(stream, code);
  static_cast<tInterFunction*>(node)->readFlag = 1;
  return node;
}

// The 4GL classes are built by the 4GL engine; until it reads them, their
// codes yield no node.
tStreamable* Refuse4GL(tInstrVarStream*, int) { return nullptr; }

// Every assigned code, ascending; 106 is the header's escape.
constexpr tNodeCode kNodeCodes[] = {
    {0, "tInstrVar", Read<tInstrVar>},
    {1, "tProgram", ReadProgram<0>},
    {2, "tStatList", Read<tStatList>},
    {3, "tVarDefList", Read<tVarDefList>},
    {4, "tPrivateDefs", Read<tPrivateDefs>},
    {5, "tPublicDefs", Read<tPublicDefs>},
    {6, "tLocalDefs", Read<tLocalDefs>},
    {7, "tStaticDefs", Read<tStaticDefs>},
    {8, "tIdentList", Read<tIdentList>},
    {9, "tParmDef", Read<tParmDef>},
    {10, "tForStmt", Read<tForStmt>},
    {11, "tWhileStmt", Read<tWhileStmt>},
    {12, "tIfStmt", Read<tIfStmt>},
    {13, "tElseIfStmt", Read<tElseIfStmt>},
    {14, "tIIfStmt", Read<tIIfStmt>},
    {15, "tCaseStmt", Read<tCaseStmt>},
    {16, "tSum", Read<tSum>},
    {17, "tSub", Read<tSub>},
    {18, "tMult", Read<tMult>},
    {19, "tDiv", Read<tDiv>},
    {20, "tAnd", Read<tAnd>},
    {21, "tOr", Read<tOr>},
    {22, "tMod", Read<tMod>},
    {23, "tPow", Read<tPow>},
    {24, "tInStr", Read<tInStr>},
    {25, "tConst", Read<tConst>},
    {26, "tNil", Read<tNil>},
    {27, "tIdentifier", Read<tIdentifier>},
    {28, "tCreateVar", Read<tCreateVar>},
    {29, "tCreateVarIdConst", Read<tCreateVarIdConst>},
    {30, "tVarRef", Read<tVarRef>},
    {31, "tVarRefIdConst", Read<tVarRefIdConst>},
    {32, "tMemVar", Read<tMemVar>},
    {33, "tUnary", Read<tUnary>},
    {34, "tCompare", Read<tCompare>},
    {35, "tAssignBase", Read<tAssignBase>},
    {36, "tAssign", Read<tAssign>},
    {37, "tAssignList", Read<tAssignList>},
    {38, "tAssignSum", Read<tAssignSum>},
    {39, "tAssignSub", Read<tAssignSub>},
    {40, "tAssignMul", Read<tAssignMul>},
    {41, "tAssignDiv", Read<tAssignDiv>},
    {44, "tIncr", Read<tIncr>},
    {45, "tDecr", Read<tDecr>},
    {46, "tDirectFunctionCall", Read<tDirectFunctionCall>},
    {48, "tMacroFunctionCall", Read<tMacroFunctionCall>},
    {49, "tFunctionCall", ReadFunctionCall},
    {50, "tInterFunctionCall", Read<tInterFunctionCall>},
    {52, "tMacroAbs", Read<tMacroAbs>},
    {53, "tMacro", Read<tMacro>},
    {54, "tMacroExpr", Read<tMacroExpr>},
    {55, "tCompMacroLeft", Read<tCompMacroLeft>},
    {56, "tCompMacroRight", Read<tCompMacroRight>},
    {57, "tIdentMacroLeft", Read<tIdentMacroLeft>},
    {58, "tIdentMacroRight", Read<tIdentMacroRight>},
    {59, "tCreateArray", Read<tCreateArray>},
    {60, "tArrayElement", Read<tArrayElement>},
    {61, "tReference", Read<tReference>},
    {62, "tSelectAlias", Read<tSelectAlias>},
    {63, "tSelectAliasExpr", Read<tSelectAliasExpr>},
    {64, "tMethodCall", Read<tMethodCall>},
    {67, "tInterFunction", Read<tInterFunction>},
    {68, "tInterMethod", Read<tInterMethod>},
    {69, "tCodeBlockRef", Read<tCodeBlockRef>},
    {70, "tCodeBlockInstr", Read<tCodeBlockInstr>},
    {72, "tReturn", Read<tReturn>},
    {73, "tBreak", Read<tBreak>},
    {74, "tExit", Read<tExit>},
    {75, "tLoop", Read<tLoop>},
    {76, "tCreateDynObj", Read<tCreateDynObj>},
    {77, "tFindObject", Read<tFindObject>},
    {78, "tBeginSequence", Read<tBeginSequence>},
    {79, "tRecover", Read<tRecover>},
    {80, "tSubStrTwoParms", Read<tSubStrTwoParms>},
    {81, "tSubStrThreeParms", Read<tSubStrThreeParms>},
    {82, "tTrim", Read<tTrim>},
    {83, "tRTrim", Read<tRTrim>},
    {84, "tLTrim", Read<tLTrim>},
    {85, "tLower", Read<tLower>},
    {86, "tUpper", Read<tUpper>},
    {87, "tLen", Read<tLen>},
    {88, "tRound", Read<tRound>},
    {89, "tVal", Read<tVal>},
    {90, "tStrZero", Read<tStrZero>},
    {91, "tDbSelectArea", Read<tDbSelectArea>},
    {92, "tStatListDummy", Read<tStatListDummy>},
    {93, "tParmList", Read<tParmList>},
    {94, "tAssignVarRefIdConst", Read<tAssignVarRefIdConst>},
    {95, "tHttpVarRefIdConst", Read<tHttpVarRefIdConst>},
    {96, "tLocalVarRefIdConst", Read<tLocalVarRefIdConst>},
    {99, "tConstSelectAlias", Read<tConstSelectAlias>},
    {101, "tTryCatch", Read<tTryCatch>},
    {102, "tCatch", Read<tCatch>},
    {103, "tNorelThrow", Read<tNorelThrow>},
    {104, "tProgram", ReadProgram<1>},
    {105, "tCaseSimple", Read<tCaseSimple>},
    {107, "tLabelNorelStmt", Read<tLabelNorelStmt>},
    {108, "tGotoNorelStmt", Read<tGotoNorelStmt>},
    {109, "tInterFunction", ReadFlaggedFunction},
    {113, "tLeftShift", Read<tLeftShift>},
    {114, "tRightShift", Read<tRightShift>},
    {115, "tCreateJsonObj", Read<tCreateJsonObj>},
    {118, "tSumChar", Read<tSumChar>},
    {119, "tSumDate", Read<tSumDate>},
    {120, "tSumNumeric", Read<tSumNumeric>},
    {121, "tConstRef", Read<tConstRef>},
    {122, "tNoErrorStmt", Read<tNoErrorStmt>},
    {400, "tStaticFunctionCall", Read<tStaticFunctionCall>},
    {500, "tCreateTypedVarIdConst", Read<tCreateTypedVarIdConst>},
    {1000, "t4GLStatList", Refuse4GL},
    {1001, "t4GLDatabaseStmt", Refuse4GL},
    {1002, "t4GLSelect_Clause", Refuse4GL},
    {1003, "t4GLDropStmt", Refuse4GL},
    {1004, "t4GLInto_Clause", Refuse4GL},
    {1005, "t4GLFrom_Clause", Refuse4GL},
    {1006, "t4GLHaving_Clause", Refuse4GL},
    {1007, "t4GLWhere_Clause", Refuse4GL},
    {1008, "t4GLOrder_Clause", Refuse4GL},
    {1009, "t4GLGroup_Clause", Refuse4GL},
    {1010, "t4GLSelect_Statement", Refuse4GL},
    {1011, "t4GLSelectUnion_Statement", Refuse4GL},
    {1012, "t4GLSelectStmt", Refuse4GL},
    {1013, "t4GLPath", Refuse4GL},
    {1014, "t4GLTableQualifier", Refuse4GL},
    {1015, "t4GLDeclareCursorStmt", Refuse4GL},
    {1016, "t4GLFetchDir", Refuse4GL},
    {1017, "t4GLFetchStmt", Refuse4GL},
    {1018, "t4GLField", Refuse4GL},
    {1019, "t4GLFieldCreate", Refuse4GL},
    {1020, "t4GLCreateTableStmt", Refuse4GL},
    {1021, "t4GLStorage", Refuse4GL},
    {1022, "t4GLDBSpaceSize", Refuse4GL},
    {1023, "t4GLCreateIndexStmt", Refuse4GL},
    {1024, "t4GLDeleteStmt", Refuse4GL},
    {1025, "t4GLSelect_Asterisco", Refuse4GL},
    {1026, "t4GLColumnsDef", Refuse4GL},
    {1027, "t4GLUpdSet", Refuse4GL},
    {1028, "t4GLUpdateStmt", Refuse4GL},
    {1029, "t4GLAllFields", Refuse4GL},
    {1030, "t4GLSum", Refuse4GL},
    {1031, "t4GLAssignSql", Refuse4GL},
    {1032, "t4GLInsert_Statement", Refuse4GL},
    {1033, "t4GLInsertStmt", Refuse4GL},
    {1034, "t4GLValues", Refuse4GL},
    {1035, "t4GLLockTableStmt", Refuse4GL},
    {1036, "t4GLUnlockTableStmt", Refuse4GL},
    {1037, "t4GLBeginWorkStmt", Refuse4GL},
    {1038, "t4GLRollbackWorkStmt", Refuse4GL},
    {1039, "t4GLCommitWorkStmt", Refuse4GL},
    {1040, "t4GLSetLockModeStmt", Refuse4GL},
    {1041, "t4GLSetIsolationDirtyStmt", Refuse4GL},
    {1042, "t4GLMin", Refuse4GL},
    {1043, "t4GLMax", Refuse4GL},
    {1044, "t4GLUpdateStatisticsStmt", Refuse4GL},
    {1045, "t4GLRevokeStmt", Refuse4GL},
    {1046, "t4GLPrivileg", Refuse4GL},
    {1047, "t4GLGr_on", Refuse4GL},
    {1048, "t4GLGrantStmt", Refuse4GL},
    {1049, "t4GLPrepareStmt", Refuse4GL},
    {1050, "t4GLExecuteStmt", Refuse4GL},
    {1051, "t4GLFreeStmt", Refuse4GL},
    {1052, "t4GLRenameTableStmt", Refuse4GL},
    {1053, "t4GLAlterTableStmt", Refuse4GL},
    {1054, "t4GLCloseDatabaseStmt", Refuse4GL},
    {1055, "t4GLSelect_Expression", Refuse4GL},
    {1056, "t4GLCloseStmt", Refuse4GL},
    {1057, "t4GLOpenStmt", Refuse4GL},
    {1058, "t4GLCurReadType", Refuse4GL},
    {1059, "t4GLIntoTemp_Clause", Refuse4GL},
    {1060, "t4GLTableField", Refuse4GL},
    {1061, "t4GLOuter", Refuse4GL},
    {1062, "t4GLCount", Refuse4GL},
    {1063, "t4GLDelimiter", Refuse4GL},
    {1064, "t4GLLoadFromStmt", Refuse4GL},
    {1065, "t4GLUnloadToStmt", Refuse4GL},
    {1066, "t4GLPutStmt", Refuse4GL},
    {1067, "t4GLFlushStmt", Refuse4GL},
    {1068, "t4GLExists", Refuse4GL},
    {1069, "t4GLInsertValues", Refuse4GL},
    {1070, "t4GLSQLSubStr", Refuse4GL},
    {1071, "t4GLSQLAlias", Refuse4GL},
    {1072, "tLoopForeach", Read<tLoopForeach>},
    {1073, "tForeachStmt", Read<tForeachStmt>},
    {1074, "t4GLExplain", Refuse4GL},
    {1075, "tExitForeach", Read<tExitForeach>},
    {1076, "t4GLTableName", Refuse4GL},
    {1077, "t4GLJoin", Refuse4GL},
    {1078, "t4GLOuterJoin", Refuse4GL},
    {1079, "t4GLOn_Clause", Refuse4GL},
    {1080, "t4GLPrepareStmtName", Refuse4GL},
    {1081, "t4GLExecuteStmtName", Refuse4GL},
    {1082, "t4GLWhere_ClauseName", Refuse4GL},
    {1083, "t4GLDeclareCursorStmtName", Refuse4GL},
    {1084, "t4GLFetchStmtName", Refuse4GL},
    {1085, "t4GLFreeStmtName", Refuse4GL},
    {1086, "t4GLCloseStmtName", Refuse4GL},
    {1087, "t4GLOpenStmtName", Refuse4GL},
    {1088, "t4GLPutStmtName", Refuse4GL},
    {1089, "t4GLFlushStmtName", Refuse4GL},
    {1090, "t4GLDeclareCursorStmtNameName", Refuse4GL},
    {1091, "t4GLDeclareCursorStmtStmtName", Refuse4GL},
    {1092, "t4GLInsert_StatementExec", Refuse4GL},
    {1093, "t4GLExecuteProcedure", Refuse4GL},
    {1094, "t4GLSelect_Case", Refuse4GL},
    {1095, "t4GLCase", Refuse4GL},
    {1096, "t4GLElse", Refuse4GL},
    {1097, "t4GLSelect_Cast", Refuse4GL},
    {1098, "t4GLSelect_Trim", Refuse4GL},
    {1099, "t4GLDynamicConnect", Refuse4GL},
    {1100, "t4GLSetActiveConnection", Refuse4GL},
    {1101, "t4GLDynamicDisconnect", Refuse4GL},
    {1102, "t4GLFromSelect", Refuse4GL},
    {1103, "t4GLTruncateTableStmt", Refuse4GL},
    {1104, "t4GLSQLBlockStmt", Refuse4GL},
    {1105, "t4GLAlterTypeStmt", Refuse4GL},
    {1106, "t4GLConstraintClauseStmt", Refuse4GL},
    {1107, "t4GLDeclareCursorPrepared", Refuse4GL},
    {2000, "t4GLDisplayStmt", Refuse4GL},
    {2001, "t4GLClearScreenStmt", Refuse4GL},
    {2002, "t4GLDisplayAt", Refuse4GL},
    {2003, "t4GLPrompt", Refuse4GL},
    {2004, "t4GLWindow", Refuse4GL},
    {2005, "t4GLCloseWindow", Refuse4GL},
    {2006, "t4GLClearWindow", Refuse4GL},
    {2007, "t4GLClearScreenWindow", Refuse4GL},
    {2008, "t4GLMessage", Refuse4GL},
    {2009, "t4GLError", Refuse4GL},
    {2010, "t4GLMenuCommand", Refuse4GL},
    {2011, "t4GLMenu", Refuse4GL},
    {2012, "t4GLBeforeMenuCommand", Refuse4GL},
    {2013, "t4GLExitMenu", Refuse4GL},
    {2014, "t4GLContinueMenu", Refuse4GL},
    {2015, "t4GLNextMenu", Refuse4GL},
    {2016, "t4GLHideAllMenu", Refuse4GL},
    {2017, "t4GLShowAllMenu", Refuse4GL},
    {2018, "t4GLShowMenu", Refuse4GL},
    {2019, "t4GLHideMenu", Refuse4GL},
    {2020, "t4GLCurrentWindow", Refuse4GL},
    {2021, "t4GLAttribute", Refuse4GL},
    {2022, "t4GLFormPer", Refuse4GL},
    {2023, "t4GLFormPerScreen", Refuse4GL},
    {2024, "t4GLFormPerAttribute", Refuse4GL},
    {2025, "t4GLFormPerRecord", Refuse4GL},
    {2026, "t4GLProgram", Refuse4GL},
    {2027, "t4GLProgram", Refuse4GL},
    {2028, "t4GLFormEditAlias", Refuse4GL},
    {2029, "t4GLFormPerTables", Refuse4GL},
    {2030, "t4GLFormPerTable", Refuse4GL},
    {2031, "t4GLOptionAccept", Refuse4GL},
    {2032, "t4GLOptionDelete", Refuse4GL},
    {2033, "t4GLOptionInsert", Refuse4GL},
    {2034, "t4GLOptionNext", Refuse4GL},
    {2035, "t4GLOptionPrevious", Refuse4GL},
    {2036, "t4GLOptionHelp", Refuse4GL},
    {2037, "t4GLFormPerAttributes", Refuse4GL},
    {2038, "t4GLFormPerFieldDescription", Refuse4GL},
    {2039, "t4GLFormPerFieldAttribute", Refuse4GL},
    {2040, "t4GLOptionComment", Refuse4GL},
    {2041, "t4GLOptionError", Refuse4GL},
    {2042, "t4GLOptionForm", Refuse4GL},
    {2043, "t4GLOptionMenu", Refuse4GL},
    {2044, "t4GLOptionMessage", Refuse4GL},
    {2045, "t4GLOptionPrompt", Refuse4GL},
    {2046, "t4GLOptionHelpFile", Refuse4GL},
    {2047, "t4GLOptionDisplayAttr", Refuse4GL},
    {2048, "t4GLOptionInput", Refuse4GL},
    {2049, "t4GLOptionFieldOrder", Refuse4GL},
    {2050, "t4GLOptionSQLInterrupt", Refuse4GL},
    {2051, "t4GLOptionPipe", Refuse4GL},
    {2052, "t4GLOptionRun", Refuse4GL},
    {2053, "t4GLFormPerIncludeItems", Refuse4GL},
    {2054, "t4GLFormPerFieldDef", Refuse4GL},
    {2055, "t4GLFormPerTypePrecision", Refuse4GL},
    {2056, "t4GLBindingClause", Refuse4GL},
    {2057, "t4GLInputMgmEle", Refuse4GL},
    {2058, "t4GLKeyBlock", Refuse4GL},
    {2059, "t4GLInput", Refuse4GL},
    {2060, "t4GLDisplayTo", Refuse4GL},
    {2061, "t4GLClearForm", Refuse4GL},
    {2062, "t4GLExitInput", Refuse4GL},
    {2063, "t4GLNextFieldInput", Refuse4GL},
    {2064, "t4GLContinueInput", Refuse4GL},
    {2065, "t4GLConstruct", Refuse4GL},
    {2066, "t4GLCreateRecord", Refuse4GL},
    {2067, "t4GLOpenForm", Refuse4GL},
    {2068, "t4GLDisplayForm", Refuse4GL},
    {2069, "t4GLCloseForm", Refuse4GL},
    {2070, "t4GLRecPart", Refuse4GL},
    {2071, "t4GLScreenRecordField", Refuse4GL},
    {2072, "t4GLScreenRecord", Refuse4GL},
    {2073, "t4GLInstructionDelimeters", Refuse4GL},
    {2074, "t4GLPerInstruction", Refuse4GL},
    {2075, "t4GLOptions", Refuse4GL},
    {2076, "t4GLCreateRecordArray", Refuse4GL},
    {2078, "t4GLExitDisplayArray", Refuse4GL},
    {2079, "t4GLArrInputMgmEle", Refuse4GL},
    {2080, "t4GLInputArray", Refuse4GL},
    {2081, "t4GLBetween", Refuse4GL},
    {2082, "t4GLIsNull", Refuse4GL},
    {2083, "t4GLIn", Refuse4GL},
    {2084, "t4GLInSelect", Refuse4GL},
    {2085, "t4GLLike", Refuse4GL},
    {2086, "t4GLMatches", Refuse4GL},
    {2087, "t4GLIfStmt", Refuse4GL},
    {2088, "t4GLWhileStmt", Refuse4GL},
    {2089, "t4GLNot", Refuse4GL},
    {2090, "t4GLLabel", Refuse4GL},
    {2091, "t4GLGoto", Refuse4GL},
    {2092, "t4GLUnits", Refuse4GL},
    {2093, "t4GLExtend", Refuse4GL},
    {2094, "t4GLCreateSimpleArray", Refuse4GL},
    {2095, "t4GLCallReturning", Refuse4GL},
    {2096, "t4GLDefer", Refuse4GL},
    {2097, "t4GLScroll", Refuse4GL},
    {2098, "t4GLInitialize", Refuse4GL},
    {2099, "t4GLLocate", Refuse4GL},
    {2100, "t4GLWhenever", Refuse4GL},
    {2101, "t4GLRecThru", Refuse4GL},
    {2102, "t4GLAssign", Refuse4GL},
    {2103, "t4GLConvert", Refuse4GL},
    {2104, "t4GLDisArrEle", Refuse4GL},
    {2105, "t4GLCreateArray", Refuse4GL},
    {2106, "t4GLCaseStmt", Refuse4GL},
    {2107, "t4GLDatePart", Refuse4GL},
    {2108, "t4GLInterval", Refuse4GL},
    {2109, "t4GLMathSum", Refuse4GL},
    {2110, "t4GLMathSub", Refuse4GL},
    {2111, "t4GLMathDiv", Refuse4GL},
    {2112, "t4GLMathMult", Refuse4GL},
    {2113, "t4GLDate", Refuse4GL},
    {2114, "t4GLConst", Refuse4GL},
    {2115, "t4GLCompareEquals", Refuse4GL},
    {2116, "t4GLCompareLessThan", Refuse4GL},
    {2117, "t4GLCompareLessEquals", Refuse4GL},
    {2118, "t4GLCompareGreaterThan", Refuse4GL},
    {2119, "t4GLCompareGreaterEquals", Refuse4GL},
    {2120, "t4GLCompareNotEquals", Refuse4GL},
    {2121, "t4GLOr", Refuse4GL},
    {2122, "t4GLAnd", Refuse4GL},
    {2123, "t4GLFormPerFieldWhere", Refuse4GL},
    {2124, "t4GLFormPerFieldAttrColor", Refuse4GL},
    {2125, "t4GLPerScreenField", Refuse4GL},
    {2126, "t4GLConcat", Refuse4GL},
    {2127, "t4GLCaseSimple", Refuse4GL},
    {2128, "t4GLReturn", Refuse4GL},
    {2129, "t4GLDateTime", Refuse4GL},
    {2130, "t4GLInterFunctionCall", Refuse4GL},
    {2131, "t4GLGetFieldBuf", Refuse4GL},
    {2132, "t4GLClipped", Refuse4GL},
    {2133, "t4GLFieldTouched", Refuse4GL},
    {2134, "t4GLIncludeStringValidator", Refuse4GL},
    {2135, "t4GLIncludeNumberValidator", Refuse4GL},
    {2136, "t4GLMod", Refuse4GL},
    {2137, "t4GLPow", Refuse4GL},
    {2138, "t4GLDirectFunctionCall", Refuse4GL},
    {2139, "t4GLForStmt", Refuse4GL},
    {2140, "t4GLStringNull", Refuse4GL},
    {2141, "t4GLExitWhile", Refuse4GL},
    {2142, "t4GLExitCase", Refuse4GL},
    {2143, "t4GLExitFor", Refuse4GL},
    {2144, "t4GLCancelDelete", Refuse4GL},
    {2145, "t4GLCancelInsert", Refuse4GL},
    {2146, "t4GLTabbedScreen", Refuse4GL},
    {2147, "t4GLAssignConcatList", Refuse4GL},
    {2148, "t4GLReplaceConcatList", Refuse4GL},
    {2149, "t4GLContinueDisplay", Refuse4GL},
    {2150, "t4GLInputArrayEx", Refuse4GL},
    {2151, "t4GLDisplayArrayEx", Refuse4GL},
    {2159, "t4GLOptionInterrupt", Refuse4GL},
    {2160, "t4GLAddMemberRecord", Refuse4GL},
    {2161, "tValidOpenWindow", Refuse4GL},
    {2162, "t4GLWheneverCall", Refuse4GL},
    {3002, "t4GLReportEveryRow", Refuse4GL},
    {3003, "t4GLReportGroupOf", Refuse4GL},
    {3004, "t4GLReportFirstPageHeader", Refuse4GL},
    {3005, "t4GLReportPageHeader", Refuse4GL},
    {3006, "t4GLReportOnEveryRow", Refuse4GL},
    {3007, "t4GLReportPageTrailer", Refuse4GL},
    {3008, "t4GLReportOnLastRow", Refuse4GL},
    {3009, "t4GLRunCommand", Refuse4GL},
    {3010, "tRudexReportInterFunctionCall", Refuse4GL},
    {3011, "t4GLReportDBcmd", Refuse4GL},
    {3012, "t4GLReportCount", Refuse4GL},
    {3013, "t4GLUsing", Refuse4GL},
    {3014, "t4GLAvg", Refuse4GL},
    {3015, "t4GLReportPrintStat", Refuse4GL},
    {3016, "t4GLReportRunPrintCmd", Refuse4GL},
    {3017, "t4GLsemiCol", Refuse4GL},
    {3018, "t4GLMaxRep", Refuse4GL},
    {3019, "t4GLMinRep", Refuse4GL},
    {4004, "tSumDouble", Read<tSumDouble>},
    {4006, "tMultDouble", Read<tMultDouble>},
    {4007, "tDivDouble", Read<tDivDouble>},
    {4008, "tSubDouble", Read<tSubDouble>},
    {4009, "tCreateJsonElement", Read<tCreateJsonElement>},
};

constexpr int kNodeCodeCount = static_cast<int>(sizeof kNodeCodes / sizeof kNodeCodes[0]);

// ---- Rewrites --------------------------------------------------------------------

// Releases a node whose kept parts were detached first; the guard releases
// the node on every path, an exception included.
struct NodeGuard {
  tStreamable* node;
  ~NodeGuard() { delete node; }
  tStreamable* release() {
    tStreamable* n = node;
    node = nullptr;
    return n;
  }
};

// Evaluated into a constant with the node's line and value; as read when the
// evaluation fails.
tStreamable* Fold(tInstrVar* node, tPublicEnv* env) {
  if (!_RunOP(node, env)) return node;
  auto* folded = new tConst();
  folded->line = node->line;
  folded->assign(*node);
  delete node;
  return folded;
}

// A constant's logical value when it holds a logical; none otherwise, and
// the operator stays for its run to judge.
int ConstLogical(tInstrVar* node) {
  if (node->Type() != 'L') return -1;
  return static_cast<unsigned char>(*node) ? 1 : 0;
}

// .AND. / .OR.: the operand chosen by the left constant replaces the node.
tStreamable* ShortCircuit(tSum* op, bool isAnd) {
  if (!op->left || !IsConstNode(op->left)) return op;
  const int value = ConstLogical(op->left);
  if (value < 0) return op;
  const bool takeLeft = isAnd ? value == 0 : value == 1;
  tInstrVar*& kept = takeLeft ? op->left : op->right;
  if (!kept) return op;
  tInstrVar* result = kept;
  kept = nullptr;
  delete op;
  return result;
}

tStreamable* OneSubscript(tArrayElement* element) {
  auto* list = dynamic_cast<tStatList*>(element->indexList);
  if (!list || list->eType() != 93 || list->Count() != 1 || !element->arrayNode) return element;
  tInstrVar* subscript = (*list)[0];
  tInstrVar* result;
  if (subscript && subscript->eType() == 25 && subscript->Type() == 'N') {
    const double x = subscript->get_vekdouble();
    // Truncated toward zero; values outside 32 bits saturate.
    int index = 0;
    if (std::isnan(x))
      index = 0;
    else if (x >= 2147483647.0)
      index = INT_MAX;
    else if (x <= -2147483648.0)
      index = INT_MIN;
    else
      index = static_cast<int>(x);
    auto* uni = new tUniConstArrayElement(element->arrayNode, index);
    uni->line = element->arrayNode->line;
    result = uni;
  } else {
    list->stats.RemoveLast();
    result = new tUniArrayElement(element->arrayNode, subscript);
  }
  element->arrayNode = nullptr;
  delete element;
  return result;
}

bool BeginsWith(const tString& name, const char* prefix) {
  return strncmp(name.Str(), prefix, strlen(prefix)) == 0;
}

tStreamable* CallAcrossLanguages(tInterFunctionCall* call, tPublicEnv* env) {
  tString name;
  try {
    tRtErrorSuppression speculative(env);
    const char* called = call->FuncName(env ? &env->baseFrame : nullptr, nullptr);
    name = called ? called : "";
  } catch (tRtException* e) {
    // A name node that gives no name leaves the call for its run to report.
    delete e;
    return call;
  }
  if (env && env->collectDeps) env->depCalledFunctions.AddString(name.Str());
  if (name.Len() == 0 || !glbLanguageBridge) return call;
  NodeGuard guard{call};
  if (BeginsWith(name, "_4GL_")) {
    tInstrVar* target = glbLanguageBridge->Make4GLCall(*call);
    return glbLanguageBridge->MakeSwapEnv(call->line, target, 0);
  }
  if (BeginsWith(name, "_NORELP_")) {
    tInstrVar* target = tInterFunctionCall::TakeOver(call);
    return glbLanguageBridge->MakeSwapEnv(call->line, target, 1);
  }
  return guard.release();
}

tStreamable* Rewrite(tInstrVarStream* stream, tStreamable* node, int code) {
  tPublicEnv* env = stream->env;
  const bool keep = env && env->baseFrame.keepAsCompiled;
  const bool fold = !keep && !(env && env->baseFrame.noFolding);
  switch (code) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case 23:
    case 24: {
      auto* op = static_cast<tSum*>(node);
      if (fold && IsConstNode(op->left) && IsConstNode(op->right)) return Fold(op, env);
      return node;
    }
    case 20:
    case 21:
      return fold ? ShortCircuit(static_cast<tSum*>(node), code == 20) : node;
    case 33: {
      auto* op = static_cast<tUnary*>(node);
      return fold && IsConstNode(op->operand) ? Fold(op, env) : node;
    }
    case 34: {
      if (!fold) return node;
      auto* cmp = static_cast<tCompare*>(node);
      if (IsConstNode(cmp->left) && IsConstNode(cmp->right)) {
        tStreamable* folded = Fold(cmp, env);
        if (folded != cmp) return folded;
      }
      tCompare* special = compareOptimized(env, cmp);
      if (!special) return node;
      cmp->left = cmp->right = nullptr;
      delete cmp;
      return special;
    }
    case 46: {
      auto* call = static_cast<tDirectFunctionCall*>(node);
      if (keep || !call->function) return node;
      const char* name = call->function->name();
      bool listed = false;
      for (int i = 0; pFnCanOptimize[i] && name; ++i) listed = listed || _stricmp(name, pFnCanOptimize[i]) == 0;
      return listed && fold && call->canOptimize() ? Fold(call, env) : node;
    }
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 89:
    case 90: {
      auto* op = static_cast<tOneParmInstr*>(node);
      return !keep && op->canOptimize() ? Fold(op, env) : node;
    }
    case 60:
      return keep ? node : OneSubscript(static_cast<tArrayElement*>(node));
    case 61: {
      auto* ref = static_cast<tReference*>(node);
      if (!IsConstNode(ref->inner)) return node;
      tInstrVar* inner = ref->inner;
      ref->inner = nullptr;
      delete ref;
      return inner;
    }
    case 50:
      return keep ? node : CallAcrossLanguages(static_cast<tInterFunctionCall*>(node), env);
    case 76:
      if (env && env->collectDeps) env->depCreatedClasses.AddString(static_cast<tCreateDynObj*>(node)->ClassName().Str());
      return node;
    default:
      return node;
  }
}

}  // namespace

const tNodeCode* FindNodeCode(int code) {
  int at = 0;
  if (SortedFind(kNodeCodeCount, [&](int i) { return kNodeCodes[i].code < code ? -1 : kNodeCodes[i].code > code ? 1 : 0; }, at))
    return &kNodeCodes[at];
  return nullptr;
}

const tNodeCode* NodeCodes(int& count) {
  count = kNodeCodeCount;
  return kNodeCodes;
}

tStreamable* tInstrVarStream::ReadNode() {
  // Nesting is bounded so that damaged data cannot exhaust the stack.
  if (loadDepth >= kMaxLoadDepth) Refuse("tInstrVarStream load stack depth limit exceeded");
  const unsigned char lead = static_cast<unsigned char>(ReadVEKChar(-1, true));
  int code = lead & 0x7f;
  if (code == 106) code = ReadVEKInt(-1, true);
  if (lead & 0x80) currentLine = ReadVEKUint16(-1, true);

  tStreamAutoLoad scope(nullptr, this);
  const tNodeCode* entry = FindNodeCode(code);
  if (!entry) Incompatible(code);
  tStreamable* node = entry->read(this, code);
  if (!node) Incompatible(code);
  NodeGuard guard{node};
  tStreamable* result = Rewrite(this, node, code);
  guard.release();
  return result;
}

tInstrVar* tInstrVarStream::ReadInstrVar(int, unsigned char) {
  tStreamable* node = ReadNode();
  if (auto* value = dynamic_cast<tInstrVar*>(node)) return value;
  RefuseNode(node);
}

tCompare* compareOptimized(tPublicEnv* env, tCompare* comparison) {
  if ((env && env->baseFrame.keepAsCompiled) || !comparison->right) return nullptr;
  tInstrVar* right = comparison->right;
  const unsigned line = static_cast<unsigned>(comparison->line);
  const char kind = comparison->kind;
  tCompare* special = nullptr;
  if (right->eType() == 25) {
    if (right->Type() == 'N')
      special = new tCompare_CMP_IV_N(line, kind);
    else if (right->Type() == 'C')
      special = new tCompare_CMP_IV_C(line, kind);
  } else if (right->eType() == 26) {
    if (kind == 0 || kind == 1)
      special = new tCompare_EQ_IV_NIL(line, kind);
    else if (kind == 6)
      special = new tCompare_NE_IV_NIL(line, kind);
  }
  if (!special) return nullptr;
  special->left = comparison->left;
  special->right = comparison->right;
  return special;
}

bool _RunOP(tInstrVar* node, tPublicEnv* env) {
  struct Nesting {
    tPublicEnv* env;
    explicit Nesting(tPublicEnv* e) : env(e) {
      if (env) ++env->runNesting;
    }
    ~Nesting() {
      if (env) --env->runNesting;
    }
  } nesting(env);
  try {
    tRtErrorSuppression speculative(env);
    node->run(env ? &env->baseFrame : nullptr, nullptr);
  } catch (tRtException* e) {
    delete e;
    return false;
  }
  return true;
}
