#include "vm/env/localenv.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/logtime.h"
#include "lib_base/memacct.h"
#include "lib_base/platform.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/values/contenttype.h"
#include "vm/env/env.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/function.h"
#include "vm/nodes/ilist.h"
#include "vm/server/initglbs.h"
#include "vm/env/privateenv.h"
#include "vm/env/program.h"
#include "vm/env/staticenv.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"

namespace {

constexpr char kFile[] = "localenv";
constexpr int kMaxRefs = 32700;

// The significant length of variable names in a frame's application.
int VarNameLength(tPublicEnv* app) { return app ? app->getVarNameLen() : 10; }

// "ERROR IN CONSTANTS OPTIMIZATION ( Line <line> : <description> ) -- ...".
[[noreturn]] void ConstantsError(unsigned sourceLine, double line, const char* description) {
  const tString format = vekTr("ERROR IN CONSTANTS OPTIMIZATION ( Line %.0f : %s ) -- CHECK CONSTANT PARAMETERS INFORMED");
  const char* text = description ? description : "";
  const int size = snprintf(nullptr, 0, format.Str(), line, text);
  tString message;
  if (size > 0) {
    char* buffer = new char[static_cast<size_t>(size) + 1];
    snprintf(buffer, static_cast<size_t>(size) + 1, format.Str(), line, text);
    message = buffer;
    delete[] buffer;
  }
  DoAssert(kFile, sourceLine, message.Str(), 0);
}

}  // namespace

// ---- Code-block lists ---------------------------------------------------------------------

tCodeBlockManager::~tCodeBlockManager() {
  while (first) {
    vekLog(vlInfo, "\n[INFO ][SERVER] [Thread %u][LEAK] tCodeBlock %p remains after destructor.\n", vekThreadId(),
           static_cast<void*>(first->object));
    Unlink(first);
  }
}

void tCodeBlockManager::Add(tCodeBlock* block, tRefNode<tCodeBlock>* node) {
  if (node->object) DoAssert(kFile, __LINE__, "Unexpected tCodeBlockManager::Add() -- tCodeBlock already on list", 0);
  Append(node, block);
}

bool tCodeBlockManager::Remove(tCodeBlock*, tRefNode<tCodeBlock>* node) {
  if (!node->object) return false;
  Unlink(node);
  return true;
}

// ---- Parked frames -------------------------------------------------------------------------

tLocalEnvManager::~tLocalEnvManager() {
  const bool report = vekGetMemUsedActived();
  while (first) {
    if (report)
      vekLog(vlInfo, "\n[INFO ][SERVER] [Thread %u][LEAK] tLocalEnv %p remains after destructor.\n", vekThreadId(),
             static_cast<void*>(first->object));
    Unlink(first);
  }
}

void tLocalEnvManager::Add(tLocalEnv* frame) {
  if (!frame || frame->managerNode.object) return;
  Append(&frame->managerNode, frame);
}

void tLocalEnvManager::CleanUp(tPublicEnv* app) {
  tRefNode<tLocalEnv>* node = first;
  while (node) {
    tLocalEnv* frame = node->object;
    if (!frame) {
      vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] tLocalEnvManager NODE %p without Object\n",
             static_cast<long>(vekThreadId()), static_cast<void*>(node));
      node = node->next;
      continue;
    }
    if (frame->app != app) {
      node = node->next;
      continue;
    }
    // The extra reference keeps the frame alive while its blocks let go.
    frame->IncRefs();
    frame->freeVars();
    frame->DecRefs();
    if (frame->Refs() == 0) {
      Unlink(node);
      delete frame;
      node = first;
    } else {
      node = node->next;
    }
  }
}

void tLocalEnvManager::ShowLocalEnvs(tPublicEnv* app) {
  for (tRefNode<tLocalEnv>* node = first; node; node = node->next)
    if (node->object && node->object->app == app)
      vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %u][LEAK] tPublicEnv %p tLocalEnv %p Refs %d\n", vekThreadId(),
             static_cast<void*>(app), static_cast<void*>(node->object), node->object->Refs());
}

// ---- File channels -------------------------------------------------------------------------

