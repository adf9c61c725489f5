// Activations of user functions: frames, argument binding and return.
#include "vm/nodes/interfunct.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/platform.h"
#include "lib_base/threadid.h"
#include "lib_base/hosthooks.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/nodes/checktype.h"
#include "vm/values/contenttype.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/privateenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/print/srcfile.h"
#include "vm/env/staticenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"

namespace {

constexpr char kFunctionFile[] = "function";

bool IsReferenceNode(tInstrVar* node) { return node && node->eType() == 61; }

tProgram* ProgramOf(tProgramAbs* program) { return dynamic_cast<tProgram*>(program); }

// The variable-name length a binding compares with: the program's long-name
// mark chooses it for the application.
int BindingNameLength(tPublicEnv* app, tProgramAbs* program) {
  if (!app) return 10;
  if (program) app->setVarNameLen(program->longNames ? 255 : 10);
  return app->getVarNameLen();
}

// A new local frame under `owner` with the one reference the function holds.
tLocalEnv* NewLocal(tLocalEnv* owner, tPublicEnv* app, tDBEnv* db) {
  auto* frame = new tLocalEnv(owner, app, db);
  frame->IncRefs();
  return frame;
}

// Lets go of a local frame the function no longer uses: a frame a code
// block still holds waits in the application's keeper; otherwise it goes.
void ReleaseLocal(tLocalEnv* frame) {
  frame->DecRefs();
  frame->owner(nullptr);
  if (frame->Refs() > 0 && frame->app) {
    frame->app->LocalEnvManager()->Add(frame);
    return;
  }
  if (frame->Refs() > 0) return;  // its holder deletes it
  delete frame;
}

// The value gets a content of its own (when it shares one) carrying the 4GL
// type of `from`.
void TakeOwnTyped(tInstrVar& value, rContent* from) {
  if (!value.Content() || value.Borrowed()) value.takeOwnContent();
  value.Content()->copyContType(from);
}

}  // namespace

void tInterFunctionAbs::execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) {
  tString text = vekTr("inappropriate call to method tInterFunction::execute - ");
  text += name() ? name() : "";
  DoAssert("interfunct", 163, text.Str(), 0);
}

void tInterFunctionAbs::EmptyPrivate(tLocalEnv* frame) {
  if (tVariableList* vars = frame ? frame->getVarListPointer() : nullptr) vars->ParkAll();
}

bool tInterFunctionAbs::createEnvs(tLocalEnv* caller, tPublicEnv* app, bool reset) {
  tDBEnv* db = caller ? caller->dbEnv : nullptr;
  tProgram* owner = ProgramOf(program);
  bool kept = false;
  if (!localFrame) {
    tStaticEnv* statics = new tStaticEnv(caller, owner ? owner->staticEnv() : nullptr, owner);
    statics->app = app;
    statics->dbEnv = db;
    staticFrame = statics;
    privateFrame = new tPrivateEnv(staticFrame, app, db);
    localFrame = NewLocal(privateFrame, app, db);
  } else if (depth == 0) {
    kept = true;
    if (localFrame->Refs() >= 2) {
      // A code block of an earlier activation still holds the frame: it
      // keeps it, and this activation gets a fresh one.
      tLocalEnv* held = localFrame;
      tLocalEnv* next = held->getNextLocalEnv();
      held->setNextLocalEnv(nullptr);
      held->setPreviousLocalEnv(nullptr);
      if (next) next->setPreviousLocalEnv(nullptr);
      ReleaseLocal(held);
      localFrame = NewLocal(privateFrame, app, db);
      if (next) {
        localFrame->setNextLocalEnv(next);
        next->setPreviousLocalEnv(localFrame);
      }
      kept = false;
    }
    if (auto* statics = dynamic_cast<tStaticEnv*>(staticFrame)) statics->loadRefVars(owner);
    if (reset) localFrame->resetVars(eType() == 67 || eType() == 68 ? 1 : 0);
    EmptyPrivate(privateFrame);
  } else {
    staticFrame = staticFrame->createRecurEnv(caller, owner);
    privateFrame = privateFrame->createRecurEnv(staticFrame, owner);
    if (decl4GL) {
      tLocalEnv* next = localFrame->getNextLocalEnv();
      if (!next) {
        next = NewLocal(nullptr, app, db);
        localFrame->setNextLocalEnv(next);
        next->setPreviousLocalEnv(localFrame);
      }
      next->owner(privateFrame);
      localFrame = next;
    } else {
      localFrame = localFrame->createRecurEnv(privateFrame, owner);
    }
    localFrame->owner(privateFrame);
  }
  if (caller != localFrame) staticFrame->owner(caller);
  return kept;
}

