// Calls of user functions: binding, frames, SELF and the call's exits.
#include "vm/nodes/ifuncall.h"

#include <chrono>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/memacct.h"
#include "lib_base/quitexception.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/codecoverage.h"
#include "vm/env/connerror.h"
#include "vm/env/debugger.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/objs.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/env/rpomanager.h"
#include "vm/nodes/runproto.h"
#include "vm/print/srcfile.h"
#include "vm/env/staticenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"

namespace {

constexpr char kCallFile[] = "ifuncall";
constexpr int kStackLimit = 200;
constexpr int kStackLimitInError = 205;

int TryCode(tPublicEnv* app) { return app && app->InsideTry() ? 4096 : 0; }

tProgram* ProgramOf(tFunction* function) {
  auto* user = dynamic_cast<tInterFunctionAbs*>(function);
  return user ? dynamic_cast<tProgram*>(user->program) : nullptr;
}

// Counts a running call on the callee's program for as long as the call
// lasts, whichever way it leaves.
class tRunningProgram {
 public:
  explicit tRunningProgram(tProgramAbs* program_) : program(program_) {
    if (program) ++program->runningCount;
  }
  ~tRunningProgram() {
    if (program) --program->runningCount;
  }
  tRunningProgram(const tRunningProgram&) = delete;
  tRunningProgram& operator=(const tRunningProgram&) = delete;

 private:
  tProgramAbs* program;
};

// Raises an error through the frame and gives the node its value.
void RaiseInto(tInstrVar* node, tLocalEnv* frame, int severity, double code, const tString& text,
               const char* operation) {
  tInstrVar* value = frame->RecoverableException(severity, code, text.Str(), node->line, nullptr, operation);
  if (value) node->assign(*value);
}

// An engine assertion from inside the callee, as the run-time error it
// becomes: "<text> in file <file> at line <line>".
void RaiseAssertion(tInstrVar* node, tLocalEnv* frame, tAssertException* failure) {
  tString text;
  text.sprintf("%s %s %s %s %u\n", failure->message ? failure->message : vekTr("assert failed").Str(),
               vekTr("in file").Str(), failure->file ? failure->file : "", vekTr("at line").Str(), failure->line);
  const int severity = failure->quiet ? 2 : 3;
  const unsigned line = failure->line;
  delete failure;
  frame->RecoverableException(severity, 56, text.Str(), line);
}

// Shows a connection error that leaves a call when the application shows
// errors as they happen (a disconnection by inactivity is never shown); the
// report ends the application. Otherwise the error itself goes on.
void ShowLeavingConnError(tPublicEnv* app, int callLine, tConnnErrorException* failure) {
  if (failure->kind == 16 || !app || !app->ShowSyncErrorStack()) return;
  tString text;
  text.sprintf("%s %s %s %s %i", failure->message.Str(), vekTr("in file").Str(),
               failure->file ? failure->file : "NULL", vekTr("line").Str(), failure->line);
  try {
    ShowException(app, text.Str(), 3, callLine, 1);
  } catch (tQuitException*) {
    // The report ends the application: the quit replaces the connection
    // error, which nobody will catch any more.
    delete failure;
    throw;
  }
}

// The name a call is profiled under: "CLASS:NAME" for a method called with
// an object, else the name.
tString ProfiledName(tClassInstance* object, bool method, const char* name) {
  tString text;
  if (method && object && object->ClassIntf()) {
    text = object->ClassIntf()->className;
    text += ":";
  }
  text += name ? name : "";
  return text;
}

// The frame's SELF (created when the method's body has none) pointed at the
// object of the call; answers that object.
tClassInstance* BindSelf(tLocalEnv* local, tClassInstance* object) {
  if (!object) return nullptr;
  tPublicEnv* app = local->app;
  const int length = app ? app->getVarNameLen() : 10;
  tVariableList* vars = local->VarList();
  const int bucket = tVariableList::hashfunc("SELF");
  for (tNamedVar* var = vars->buckets[bucket]; var; var = var->next) {
    if (!var->varName || strncmp(var->varName, "SELF", static_cast<size_t>(length)) != 0) continue;
    if (auto* self = dynamic_cast<tSelfVar*>(var))
      self->setObject(object);
    else
      var->assignObj(object);
    return object;
  }
  auto* self = new tSelfVar(bucket, "SELF", local);
  self->setObject(object);
  self->next = vars->buckets[bucket];
  vars->buckets[bucket] = self;
  vars->Add(self);
  return object;
}

}  // namespace