tChannelHandleBind::tChannelHandleBind(const char* name_, tDiskManAbs* files_) : name(name_), files(files_) {}

tChannelHandleBind::~tChannelHandleBind() {
  if (handle > 0 && files) files->FileClose(handle);
}

bool tChannelHandleBindList::Find(const char* name, int& position) {
  if (!name) return false;
  for (int i = 0; i < count; ++i) {
    if (items[i] && strcmp(items[i]->name.Str(), name) == 0) {
      position = i;
      return true;
    }
  }
  return false;
}

// ---- Frames ----------------------------------------------------------------------------------

void tLocalEnv::Setup() {
  value = new tInstrVar();
  declaredLength = glbMethodVarLen;
}

tLocalEnv::tLocalEnv() : kind(0), constants(1) { Setup(); }

tLocalEnv::tLocalEnv(tLocalEnv* owner_, tPublicEnv* app_, tDBEnv* db, char kind_)
    : ownerFrame(owner_), app(app_), dbEnv(db), kind(static_cast<signed char>(kind_)), constants(0) {
  Setup();
}

tLocalEnv::tLocalEnv(tLocalEnv* owner_, tPublicEnv* app_, tDBEnv* db) : tLocalEnv(owner_, app_, db, 4) {}

tLocalEnv::tLocalEnv(tLocalEnv* owner_, tLocalEnv* referenced_, char kind_)
    : ownerFrame(owner_),
      app(referenced_ ? referenced_->app : nullptr),
      dbEnv(referenced_ ? referenced_->dbEnv : nullptr),
      kind(static_cast<signed char>(kind_)),
      constants(0),
      sharesLists(1) {
  Setup();
  loadRefVars(referenced_);
}

tLocalEnv::~tLocalEnv() {
  dying = 1;
  if (refs >= 2) {
    tString when;
    GetCurrentDateTime(when);
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s][%s %u] %s %i %s\n", when.Str(), vekTr("Thread").Str(), vekThreadId(),
           vekTr("LocalEnv destructor called with ").Str(), refs, vekTr(" reference(s).").Str());
  }
  if (managerNode.object && app && app->LocalEnvManagerIfAny()) app->LocalEnvManagerIfAny()->Unlink(&managerNode);
  if (managerNode.object)
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] tLocalEnv %p DELETED while referenced at tLocalEnvManager list.\n",
           static_cast<long>(vekThreadId()), static_cast<void*>(this));
  delete nextLevel;
  nextLevel = nullptr;
  dbEnv = nullptr;
  app = nullptr;
  ownerFrame = nullptr;
  while (tRefNode<tCodeBlock>* node = bound.First()) {
    tCodeBlock* block = node->object;
    block->setCrEnv(nullptr);
    // A block that did not take itself off the list is taken off here, so
    // that the loop ends.
    if (bound.First() == node) bound.Unlink(node);
  }
  if (!sharesLists) {
    delete classes;
    delete auxiliary;
    if (intClasses != classes) delete intClasses;
    delete intFunctions;
    delete callFunctions;
    delete functions;
    delete varList;
  }
  delete value;
}

tInstrVar* tLocalEnv::RecoverableException(int severity, double genCode, const char* description, double line,
                                           const char* subsystem, const char* operation, const char* text,
                                           double subCode, double extra) {
  if (constants) ConstantsError(219, line, description);
  if (!app) DoAssert(kFile, __LINE__, "invalid publicEnv", 0);
  return app->RecoverableException(severity, genCode, description, line, subsystem, operation, text, subCode,
                                   extra);
}

tInstrVar* tLocalEnv::UnRecoverableException(int severity, double genCode, const char* description, double line,
                                             const char* subsystem, const char* operation, const char* text,
                                             double subCode, double extra) {
  if (constants) ConstantsError(232, line, description);
  if (!app) DoAssert(kFile, __LINE__, "invalid publicEnv", 0);
  return app->UnRecoverableException(severity, genCode, description, line, subsystem, operation, text, subCode,
                                     extra);
}

