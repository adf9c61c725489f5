// Function definitions: headings open functions, the next heading or the end
// of the text closes them.
#include <cstring>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/diskman.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"
#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/objects/classintf.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/ilist.h"
#include "vm/server/initglbs.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace norelparse {
namespace {

bool BeginsCaseless(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (!*text || (*text & ~0x20) != (*prefix & ~0x20)) return false;
  return true;
}

// Function kinds by the heading's scope word; any other word is an ordinary function.
int KindOfScope(const tString& word) {
  if (_stricmp(word.Str(), "main") == 0) return eFuncM;
  if (_stricmp(word.Str(), "static") == 0) return eFuncT;
  if (_stricmp(word.Str(), "init") == 0) return eFuncInit;
  if (_stricmp(word.Str(), "exit") == 0) return eFuncExit;
  return eFuncNormal;
}

// The class of that name known to the environment, or none.
tClassInterface* FindClass(tPublicEnv* env, const tString& name) {
  if (!env) return nullptr;
  tArray<tClassInterface>& classes = env->ClassList();
  for (int i = 0; i < classes.Count(); ++i)
    if (_stricmp(classes[i]->className.Str(), name.Str()) == 0) return classes[i];
  return nullptr;
}

tFunction* FindMethod(tClassInterface* cls, const char* name) {
  for (int i = 0; i < cls->methods.Count(); ++i)
    if (CompareMethodNames(cls->methods[i]->name(), name, cls->nameCompareLength) == 0) return cls->methods[i];
  return nullptr;
}

// The parameters of a tParmDef node as a function's parameter definitions.
void TakeParameters(tInterFunctionAbs* function, tInstrVar* parms) {
  auto* list = dynamic_cast<tStatList*>(parms);
  for (int i = 0; list && i < list->Count(); ++i) {
    tInstrVar* item = (*list)[i];
    auto* typed = item->eType() == 116 ? static_cast<tIdentifierTyped*>(item) : nullptr;
    function->Add(new tParmDefDet(NodeText(item).Str(), typed ? typed->typeLetter : 'U',
                                  typed ? typed->annotation : nullptr));
  }
}

// The call that runs an INIT or EXIT function when the program starts or ends.
tInterFunctionCall* HookCall(tInterFunction* function) {
  auto* call = new tInterFunctionCall(0u, nullptr);
  call->function = function;
  call->SetFuncName(function->name());
  call->args = new tStatList();
  return call;
}

}  // namespace

void AYaccClass::reservedwords(const tString& name, int line) {
  if (_stricmp(name.Str(), "STATICCALL") != 0 && _stricmp(name.Str(), "U_STATICCALL") != 0) return;
  tString text;
  text.sprintf("C2003 %s (%s)", vekTr("Syntax Error - Use of reserved language word").Str(), name.Str());
  stopAt(line, text.Str());
}

int AYaccClass::processParameters(tStackElement* parms, unsigned line) {
  auto* list = dynamic_cast<tStatList*>(parms ? parms->node : nullptr);
  if (!list || list->Count() == 0) return 0;
  for (int i = 0; i < list->Count(); ++i)
    if ((*list)[i]->currentLetter() != 'C') stopAt(static_cast<int>(line), "C2001 Syntax error: missing parameter identifier");
  for (int i = 0; i < list->Count(); ++i) {
    tInstrVar* item = (*list)[i];
    tStringCnt& entry = localTable.getConstTabRef(NodeText(item));
    if (item->eType() == 116) entry.typeLetter = static_cast<tIdentifierTyped*>(item)->typeLetter;
    ++entry.refCount;  // a parameter never counts as unused
  }
  return list->Count();
}