int tInterFunctionAbs::createParmVars(tLocalEnv* frame, tArray<tInstrVar>* args, int first, int passed) {
  if (passed < 0) passed = args ? args->Count() : 0;
  if (args && passed > args->Count()) passed = args->Count();
  if (decl4GL) return createParmVars4GL(frame, args, first, passed);
  if (Count() == 0 || !frame) return passed - first;
  tPublicEnv* app = frame->app;
  const int length = BindingNameLength(app, program);
  const bool yelk = frame->extendedDialect != 0;
  tVariableList* vars = frame->VarList();
  for (int i = 0; i < Count(); ++i) {
    tParmDefDet* parm = Get(i);
    const int at = first + i;
    tInstrVar* arg = at < passed ? (*args)[at] : nullptr;
    tNamedVar* var = vars->getVar(parm->hash, parm->name.Str(), length, frame, 1, nullptr);
    var->setNil();
    if (yelk && var->Content() && var->Content()->pType) var->Content()->pType->setInit(0);
    var->unlinkRefs();
    const char letter = arg ? arg->currentLetter() : 'U';
    // Yelk code checks every argument against the parameter's declared type
    // with the compiler's argument table; other code only refuses a typed
    // parameter a copied value of another type.
    bool mismatch =
        arg && yelk && !TheCheckType.checkType(IsReferenceNode(arg) ? 14 : 13, nullptr, nullptr, parm->type, letter);
    if (parm->type == 'H') {
      BindRest(frame, *var, args, at, passed, i);
      if (arg) break;
      continue;
    }
    if (!arg) continue;
    const bool shared = IsReferenceNode(arg) || letter == 'A' || letter == 'R';
    if (!yelk && !shared) mismatch = parm->type != 'U' && letter != 'U' && letter != parm->type;
    if (!mismatch && shared) {
      var->assignRef(*arg);
      continue;
    }
    if (mismatch) {
      tString text;
      text.sprintf("%s %s %s %d - %s %c->%c\n", vekTr("*** Warning - Mismatched parameters type calling").Str(),
                   name() ? name() : "", vekTr("at parameter").Str(), i + 1, vekTr("expected").Str(), parm->type,
                   letter);
      if (yelk) {
        frame->RecoverableException(2, 33, text.Str(), line);
      } else {
        // Also to the engine log: the console hook is silent in some hosts.
        vekprintf("%s", text.Str());
        vekLog(vlWarn, "%s", text.Str());
      }
      continue;
    }
    if (rContent* from = arg->Content(); from && from->pType) TakeOwnTyped(*var, from);
    var->assign(*arg);
  }
  return passed - first;
}

void tInterFunctionAbs::BindRest(tLocalEnv* frame, tInstrVar& variable, tArray<tInstrVar>* args, int from, int passed,
                                 int) {
  auto* object = new tHashMap(frame);
  variable = object;
  tInstrVar* count = nullptr;
  tInstrVar* list = nullptr;
  object->GetPropertyRef(tString("VCOUNT"), frame, &count);
  // VCOUNT counts the arguments from the rest parameter on.
  *count = static_cast<double>(from < passed ? passed - from : 0);
  object->GetPropertyRef(tString("VARGS"), frame, &list);
  auto* array = new tVarList(frame);
  *list = array;
  for (int at = from; at < passed; ++at) {
    tInstrVar* arg = (*args)[at];
    tInstrVar* element = array->newEle();
    if (IsReferenceNode(arg))
      element->assignRef(*arg);
    else
      element->assign(*arg);
  }
}

void tInterFunctionAbs::resetVars(bool) {
  for (int i = localSlots.Count() - 1; i >= 0; --i)
    if (tInstrVar* slot = localSlots[i]) slot->reset();
}