void tLocalEnv::loadRefVars(tLocalEnv* from) {
  referenced = from;
  if (!from) {
    functions = nullptr;
    intFunctions = nullptr;
    callFunctions = nullptr;
    varList = nullptr;
    classes = nullptr;
    intClasses = nullptr;
    return;
  }
  if (!from->functions) from->functions = new tFunctionList(glbMethodVarLen);
  if (!from->intFunctions) from->intFunctions = new tIntFunctionList(0, glbMethodVarLen);
  if (!from->callFunctions) from->callFunctions = new tCallFunctionList();
  functions = from->functions;
  intFunctions = from->intFunctions;
  callFunctions = from->callFunctions;
  varList = from->VarList();
  if (!from->classes) from->classes = new tClassInterfaceList();
  classes = from->classes;
  intClasses = from->classes;
}

tLocalEnv* tLocalEnv::createRecurEnv(tLocalEnv* owner_, tProgram* program) {
  if (nextLevel) {
    nextLevel->owner(owner_);
    return nextLevel;
  }
  tLocalEnv* level;
  switch (kind) {
    case 2:
      level = new tPrivateEnv(nullptr, app, dbEnv);
      break;
    case 3: {
      auto* statics = new tStaticEnv(nullptr, program ? program->staticEnv() : nullptr, program);
      statics->app = app;
      statics->dbEnv = dbEnv;
      level = statics;
      break;
    }
    case 4: {
      level = new tLocalEnv(nullptr, app, dbEnv);
      if (varList && varList->Count() > 0) {
        tVariableList* copy = level->VarList();
        const int length = VarNameLength(app);
        for (int i = 0; i < varList->Count(); ++i) {
          tNamedVar* var = (*varList)[i];
          copy->getVar(var->bucket, var->varName, length, level, 1, nullptr);
        }
      }
      level->IncRefs();
      break;
    }
    default:
      return nullptr;
  }
  level->setPreviousLocalEnv(this);
  nextLevel = level;
  level->owner(owner_);
  return level;
}

int tLocalEnv::IncRefs() {
  const int before = refs;
  if (before >= kMaxRefs)
    DoAssert(kFile, __LINE__, vekTr("Reference counter overflow ( over 32700 ) on tLocalEnv::IncRefs()").Str(), 0);
  ++refs;
  return before;
}

void tLocalEnv::DecRefs() {
  if (refs-- > 0) return;
  tString when;
  GetCurrentDateTime(when);
  vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s\n", when.Str(), vekTr("[Thread ").Str(), vekThreadId(),
         vekTr("] Unlink Underflow on tLocalEnv::DecRefs").Str());
  refs = 0;
}

tVariableList* tLocalEnv::VarList() {
  if (!varList) varList = new tVariableList();
  return varList;
}

void tLocalEnv::checkCircularArray(tInstrVar*) {
  if (kind != 4 || !varList || refs < 2 || circularGuard) return;
  circularGuard = 1;
  for (int i = 0; i < varList->Count(); ++i) {
    tNamedVar* var = (*varList)[i];
    // The variable's second flag byte marks a value that is not to be walked.
    if (!var || var->linkedRun || var->currentLetter() != 'A') continue;
    if (tVarList* array = var->get_tVarList()) array->aSetCBLocal(this);
  }
  circularGuard = 0;
}

void tLocalEnv::resetVars(unsigned char freeDecimals) {
  if (!varList) return;
  for (int i = 0; i < varList->Count(); ++i) {
    tNamedVar* var = (*varList)[i];
    var->reset();
    rContent* content = var->Content();
    if (freeDecimals && content && content != contentVarNull && content->contType == ctDecimal) {
      delete content->pType;
      content->pType = nullptr;
      content->contType = 0;
    }
  }
}

void tLocalEnv::freeVars() {
  if (varList)
    for (int i = 0; i < varList->Count(); ++i) (*varList)[i]->freeVar();
  while (tRefNode<tCodeBlock>* node = holders.First()) {
    node->object->setCrEnv(nullptr);
    if (holders.First() == node) holders.Unlink(node);
  }
}

void tLocalEnv::unlinkVarRefs() {
  if (!varList) return;
  for (int i = 0; i < varList->Count(); ++i) (*varList)[i]->unlinkRefs();
}
