// Variable declarations and references: the name tables of the current
// function and of the source, and the nodes that declare and read variables.
#include <algorithm>
#include <cstring>
#include <memory>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/platform.h"
#include "vm/nodes/alias.h"
#include "vm/nodes/assign.h"
#include "vm/env/env.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/macroiv.h"
#include "vm/env/program.h"
#include "vm/nodes/vars.h"

namespace norelparse {
namespace {

bool IsVarRef(tInstrVar* node) { return node && (node->eType() == 31 || node->eType() == 96); }

char TypeLetterOf(tInstrVar* node) { return static_cast<tCreateVarAbs*>(node)->typeLetter; }

// Moves the items of the declaration list node into the statement node.
template <class Defs>
Defs* TakeItems(int line, tStackElement* listElement) {
  auto* defs = new Defs(static_cast<unsigned>(line));
  if (auto* list = dynamic_cast<tStatList*>(listElement->node))
    while (list->Count() > 0) defs->stats.Add(list->stats.Remove(0));
  return defs;
}

}  // namespace

void AYaccClass::CheckAssignLocal(tAssign* assignment, int line) {
  if (!IsVarRef(assignment->target)) return;
  const tString N(assignment->target->name());
  const char T = TypeLetterOf(assignment->target);
  if (localTable.find(N.Str()) && !(yelk() && T == 'F')) compilerWarning(11, line, N.Str());
  reservedwords(N, line);
  tStringCnt& entry = localTable.getConstTabRef(N);
  entry.line = assignment->line;
  entry.initialised = true;
  if (yelk()) entry.typeLetter = T;
  auto* call = dynamic_cast<tDirectFunctionCall*>(assignment->value);
  if (call && call->eType() == 46 && call->function &&
      (strcmp(call->function->name(), "ErrorBlock") == 0 || strcmp(call->function->name(), "SysErrorBlock") == 0))
    entry.exempt = true;
}

void AYaccClass::CheckAssign(tConstStrCntList& table, tAssign* assignment, int) {
  if (!IsVarRef(assignment->target)) return;
  tStringCnt* entry = table.find(assignment->target->name());
  if (!entry) return;
  entry->line = assignment->line;
  entry->initialised = true;
  if (yelk()) entry->typeLetter = TypeLetterOf(assignment->target);
}

tInstrVar* AYaccClass::localDefs() {
  const int L = eleFromProd(0)->line();
  // A reserved name among the items stops the compile: the node is freed then.
  std::unique_ptr<tLocalDefs> defs(TakeItems<tLocalDefs>(L, eleFromProd(1)));
  for (int i = 0; i < defs->Count(); ++i) {
    tInstrVar* item = (*defs)[i];
    const int kind = item->eType();
    if (kind == 29 || kind == 500) {
      const tString N(item->name());
      if (localTable.find(N.Str())) compilerWarning(11, L, N.Str());
      tStringCnt& entry = localTable.getConstTabRef(N);
      entry.line = item->line;
      if (kind == 500) entry.typeLetter = TypeLetterOf(item);
    } else if (kind == 36) {
      CheckAssignLocal(static_cast<tAssign*>(item), L);
    } else if (kind == 37) {
      auto* chain = static_cast<tStatList*>(item);
      for (int j = 0; j < chain->Count(); ++j)
        if ((*chain)[j]->eType() == 36) CheckAssignLocal(static_cast<tAssign*>((*chain)[j]), L);
    }
  }
  return defs.release();
}

tInstrVar* AYaccClass::privateDefs() {
  const int L = eleFromProd(0)->line();
  auto* defs = TakeItems<tPrivateDefs>(L, eleFromProd(1));
  auto declare = [&](const tString& N, tInstrVar* typed) {
    if (privateTable.find(N.Str()))
      compilerWarning(11, L, N.Str());
    else if (localTable.find(N.Str()))
      compilerWarning(11, L, N.Str());
    if (staticTable.find(N.Str())) compilerWarning(11, L, N.Str());
    tStringCnt& entry = privateTable.getConstTabRef(N);
    if (typed) entry.typeLetter = TypeLetterOf(typed);
  };
  for (int i = 0; i < defs->Count(); ++i) {
    tInstrVar* item = (*defs)[i];
    const int kind = item->eType();
    if (kind == 29 || kind == 500) {
      declare(tString(item->name()), kind == 500 ? item : nullptr);
    } else if (kind == 36) {
      auto* assignment = static_cast<tAssign*>(item);
      if (IsVarRef(assignment->target)) declare(tString(assignment->target->name()), nullptr);
      CheckAssign(privateTable, assignment, 0);
    }
  }
  return defs;
}

tInstrVar* AYaccClass::publicDefs() {
  const int L = eleFromProd(0)->line();
  auto* defs = TakeItems<tPublicDefs>(L, eleFromProd(1));
  auto declare = [&](const tString& N, int line, tInstrVar* typed) {
    if (staticTable.find(N.Str()))
      compilerWarning(11, line, N.Str());
    else if (localTable.find(N.Str()))
      compilerWarning(11, line, N.Str());
    tStringCnt& entry = publicTable.getConstTabRef(N);
    if (typed && yelk()) entry.typeLetter = TypeLetterOf(typed);
  };
  for (int i = 0; i < defs->Count(); ++i) {
    tInstrVar* item = (*defs)[i];
    const int kind = item->eType();
    if (kind == 29 || kind == 500) {
      declare(tString(item->name()), item->line, kind == 500 ? item : nullptr);
    } else if (kind == 36) {
      auto* assignment = static_cast<tAssign*>(item);
      if (assignment->target && assignment->target->eType() == 31)
        declare(tString(assignment->target->name()), assignment->line, nullptr);
      CheckAssign(publicTable, assignment, 0);
    }
  }
  return defs;
}

int AYaccClass::addStaticDef(tStackElement* element) {
  if (!program->staticDefs) program->staticDefs = new tStatList();
  tStatList* all = program->staticDefs;
  tInstrVar* node = element->take();
  if (!node) return all->Count();
  if (all->line == 0) all->line = node->line;
  all->Add(node);
  auto* list = dynamic_cast<tStatList*>(node);
  for (int i = 0; list && i < list->Count(); ++i) {
    tInstrVar* item = (*list)[i];
    const int kind = item->eType();
    if (kind == 29 || kind == 500) {
      tStringCnt& entry = staticTable.getConstTabRef(tString(item->name()));
      entry.line = item->line;
      if (kind == 500) entry.typeLetter = TypeLetterOf(item);
    } else if (kind == 36) {
      auto* assignment = static_cast<tAssign*>(item);
      tInstrVar* target = assignment->target;
      // A macro of any form names no variable at compile time.
      if (target && (target->eType() == 53 || target->eType() == 54)) stopAt(target->line, "C2015 Illegal initializer");
      if (target && target->eType() == 31) {
        tStringCnt& entry = staticTable.getConstTabRef(tString(target->name()));
        entry.line = target->line;
        entry.initialised = true;
      }
      CheckAssign(staticTable, assignment, 0);
    }
  }
  return all->Count();
}

void AYaccClass::stackVarDefs() {
  tStackElement* name = eleFromProd(2);
  stackVarTable.getConstTabRef(NodeText(name->node));
  discard(name);
}

tInstrVar* AYaccClass::newVarRefIdConst(tStackElement* element) {
  tString N = NodeText(element->node);
  N.Upper();
  const int at = element->line();
  if (!messagesSuppressed && currentFunction &&
      (strcmp(N.Str(), "CMESTRA") == 0 || strcmp(N.Str(), "CSENHA") == 0)) {
    const char* fn = currentFunction->name();
    bool user = false;
    for (const char* prefix : {"U_", "H_", "L_", "S_", "B_"})
      if (strlen(fn) >= 2 && (fn[0] & ~0x20) == prefix[0] && fn[1] == '_') user = true;
    if (!user) {
      tString text;
      text.sprintf("Invalid use of variable %s", N.Str());
      stopAt(at, text.Str());
    }
  }
  const char* interned = GlobalSymTab().getSymTabRef(N.Str(), 0);
  tVarRefIdConst* ref;
  if (tStringCnt* entry = localTable.find(N.Str())) {
    ++entry->refCount;
    ref = new tLocalVarRefIdConst(interned, static_cast<unsigned>(at));
    ref->typeLetter = entry->typeLetter;
    entry->insertSourceLine(currentLine_);
  } else if (tStringCnt* entry = staticTable.find(N.Str())) {
    ++entry->refCount;
    entry->insertSourceLine(currentLine_);
    ref = new tVarRefIdConst(interned, static_cast<unsigned>(at));
    ref->typeLetter = entry->typeLetter;
  } else if (tStringCnt* entry = privateTable.find(N.Str())) {
    ref = new tVarRefIdConst(interned, static_cast<unsigned>(at));
    ref->typeLetter = entry->typeLetter;
  } else if (tStringCnt* entry = publicTable.find(N.Str())) {
    ref = new tVarRefIdConst(interned, static_cast<unsigned>(at));
    ref->typeLetter = entry->typeLetter;
  } else {
    ref = new tVarRefIdConst(interned, static_cast<unsigned>(at));
  }
  references.Add(ref);
  return ref;
}

tInstrVar* AYaccClass::selAlias() {
  tStackElement* alias = eleFromProd(0);
  tStackElement* field = eleFromProd(2);
  if (alias->node && alias->node->eType() == 27) {
    const tString aliasName = NodeText(alias->node);
    const tString fieldName = NodeText(field->node);
    static const char* const kHttpSources[] = {"HTTPGET", "HTTPPOST", "HTTPCOOKIES", "HTTPHEADIN", "HTTPHEADOUT",
                                               "HTTPSESSION"};
    int source = -1;
    if (strncmp(aliasName.Str(), "HTTP", 4) == 0)
      for (int i = 0; i < 6; ++i)
        if (strcmp(aliasName.Str(), kHttpSources[i]) == 0) source = i;
    tInstrVar* result;
    if (source >= 0) {
      auto* ref = new tHttpVarRefIdConst(GlobalSymTab().getSymTabRef(fieldName.Str(), 0),
                                         static_cast<unsigned>(std::max(eleFromProd(1)->line(), 0)));
      ref->kind = source;
      result = ref;
    } else {
      tSymTab& names = env ? env->symTab : GlobalSymTab();
      auto* selected = new tConstSelectAlias(alias->node->line);
      selected->names[0] = names.getSymTabRef(aliasName.Str(), 0);
      selected->names[1] = names.getSymTabRef(fieldName.Str(), 0);
      selected->names[2] = names.getSymTabRef((aliasName + "->" + fieldName).Str(), 0);
      result = selected;
    }
    discard(alias);
    discard(field);
    return result;
  }
  const int at = alias->node ? alias->node->line : 0;
  if (field->node && field->node->eType() == 57) {
    tString text;
    text.sprintf("\n unsupported macro of type xx->yy&zz at line %d\n", at);
    throw SSException(1, text.Str());
  }
  tInstrVar* left = alias->take();
  return new tSelectAlias(static_cast<unsigned>(std::max(at, 0)), left, field->take());
}

}  // namespace norelparse