tInterFunctionCall::~tInterFunctionCall() {
  if (registered) ifcUnlink();
}

void tInterFunctionCall::ifcUnlink() {
  const char* called = funcName ? funcName : "";
  if (!function) {
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%s\n", vekTr("ifcUnlink() without tFunction* to ").Str(), called);
  } else if (!registered) {
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%i%s%s\n", vekTr("ifcUnlink() Invalid eType ").Str(), function->eType(),
           vekTr(" on ").Str(), function->name() ? function->name() : "");
  } else {
    if (auto* callee = dynamic_cast<tInterFunction*>(function)) {
      tArray<tInterFunctionCall>& calls = callee->callRefLst;
      for (int i = 0; i < calls.Count(); ++i) {
        if (calls[i] != this) continue;
        calls.Remove(i);
        break;
      }
    }
    registered = 0;
  }
  function = nullptr;
}

int tInterFunctionCall::NameLength(tPublicEnv* app, const char* name) {
  if (strchr(name, '.')) return 255;
  if (!app) return 255;
  tCallStack& stack = *app->callStack;
  for (int i = stack.Count() - 1; i >= 0; --i) {
    tFunction* running = stack[i].function;
    if (!running || (running->eType() != 67 && running->eType() != 68)) continue;
    tProgram* program = ProgramOf(running);
    if (!program) continue;
    return program->longNames ? 255 : 10;
  }
  return 255;
}

bool tInterFunctionCall::Bind(tLocalEnv* frame, tDebugger* debugger, int& code) {
  const char* called = FuncName(frame, debugger);
  tPublicEnv* app = frame->app;
  code = TryCode(app);
  if (!called) called = "";
  const int length = NameLength(app, called);
  tFunction* found = frame->func(called, length, 0, 1);
  if (found && found->eType() == 65) {
    tString text = vekTr("Invalid function type. Please check RPO file");
    text += ": ";
    text += called;
    RaiseInto(this, frame, 3, 56, text, called);
    code = TryCode(app);
    return false;
  }
  if (!found) {
    DebuggerStep(debugger, frame, this);
    if (app && !app->rpoManager && !app->IsDeleting() && glbManagerRpoFactory)
      app->rpoManager = glbManagerRpoFactory(app->EnvServer());
    tManagerRpo* manager = app && !app->IsDeleting() ? app->rpoManager : nullptr;
    const char* source = manager ? manager->FindFunctionSource(called, -1, nullptr) : nullptr;
    tString text("InterFunctionCall: ");
    if (!source) {
      text += vekTr("cannot find function");
      text += " ";
      text += called;
      text += " ";
      text += vekTr("in");
      text += " AppMap";
    } else {
      text += vekTr("cannot find program for function");
      text += " ";
      text += called;
    }
    RaiseInto(this, frame, 2, 12, text, called);
    code = TryCode(app);
    return false;
  }
  function = found;
  return true;
}

int tInterFunctionCall::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!frame) return 0;
  if (!function) {
    int code = 0;
    if (!Bind(frame, debugger, code)) return code;
  }
  auto* callee = dynamic_cast<tInterFunction*>(function);
  if (!callee) return 0;
  return Call(frame, debugger, callee);
}