void AYaccClass::newFunction(tStackElement* scope, tStackElement* name, tStackElement* parms, tStackElement* inherited) {
  sameLineNodes = 0;
  methodClass = nullptr;
  const int V = name->line();
  if (currentClass) stopAt(V, vekTr("C2021 Invalid definition inside CLASS...ENDCLASS definition.").Str());
  clearLastFunct();
  pushStatLst(new tStatList(), 0);
  int kind = eFuncNormal;
  if (scope && scope->node) {
    kind = KindOfScope(NodeText(scope->node));
    scope->deleteInstr();
  }
  currentFunction = nullptr;
  tString N = NodeText(name->node);
  if (strncmp(N.Str(), "N_", 2) == 0) {
    N.Remove(0, 2);
    SetNodeText(name->node, N);
  }
  if (env) ++env->getCountCompiledDefs();

  // A method implementation: "___" class "____" method.
  tString C, M;
  tInterMethod* prototype = nullptr;
  const char* second = strncmp(N.Str(), "___", 3) == 0 ? strstr(N.Str() + 3, "___") : nullptr;
  if (second) {
    const long classLength = second - N.Str() - 3;
    C = classLength > 0 ? tString(N.Str() + 3, 0, static_cast<unsigned long>(classLength)) : tString();
    M = tString(second + 4 <= N.Str() + N.Len() ? second + 4 : "");
    N = M;
    if (C.Len() > 0 && program->namespaceName.Len() > 0) {
      tString qualified(program->namespaceName);
      qualified.Concat(".");
      tString coded = NodeText(name->node);
      coded.Insert(3, qualified);
      SetNodeText(name->node, coded);
      qualified.Concat(C);
      C = qualified;
    }
    tClassInterface* cls = FindClass(env, C);
    if (!cls) {
      // No such class: an ordinary function under the coded name.
      N = NodeText(name->node);
      C = tString();
      M = tString();
    } else {
      if (yelk()) methodClass = cls;
      tFunction* method = FindMethod(cls, M.Str());
      if (!method) stopAt(V, (tString("C2021 Missing class prototype definition of method ") + M.Str()).Str());
      if (method->eType() == 65)
        stopAt(V, (tString("C2021 Redefinition of method ") + M.Str() + " on language class " + C).Str());
      prototype = dynamic_cast<tInterMethod*>(method);
      if (!prototype) stopAt(V, (tString("C2021 Missing class prototype definition of method ") + M.Str()).Str());
      prototype->line = V;
      if (V < static_cast<int>(program->lineMap.size())) program->lineMap[V] = 255;
      currentFunction = prototype;
      prototype->Destroy();
      TakeParameters(prototype, parms ? parms->node : nullptr);
      adoptParameterAnnotations(prototype);
      discard(name);
      const tString& P = cls->parentName;
      tClassInterface* parent = P.Len() > 0 ? FindClass(env, P) : nullptr;
      const bool languageParent = parent && parent->methodList.Count() == 0 && parent->methods.Count() > 0 &&
                                  parent->methods[0]->eType() == 65;
      auto* call = inherited ? dynamic_cast<tInheritedCallDef*>(inherited->node) : nullptr;
      if (call) {
        const tString M2 = NodeText(call->identifier);
        if (P.Len() == 0)
          stopAt(V, (tString("C2021 Unsupported inherited call to :") + M2 + "() without parent class.").Str());
        if (!languageParent)
          stopAt(V, (tString("C2021 Unsupported inherited call to parent class ") + P + ":" + M2 +
                     " - use \"_Super:\" instead.")
                        .Str());
        if (!FindMethod(parent, M2.Str()))
          stopAt(V, (tString("C2021 Undefined inherited parent method ") + P + ":" + M2).Str());
      } else if (languageParent) {
        if (_stricmp(M.Str(), "NEW") == 0)
          stopAt(V, (tString("C2021 Constructor of class ") + C + " must initialize the parent class " + P).Str());
        if (FindMethod(parent, M.Str())) compilerWarning(14, V, (P + ":" + M).Str());
      }
      delete prototype->inherited;
      prototype->inherited = call;
      if (call) inherited->take();
    }
  }

  tString K;
  if (C.Len() > 0) {
    K = tString("_") + M + "_" + C;
  } else {
    K = N;
    if (!program->longNames && K.Len() > 10) K = K.Copy(0, 10);
  }
  reservedwords(N, V);
  if (functionNames.find(K.Str())) {
    if (C.Len() > 0) stopAt(V, (tString("C2021 Redefinition of method ") + M + " on class " + C).Str());
    stopAt(V, (tString("C2021 Redefinition of function ") + K).Str());
  }
  functionNames.getConstTabRef(K);
  if (C.Len() == 0) {
    const int builtins = glbIntFuncLst ? glbIntFuncLst->Count() : 0;
    for (int i = 0; i < builtins; ++i)
      if (CompareMethodNames((*glbIntFuncLst)[i]->name(), N.Str(), glbMethodVarLen) == 0)
        stopAt(V, (tString("C2022 Redefinition of language function ") + N).Str());
  }
  if (prototype) return;

  if (kind != eFuncT && (BeginsCaseless(N.Str(), "U_") || BeginsCaseless(N.Str(), "H_") ||
                         BeginsCaseless(N.Str(), "L_") || BeginsCaseless(N.Str(), "S_") ||
                         BeginsCaseless(N.Str(), "B_")))
    ++program->userFunctionCount;
  processParameters(parms, static_cast<unsigned>(V));
  auto* function = new tInterFunction();
  function->program = program;
  function->kind = kind;
  function->line = V;
  function->fname = NodeText(name->node);
  function->setFName(GlobalSymTab().getSymTabRef(function->fname.Str(), 0));
  TakeParameters(function, parms ? parms->node : nullptr);
  adoptParameterAnnotations(function);
  while (pendingAnnotations.Count() > 0) function->annotations.Add(pendingAnnotations.Remove(0));
  currentFunction = function;
  definedFunctions.Add(function);
  program->staticEnv()->FunctionList().Add(function);
  if (kind != eFuncT && env) env->baseFrame.func(function, program->longNames ? 255 : 10);
  if (_stricmp(N.Str(), "GTINTERNAL") == 0) throw SSException(1, "Invalid function: GTINTERNAL.");
  tProgram* own = dynamic_cast<tProgram*>(program);
  if (kind == eFuncExit && !program->exitCall) {
    program->exitCall = HookCall(function);
    if (env && own) env->getExitProgs().getConstTabRef(own->srcName);
  }
  if (kind == eFuncInit && !program->initCall) {
    program->initCall = HookCall(function);
    if (env && own) env->getInitProgs().getConstTabRef(own->srcName);
  }
}