void tInterFunctionAbs::exitProc(tLocalEnv* callerFrame, tPublicEnv* app, tInterFunctionCall* call, tDebugger*, int& code,
                                 tInstrVar& result, tLocalEnv* restore, bool pop) {
  if (pop && app) {
    if (app->getDEZMOReplayProfiler()) {
      tString exitLine;
      if (eType() == 68 && call && call->eType() == 64 && call->ObjectNode()) {
        const tString objectName = call->ObjectNode()->vName(callerFrame);
        exitLine.sprintf("<Pop>%s:%s\r\n", objectName.Str(), name());
      } else if (eType() == 68) {
        auto* method = static_cast<tInterMethod*>(this);
        exitLine.sprintf("<Pop>%s:%s\r\n", method->cls ? method->cls->className.Str() : "", name());
      } else {
        exitLine.sprintf("<Pop>%s\r\n", name() ? name() : "");
      }
      ReplayCallExit(app, name(), exitLine);
    }
    app->callStack->pop(this, call ? call->line : 0);
    app->setCurrentEnv(restore);
  }
  if (app && app->getDEZMOReplayProfiler() && app->getDEZMOReplayProfiler(0, "")) {
    ReplayOutScope(app, localFrame, 4);
    ReplayOutScope(app, privateFrame, 2);
  }
  if (!body) DoAssert(kFunctionFile, 342, "Invalid FBlock on tInterFunctionAbs::exitProc\n", 0);
  if (!call) DoAssert(kFunctionFile, 345, "Invalid itfc on tInterFunctionAbs::exitProc\n", 0);
  if (body->eType() != 2)
    DoAssert(kFunctionFile, 355,
             tString().sprintf("Invalid FBlock Type %i Recur level %i in exitProc\n", body->eType(), depth).Str(), 0);
  if (depth >= 2) {
    if (code == 1) result.assign(*body);
    body->deleteValue();
    call->assign(result);
    result.deleteValue();
  } else if (code == 1 || code == 4096) {
    call->assign(*body);
  }
  UnwindFrames(call);
  --depth;
}

void tInterFunctionAbs::exit4GLProc(tLocalEnv*, tPublicEnv* app, tInterFunctionCall* call, tDebugger*, int& code,
                                    tInstrVar& result, tLocalEnv* restore, bool pop) {
  if (pop && app) {
    app->callStack->pop(this, call ? call->line : 0);
    app->setCurrentEnv(restore);
  }
  if (body && call) {
    rContent* from = body->Content();
    if (depth >= 2) {
      if (code == 1) {
        if (!result.Content() || result.Borrowed()) result.takeOwnContent();
        result.assign(*body);
        if (from && from->contType && result.Content()->contType == 0) result.Content()->copyContType(from);
      }
      if (decl4GL) decl4GL->deleteValue();
      body->deleteValue();
      if (result.Content() && result.Content()->contType) TakeOwnTyped(*call, result.Content());
      call->assign(result);
      result.deleteValue();
    } else {
      if (from && from->contType) TakeOwnTyped(*call, from);
      call->assign(*body);
    }
  }
  UnwindFrames(nullptr);
  --depth;
}

int tInterFunctionAbs::createParmVars4GL(tLocalEnv* frame, tArray<tInstrVar>* args, int first, int passed) {
  if (decl4GL && frame) decl4GL->run(frame, nullptr);
  const int length = BindingNameLength(frame ? frame->app : nullptr, program);
  for (int i = 0; frame && i < Count() && first + i < passed; ++i) {
    tParmDefDet* parm = Get(i);
    tNamedVar* var = frame->VarList()->getVar(parm->hash, parm->name.Str(), length, frame, 1, nullptr);
    var->assign(*(*args)[first + i]);
  }
  return passed - first;
}

void tInterFunctionAbs::UnwindFrames(tInstrVar* value) {
  if (privateFrame->getPreviousLocalEnv()) {
    staticFrame = staticFrame->getPreviousLocalEnv();
    EmptyPrivate(privateFrame);
    privateFrame = privateFrame->getPreviousLocalEnv();
    tLocalEnv* level = localFrame;
    tLocalEnv* previous = level->getPreviousLocalEnv();
    if (level->Refs() >= 2) {
      level->checkCircularArray(value);
      // A code block holds this level: it leaves the chain and the block
      // keeps it.
      tLocalEnv* next = level->getNextLocalEnv();
      previous->setNextLocalEnv(next);
      if (next) next->setPreviousLocalEnv(previous);
      level->setNextLocalEnv(nullptr);
      level->setPreviousLocalEnv(nullptr);
      ReleaseLocal(level);
    } else {
      level->resetVars(0);
    }
    localFrame = previous;
  } else {
    localFrame->checkCircularArray(value);
    staticFrame->owner(nullptr);
    if (auto* statics = dynamic_cast<tStaticEnv*>(staticFrame)) statics->loadRefVars(static_cast<tProgramAbs*>(nullptr));
  }
}

// ---- Functions and methods ----------------------------------------------------------