int tInterFunctionCall::Call(tLocalEnv* frame, tDebugger* debugger, tInterFunction* f) {
  tPublicEnv* app = frame->app;
  // A call run without a debugger is followed by the application's coverage
  // collector, so that the whole call tree below it is covered.
  if (!debugger && app) debugger = app->getCoverage();
  const bool profiling = app && app->getLogProfile();
  tRunningProgram running(f->program);
  const bool method = isMethod();
  auto* asMethod = f->eType() == 68 ? static_cast<tInterMethod*>(static_cast<tInterFunctionAbs*>(f)) : nullptr;
  const bool withObject = method && asMethod && asMethod->scope() != tInterMethod::kStatic;
  if (!method && !registered) {
    f->callRefLst.Add(this);
    registered = 1;
  }
  tInstrVar* body = nullptr;
  try {
    body = f->Block(app);
  } catch (tAssertException* failure) {
    RaiseAssertion(this, frame, failure);
    if (TryCode(app)) return 4096;
  } catch (tConnnErrorException* failure) {
    // Shown (and gone) unless it is to pass on; either way there is no body.
    ReportConnError(frame, line, failure);
  }
  if (!body) {
    tString text;
    if (method) {
      text = vekTr("Method");
      text += " ";
      text += f->name();
      if (tClassInstance* object = Self()) {
        text += " ";
        text += vekTr("from");
        text += " ";
        if (object->ClassIntf()) text += object->ClassIntf()->className;
      }
    } else {
      text = "Function ";
      text += f->name();
    }
    text += " ";
    text += vekTr("has no defined body");
    text += ".";
    DoAssert(kCallFile, 2065, text.Str(), 0);
  }
  tLocalEnv* restore = app ? app->getCurrentEnv() : nullptr;
  if (debugger && app && !app->IsDeleting()) DebuggerStep(debugger, frame, this);
  if (args && args->Count() > 0) args->run(frame, debugger);

  // The profiler's readings; a destructor's class is named before its object
  // goes away, any other call's after the call.
  const bool destructor = profiling && method && eType() == 64 && strcmp(f->name(), "DESTROY") == 0;
  std::chrono::steady_clock::time_point started;
  long memoryBefore = 0;
  tString profiledName;
  tString from;
  if (profiling) {
    started = std::chrono::steady_clock::now();
    memoryBefore = vekUsedMemoryForProfile();
    if (destructor) profiledName = ProfiledName(Self(), method, f->name());
  }

  f->createEnvs(frame, app, resetLocals != 0);
  tLocalEnv* local = f->LocalFrame();
  tProgram* program = dynamic_cast<tProgram*>(f->program);
  local->extendedDialect = program && program->yelkSource ? 1 : 0;
  int code = 0;
  bool pushed = false;
  // Leaves the callee's frames on the way out of an exception.
  auto leave = [&] {
    int none = 0;
    f->exitProc(frame, app, this, debugger, none, f->resultValue, restore, pushed);
  };
  try {
    ++f->depth;
    tClassInstance* object = nullptr;
    int passed;
    tArray<tInstrVar>* values = args ? &args->stats : nullptr;
    const int written = args ? args->passedCount : -1;
    if (f->depth > 1) {
      if (withObject) object = Self();
      f->resultValue.newValue();
      // The arguments are nodes of the body: they are bound before the body
      // gets its fresh layer. A binding that raises still pushes the layer,
      // so that exitProc finds them balanced.
      try {
        passed = f->createParmVars(local, values, 0, written);
      } catch (...) {
        body->newValue();
        throw;
      }
      body->newValue();
    } else {
      if (resetLocals) f->resetVars(true);
      passed = f->createParmVars(local, values, 0, written);
    }
    if (eType() == 76 && asMethod) {
      tClassInterface* cls = Cintf();
      if (cls && asMethod->inherited && withObject) {
        // The native part is made by the parent's constructor and becomes
        // the object under construction.
        tClassInterface* parent = ParentClassOf(cls, app);
        tInheritedCallDef* inherited = asMethod->inherited;
        tCreateLocalDynObj native(static_cast<unsigned>(line),
                                  new tIdentifier(static_cast<unsigned>(line), parent ? parent->className.Str() : ""),
                                  inherited->identifier, dynamic_cast<tStatList*>(inherited->arguments));
        inherited->reset();
        native.run(local, debugger);
        if (tClassInstance* made = native.get_tClassInstance()) {
          auto* creation = static_cast<tCreateDynObj*>(this);
          creation->ReplaceInstance(made);
          native.setNil();
        }
      } else if (cls && IsMixedClass(cls, app) && !asMethod->inherited) {
        tClassInterface* parent = ParentClassOf(cls, app);
        tString text = vekTr("constructor of class");
        text += " ";
        text += cls->className;
        text += ":";
        text += f->name();
        text += " ";
        text += vekTr("must initialize the parent class");
        text += " ";
        text += parent ? parent->className.Str() : "";
        RaiseInto(this, frame, 3, 56, text, nullptr);
      }
    }
    tClassInstance* self = withObject ? BindSelf(local, object ? object : Self()) : nullptr;
    if (profiling) {
      tCallStack& stack = *app->callStack;
      if (stack.Count() > 0) stack[stack.Count() - 1].getFrom(from);
      if (from.Len() == 0) from = "(Internal Step)";
    }
    if (app && app->getDEZMOReplayProfiler()) {
      tString push;
      tInstrVar* objectNode = eType() == 64 && asMethod ? ObjectNode() : nullptr;
      if (objectNode) {
        const tString objectName = objectNode->vName(frame);
        if (tClassInstance* target = Self())
          push.sprintf("<Push0x%p>%s:%s\r\n", static_cast<void*>(target), objectName.Str(), f->name());
        else
          push.sprintf("<Push>%s:%s\r\n", objectName.Str(), f->name());
      } else if (method) {
        push.sprintf("<Push>%s:%s\r\n", asMethod && asMethod->cls ? asMethod->cls->className.Str() : "", f->name());
      } else {
        push.sprintf("<Push>%s\r\n", f->name());
      }
      // The argument lines are built only for a recorded point; an
      // unrecorded entry waits alone in the pending text.
      tString arguments;
      if (app->getDEZMOReplayProfiler(0, "")) {
        for (int i = 0; values && i < f->Count() && i < passed && i < values->Count(); ++i) {
          tInstrVar* arg = (*values)[i];
          tString value;
          app->DEZMOReplay_getVarValue(arg, frame, value, nullptr);
          if (strncmp(value.Str(), "<I>", 3) != 0)
            arguments += tString().sprintf("<V>%s (%c) (4) = ", f->Get(i)->name.Str(), arg->currentLetter());
          arguments += value;
          arguments += "\r\n";
        }
      }
      ReplayCallEntry(app, push, arguments);
    }
    tClassInterface* checkedClass = nullptr;
    if (superCall && self && self->ClassIntf()) checkedClass = ParentClassOf(self->ClassIntf(), app);
    if (app) {
      app->callStack->push(self, f, line, args, passed, local, f->PrivateFrame());
      pushed = true;
      app->setCurrentEnv(local);
    }
    // PROTECTED methods are checked as strictly as PRIVATE ones.
    const bool scoped = method && asMethod &&
                        (asMethod->scope() == tInterMethod::kPrivate || asMethod->scope() == tInterMethod::kProtected);
    if (!scoped || asMethod->checkScope(frame, this, checkedClass)) {
      try {
        if (app) {
          if (f->eType() == 67) app->callStack->runningFuncKind = f->kind;
          const int limit = app->callStack->processingError ? kStackLimitInError : kStackLimit;
          if (app->callStack->Count() > limit) {
            tString text = vekTr("stack depth overflow in function");
            text += " ";
            text += f->name();
            frame->RecoverableException(3, 56, text.Str(), line);
          }
        }
        if (program && !program->staticDefsDone)
          program->DoStaticDefs(program->eOriginalType() == 2026 ? frame : local, debugger);
        code = body->run(local, debugger);
        if (code == 64) DoAssert(kCallFile, 2366, vekTr("Misplaced Goto - Label is missing").Str(), 1);
      } catch (tAssertException* failure) {
        RaiseAssertion(this, frame, failure);
      } catch (tConnnErrorException* failure) {
        ShowLeavingConnError(app, line, failure);
        throw;
      }
    }
  } catch (tQuitException* quit) {
    // The session ends: the frames are left and the request goes on afresh.
    delete quit;
    leave();
    if (app) app->quitting = 1;
    throw new tQuitException();
  } catch (...) {
    leave();
    throw;
  }
  f->exitProc(frame, app, this, debugger, code, f->resultValue, restore, pushed);
  if (profiling) {
    if (!destructor && eType() == 64 && ObjectNode() && ObjectNode()->Type() != 'O') {
      tString text = vekTr("variable ");
      text += ObjectNode()->vName(frame);
      text += vekTr(" is not an object anymore in ");
      text += from;
      text += vekTr(". You can try deactivate LOGPROFILER or check your routine");
      frame->RecoverableException(2, 57, text.Str(), line);
      DoAssert(kCallFile, 2430, text.Str(), 0);
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    if (!destructor) profiledName = ProfiledName(Self(), method, f->name());
    const int profiledLine = line ? line : static_cast<int>(app->getRunningSourceLine());
    app->getFCSList().FunctionCall(program ? program->srcName.Str() : "", profiledName.Str(), profiledLine,
                                   static_cast<double>(elapsed.count()) / 1e6, from.Str(), 0,
                                   vekUsedMemoryForProfile() - memoryBefore);
  }
  return code == 4096 ? 4096 : 0;
}

// ---- Printing ------------------------------------------------------------------------------

namespace {

// The arguments after an opening text on the call's line, then ")".
bool PrintArguments(tLocalEnv* frame, tSrcFile& target, tString* text, tStatList* args) {
  if (args && args->Count() > 0) {
    if (frame && args->eType() == 2) frame->exprListFlag = 1;
    const bool printed = args->transNorel(frame, target);
    if (frame) frame->exprListFlag = 0;
    if (!printed) return false;
  }
  *text += ")";
  return true;
}

}  // namespace

bool tInterFunctionCall::transNorel(tLocalEnv* frame, tSrcFile& target) {
  tString* text = target.line(line > 0 ? line : target.lastLine());
  *text += funcName ? funcName : "";
  *text += "(";
  return PrintArguments(frame, target, text, args);
}

bool tInterFunctionCall::transCpp(tLocalEnv* frame, tSrcFile& target) {
  tString arguments;
  if (args) {
    const unsigned char calculator = target.rpnCalc;
    target.rpnCalc = 0;
    target.expr = "";
    const bool printed = args->transCpp(frame, target);
    target.rpnCalc = calculator;
    if (!printed) return true;
    arguments = target.expr;
  }
  tString call(funcName ? funcName : "");
  call += "(__PelmApp, &__LocalEnv, ";
  call += arguments;
  call += ")";
  target.expr = call;
  return true;
}

bool tStaticFunctionCall::transNorel(tLocalEnv* frame, tSrcFile& target) {
  tString* text = target.line(line > 0 ? line : target.lastLine());
  *text += "StaticCall(";
  *text += programName;
  *text += ",";
  *text += funcName ? funcName : "";
  if (args && args->Count() > 0) *text += ",";
  return PrintArguments(frame, target, text, args);
}

// ---- STATICCALL ----------------------------------------------------------------------------

void tStaticFunctionCall::ifcUnlink() {
  if (registered) tInterFunctionCall::ifcUnlink();
  function = nullptr;
  program = nullptr;
}

void tStaticFunctionCall::reset() {
  if (registered) tInterFunctionCall::ifcUnlink();
  function = nullptr;
  program = nullptr;
  tInterFunctionCall::reset();
}

void tStaticFunctionCall::newValue() {
  ifcUnlink();
  tInterFunctionCall::newValue();
}

void tStaticFunctionCall::deleteValue() {
  ifcUnlink();
  tInterFunctionCall::deleteValue();
}

namespace {

// A program the application has loaded under that source name.
tProgram* LoadedProgram(tPublicEnv* app, const tString& name) {
  tArray<tProgram>& programs = app->getProgramList();
  for (int i = 0; i < programs.Count(); ++i)
    if (programs[i] && _stricmp(programs[i]->srcName.Str(), name.Str()) == 0) return programs[i];
  return nullptr;
}

tProgram* FindStaticProgram(tPublicEnv* app, const tString& programName) {
  static const char* const kExtensions[] = {".GDW", ".PRG", ".GDX", ".QBL"};
  tPublicEnv* places[] = {app ? app->auxiliaryEnv : nullptr, app};
  for (tPublicEnv* place : places) {
    if (!place) continue;
    for (const char* extension : kExtensions)
      if (tProgram* found = LoadedProgram(place, programName + extension)) return found;
  }
  return nullptr;
}

}  // namespace

int tStaticFunctionCall::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!frame) return 0;
  if (!function) {
    if (!program) program = FindStaticProgram(frame->app, programName);
    if (!program) return 0;
    const char* called = FuncName(frame, debugger);
    tFunctionList& functions = program->staticEnv()->FunctionList();
    tInterFunctionAbs* found = nullptr;
    for (int i = 0; called && i < functions.Count() && !found; ++i) {
      auto* candidate = dynamic_cast<tInterFunctionAbs*>(functions[i]);
      if (candidate && candidate->name() && _stricmp(candidate->name(), called) == 0) found = candidate;
    }
    // Only a function of the named program itself is called.
    if (!found || found->program != program) return 0;
    function = found;
  }
  auto* callee = dynamic_cast<tInterFunction*>(function);
  if (!callee) return 0;
  return Call(frame, debugger, callee);
}