void AYaccClass::clearLastFunct() {
  if (currentFunction && program->missingReturn) compilerWarning(19, currentFunction->line, currentFunction->name());
  program->missingReturn = 1;

  // Built in a growing buffer: a source may list tens of thousands of them.
  std::string invalid;
  for (int i = 0; i < references.Count(); ++i) {
    tVarRefIdConst* ref = references[i];
    if (!ref) continue;  // unlisted with its discarded node
    const char* refName = ref->name();
    if (strncmp(refName, "STR0", 4) == 0 && !staticTable.find(refName)) {
      invalid += "\n";
      invalid += vekTr(" invalid constant ").Str();
      invalid += refName;
      lineOffset_ = 0;
      currentLine_ = ref->line;
    }
  }

  tStatList* list = popStatLst();
  // The body's label paths: GOTO resolves through them when it runs.
  if (list && (currentFunction || isSourceProgram())) list->doStackLink();
  if (currentFunction) {
    delete currentFunction->body;
    currentFunction->body = list;
    if (list) list->link(program, currentFunction);
    currentFunction = nullptr;
  } else if (!isSourceProgram()) {
    if (list) {
      program->stats.Destroy();
      while (list->Count() > 0) program->stats.Add(list->stats.Remove(0));
      delete list;
    }
  } else if (list && list->Count() > 0) {
    tString drive, dir, base, ext;
    SplitPath(sourceProgram() ? sourceProgram()->srcName.Str() : "", drive, dir, base, ext, false, false);
    auto* implicit = new tInterFunction();
    implicit->program = program;
    implicit->fname = base;
    implicit->setFName(GlobalSymTab().getSymTabRef(base.Str(), 0));
    implicit->line = list->line;
    implicit->body = list;
    adoptParameterAnnotations(implicit, &implicitAnnotations);
    program->staticEnv()->FunctionList().Add(implicit);
    if (env) env->baseFrame.func(implicit, -1);
  } else {
    delete list;
  }

  clearReferences();
  for (int i = 0; i < localTable.Count(); ++i) {
    tStringCnt* entry = localTable[i];
    if (entry->refCount == 1 && !entry->exempt) compilerWarning(3, entry->line, entry->Str());
  }
  localTable.Clear();
  privateTable.Clear();
  publicTable.Clear();
  stackVarTable.Clear();
  if (!invalid.empty()) throw SSException(1, invalid.c_str());
}

void AYaccClass::adoptParameterAnnotations(tInterFunctionAbs* function, tAutoArray<tAnnotationRT>* from) {
  tAutoArray<tAnnotationRT>& list = from ? *from : parameterAnnotations;
  auto* owner = dynamic_cast<tInterFunction*>(function);
  while (owner && list.Count() > 0) owner->parameterAnnotations.Add(list.Remove(0));
}

}  // namespace norelparse