tInterFunction::~tInterFunction() {
  while (callRefLst.Count() > 0) {
    const int before = callRefLst.Count();
    tInterFunctionCall* call = callRefLst[before - 1];
    call->ifcUnlink();
    if (callRefLst.Count() != before) continue;
    vekLog(vlError, "\n[ERROR][SERVER] %s%u%s%d%s%s%s", vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] ifcUnlink() Failed to unlink callRefLst[").Str(), before, vekTr("] to ").Str(),
           name() ? name() : "NULL", "\n");
    callRefLst.Remove(before - 1);
  }
}

bool tInterFunction::hasAnnotation(const char* wanted) {
  if (!wanted) return false;
  for (int i = 0; i < annotations.Count(); ++i)
    if (_stricmp(annotations[i]->name.Str(), wanted) == 0) return true;
  return false;
}

tInterMethod::~tInterMethod() {
  if (cls && cls->program) {
    tLocalEnv* statics = cls->program->staticEnv();
    statics->unregister(this);
    if (tFunctionList* list = statics->getFuncListPointer()) {
      const int at = vmlist::IndexOf(*list, static_cast<tFunction*>(this));
      if (at >= 0) list->Remove(at);
    }
  }
  delete inherited;
}

// ---- Printing ---------------------------------------------------------------------------

namespace {

const char* KindWord(int kind) {
  switch (kind) {
    case eFuncM:
      return "main ";
    case eFuncT:
      return "static ";
    case eFuncInit:
      return "init ";
    case eFuncExit:
      return "exit ";
    default:
      return "";
  }
}

// A function without a line of its own takes its body's first statement's.
void TakeBodyLine(tInterFunctionAbs& function, tInstrVar* body) {
  if (function.line > 0 || !body || body->eType() != 2) return;
  auto* list = static_cast<tStatList*>(body);
  if (list->Count() > 0 && (*list)[0]->line > 0) function.line = (*list)[0]->line;
}

// "vekboolean __isRefP, tInstrVar &__parmP," for every parameter P, then "...".
tString CppParameters(tInterFunctionAbs& function) {
  tString text;
  for (int i = 0; i < function.Count(); ++i) {
    const tString& name = function[i]->name;
    text += "vekboolean __isRef";
    text += name;
    text += ", tInstrVar &__parm";
    text += name;
    text += ",";
  }
  text += "...";
  return text;
}

}  // namespace

bool tInterFunction::transNorel(tLocalEnv* frame, tSrcFile& target) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  tInstrVar* code = Block(app);
  if (!code) return false;
  target.function = this;
  // Constant references print the entries of this function's table.
  if (app) app->printingFunction = this;
  TakeBodyLine(*this, code);
  tString* header = target.line(line);
  if (header->Len() > 0) *header += ";";
  *header += eType() == 68 ? "method " : KindWord(kind);
  if (eType() != 68) *header += "function ";
  *header += name() ? name() : "";
  *header += "(";
  if (line <= 0) {
    vekLog(vlWarn, "\n[WARN ][SERVER] [%s %u] [tInterFunction::transNorel] [%u] %s.\n", vekTr("Thread").Str(),
           vekThreadId(), vekThreadId(), vekTr("not valid").Str());
    return false;
  }
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) *header += ",";
    *header += Get(i)->name;
  }
  *header += ")";
  if (eType() == 68 && printClass) {
    *header += " class ";
    *header += printClass->className;
  }
  if (code->RealSourceLine() == line) *target.line(line) += ";";
  if (code->RealSourceLine() > 0 || code->eType() != 2) {
    code->transNorel(frame, target);
    return true;
  }
  // A body stored without lines: each statement on its own line, counted
  // from the function's.
  auto* list = static_cast<tStatList*>(code);
  int at = line;
  for (int i = 0; i < list->Count(); ++i) {
    tInstrVar* statement = (*list)[i];
    if (statement->line > 0) at = statement->line + line;
    if (at == target.lastLine()) *target.line(at) += "; ";
    statement->ForceSourceLine(static_cast<unsigned>(at));
    statement->transNorel(frame, target);
  }
  return true;
}

bool tInterFunction::transCpp(tLocalEnv* frame, tSrcFile& target) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  tInstrVar* code = Block(app);
  if (!code) return false;
  target.function = this;
  TakeBodyLine(*this, code);
  const char* fn = name() ? name() : "";
  const tString parameters = CppParameters(*this);

  tSrcFile& header = target.Header();
  *header.line(-1) += tString("tLocalEnv *__") + fn + "LocalEnv;";
  tString* declaration = header.line(-1);
  *declaration += tString("virtual tInstrVar ") + fn + "(tPelmApp *sapp, tLocalEnv *ple, vekint pcnt, " + parameters + ");";
  if (eType() == 68 && printClass) {
    *declaration += " class ";
    *declaration += printClass->className;
  }

  *target.line(-1) += tString("tInstrVar ") + target.name + "::" + fn +
                      "(tPelmApp *__PelmApp, tLocalEnv *__callerLocEnv, vekint __pcnt, " + parameters + ")";
  *target.line(-1) += "{";
  target.identLevel() += 2;
  static const char* const kFrameLines[] = {
      "tPublicEnv &__PublicEnv = __callerLocEnv->publicEnv();",
      "tDbEnv &__DbEnv = __callerLocEnv->dbEnv();",
      "tPrivateEnv __PrvtEnv(__callerLocEnv, __callerLocEnv->publicEnv(), __callerLocEnv->dbEnv());",
      "tVariableList &__prvtVarList = *__PrvtEnv.VarList();",
      "tLocalEnv &__LocalEnv = new tLocalEnv(&__PrvtEnv, __PrvtEnv->publicEnv(), __PrvtEnv->dbEnv());",
      "tAutoPtrLocalEnv __apLocalEnv( &__LocalEnv);",
  };
  for (const char* text : kFrameLines) *target.line(-1) += text;

  tSrcFile& scopes = target.Declarations();
  scopes.identLevel() = target.identLevel();
  scopes.line(-1);
  if (Count() > 0) *scopes.line(-1) += "__LocalEnv.createScope(evtLocal);";
  *scopes.line(-1) += "__LocalEnv.createScope(evtNone);";

  const int guard = target.lastLine();
  if (!code->transCpp(frame, target)) {
    target.identLevel() -= 2;
    return false;
  }
  // The scope lines stand before the frame guard.
  scopes.identLevel() = target.identLevel();
  target.appendLines(guard, scopes);

  target.identLevel() -= 2;
  tString* closing = target.line(-1);
  closing->RTrim();
  *closing += "}";
  target.line(-1);
  return true;
}

bool tInterFunction::translate(tLocalEnv* frame, eLanguage language, const char* indent, tString& out) {
  if (static_cast<int>(language) != 10) return false;
  tInstrVar* code = Block(frame ? frame->app : nullptr);
  if (!code) return false;
  out += indent ? indent : "";
  out += "void ";
  out += name() ? name() : "";
  out += "(";
  out += indent ? indent : "";
  out += out.Len() > 0 && out.Str()[out.Len() - 1] == '(' ? "tInstrVar &returnValue)\n" : ",tInstrVar &returnValue)\n";
  return code->translate(frame, language, indent, out);
}

bool tInterMethod::checkScope(tLocalEnv* frame, tInstrVar* callNode, tClassInterface* callerClass) {
  if (scope() == kPublic || !frame || !frame->app) return true;
  tCallStack& stack = *frame->app->callStack;
  int callee = stack.Count() - 1;
  if (callee >= 0 && stack[callee].function && stack[callee].function->eType() == 69) --callee;
  const int caller = callee - 1;
  bool allowed = false;
  if (caller >= 0 && stack[caller].object) {
    tClassInterface* from = callerClass ? callerClass : stack[caller].object->ClassIntf();
    tClassInstance* target = callee >= 0 ? stack[callee].object : nullptr;
    tClassInterface* targetClass = target ? target->ClassIntf() : nullptr;
    if (scope() == kPrivate || scope() == kProtected) {
      allowed = !target || from == targetClass ||
                (scope() == kProtected && targetClass && from && ParentClassOf(targetClass, frame->app) == from);
    } else {
      allowed = true;
    }
  }
  if (allowed) return true;
  tString text = vekTr("Invalid call to a ");
  text += scope() == kPrivate ? "PRIVATE" : "PROTECTED";
  text += " ";
  text += vekTr("method named");
  text += "  ";
  text += name() ? name() : "";
  tInstrVar* value = frame->RecoverableException(2, 14, text.Str(), callNode ? callNode->line : 0);
  if (value && callNode) callNode->assign(*value);
  return false;
}

tClassInterface* ParentClassOf(tClassInterface* cls, tPublicEnv* app) {
  return cls && app ? cls->ParentCls(&app->baseFrame) : nullptr;
}

bool IsMixedClass(tClassInterface* cls, tPublicEnv* app) { return cls && cls->isMixed(app); }

void tSelfVar::setObject(tClassInstance* object) {
  if (!object) DoAssert("selfvar", 52, "Invalid object on class tSelfVar", 0);
  assignObj(object);
}
