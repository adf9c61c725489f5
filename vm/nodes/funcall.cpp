#include "vm/nodes/funcall.h"

#include <chrono>
#include <cstring>

#include "lib_base/memacct.h"
#include "lib_base/vektr.h"
#include "vm/env/debugger.h"
#include "vm/env/env.h"
#include "vm/nodes/function.h"
#include "vm/nodes/identifier.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

namespace {

constexpr char kModule[] = "funcall";

// A list without elements (a statement list or a parameter list) gives way
// to the empty placeholder; no list at all as well.
tStatList* NonEmptyList(tStatList* args) {
  if (args && (args->Count() > 0 || (args->eType() != 2 && args->eType() != 93))) return args;
  const unsigned line = args ? static_cast<unsigned>(args->line) : 0;
  delete args;
  return new tStatListDummy(line);
}

}  // namespace

tAutoRunningFunction::tAutoRunningFunction(tPublicEnv* app_) : app(app_) {
  if (app) function = app->getRunningFnCall(line);
}

tAutoRunningFunction::~tAutoRunningFunction() {
  if (app) app->setRunningFnCall(function, line);
}

// ---- Bound calls ----------------------------------------------------------------------------

tDirectFunctionCall::tDirectFunctionCall(unsigned line_, tFunction* function_, tStatList* args_)
    : tInstrVar(line_), function(function_), args(NonEmptyList(args_)) {}

tDirectFunctionCall::~tDirectFunctionCall() { delete args; }

void tDirectFunctionCall::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  if (args) args->ForceSourceLine(l);
}

void tDirectFunctionCall::reset() {
  tInstrVar::reset();
  if (args) args->reset();
}

void tDirectFunctionCall::newValue() {
  tInstrVar::newValue();
  if (args) args->newValue();
}

void tDirectFunctionCall::deleteValue() {
  tInstrVar::deleteValue();
  if (args) args->deleteValue();
}

void tDirectFunctionCall::link(tProgramAbs* program, tInterFunctionAbs* fn) {
  if (!args) return;
  if (args->line == 0) args->line = line;
  args->link(program, fn);
}

tString tDirectFunctionCall::vName(tLocalEnv*) {
  const char* name = function ? function->name() : nullptr;
  return tString(name ? name : "");
}

bool tDirectFunctionCall::canOptimize() {
  if (!args || args->Count() < 1) return false;
  for (int i = 0; i < args->Count(); ++i)
    if (!IsConstNode((*args)[i])) return false;
  return true;
}

tInstrVar* tDirectFunctionCall::walkNode(eWalkOp op, void* data) {
  switch (static_cast<int>(op)) {
    case 2:
    case 5:
    case 6:
    case 7:
      if (args) args = static_cast<tStatList*>(args->walkNode(op, data));
      return this;
    case 4:
      return nullptr;
    default:
      return tInstrVar::walkNode(op, data);
  }
}

int tDirectFunctionCall::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  return runBound(frame, debugger);
}

int tDirectFunctionCall::runBound(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!function) vmAssert(kModule, 130, "Function has compilation problems. rebuild RPO");
  tPublicEnv* app = frame ? frame->app : nullptr;
  const bool profiling = app && app->getLogProfile();
  if (args && args->Count() > 0) args->run(frame, debugger);
  if (app) app->CheckInstrCall(0);
  std::chrono::steady_clock::time_point started;
  long memoryBefore = 0;
  if (profiling) {
    started = std::chrono::steady_clock::now();
    memoryBefore = vekUsedMemoryForProfile();
  }
  if (!function->checkParms(frame, args, line)) return 0;
  tAutoRunningFunction running(app);
  if (app) app->setRunningFnCall(function, static_cast<unsigned>(line));
  function->execute(app, frame, args, this);
  if (profiling) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    app->InternalFunctionCall(ms, function->name(), line, vekUsedMemoryForProfile() - memoryBefore);
  }
  return 0;
}

const char* tDirectFunctionCall::printedName() { return function ? function->name() : nullptr; }

bool tDirectFunctionCall::transNorel(tLocalEnv* frame, tSrcFile& target) {
  tString* text = target.line(line > 0 ? line : target.lastLine());
  tString name(printedName() ? printedName() : "");
  name.Upper();
  *text += name;
  *text += "(";
  if (args) {
    if (frame && args->eType() == 2) frame->exprListFlag = 1;
    const bool printed = args->transNorel(frame, target);
    if (frame) frame->exprListFlag = 0;
    if (!printed) return false;
  }
  *text += ")";
  return true;
}

bool tDirectFunctionCall::transCpp(tLocalEnv* frame, tSrcFile& target) {
  // Each argument leaves its value on the stack calculator.
  for (int i = 0; args && i < args->Count(); ++i) {
    if (!(*args)[i]->transCpp(frame, target)) return true;
    if (strcmp(target.expr.Str(), "__rpnCalc.Use()") != 0) {
      tString* text = target.line(-1);
      *text += "__rpnCalc.Enter(";
      *text += target.expr;
      *text += ");";
    }
    target.expr = tString();
  }
  tString* text = target.line(-1);
  *text += "__rpnCalc.";
  *text += vName(frame);
  *text += "(";
  *text += target.expr;
  *text += ");";
  target.expr = tString();
  target.expr = "__rpnCalc.Use()";
  return true;
}

// ---- Calls by name -------------------------------------------------------------------------

tFunctionCall::tFunctionCall(unsigned line_, tFunctionCallArr* table) {
  line = static_cast<int>(line_);
  JoinList(table);
}

tFunctionCall::tFunctionCall(unsigned line_, tInstrVar* nameNode_, tStatList* args_, tFunctionCallArr* table)
    : tFunctionCall(line_, table) {
  args = NonEmptyList(args_);
  nameNode = nameNode_;
  if (NameIsIdentifier()) funcName = nameNode->name();
}

tFunctionCall::~tFunctionCall() {
  if (callTable) vmlist::RemoveFirst(*callTable, this);
  delete nameNode;
}

void tFunctionCall::JoinList(tFunctionCallArr* table) {
  if (callTable) vmlist::RemoveFirst(*callTable, this);
  callTable = table;
  if (table) table->Add(this);
}

bool tFunctionCall::NameIsIdentifier() const { return dynamic_cast<tIdentifier*>(nameNode) != nullptr; }

void tFunctionCall::SetFuncName(const char* name) {
  delete nameNode;
  nameNode = nullptr;
  funcName = name ? GlobalSymTab().getSymTabRef(name, 0) : nullptr;
}

void tFunctionCall::SetFuncName(tInstrVar* node) {
  funcName = nullptr;
  if (node != nameNode) delete nameNode;
  nameNode = node;
  if (NameIsIdentifier()) funcName = GlobalSymTab().getSymTabRef(nameNode->name(), 0);
}

void tFunctionCall::ClearFuncName() {
  funcName = nullptr;
  delete nameNode;
  nameNode = nullptr;
}

const char* tFunctionCall::FuncName(tLocalEnv* frame, tDebugger* debugger) {
  if (funcName || !nameNode) return funcName;
  nameNode->run(frame, debugger);
  if (nameNode->currentLetter() != 'C') {
    tInstrVar* value = RaiseRecoverable(frame, 2, 12, vekTr("invalid function name").Str(), line);
    if (value) assign(*value);
  }
  if (!NameIsIdentifier()) return funcName;
  // Reading the text follows properties and references to the value behind.
  if (nameNode->currentLetter() == 'C') funcName = GlobalSymTab().getSymTabRef(nameNode->get_tString().Str(), 0);
  return funcName;
}

void tFunctionCall::reset() {
  tDirectFunctionCall::reset();
  if (nameNode && !NameIsIdentifier()) {
    nameNode->reset();
    funcName = nullptr;
  }
}

void tFunctionCall::newValue() {
  tDirectFunctionCall::newValue();
  if (nameNode && !NameIsIdentifier()) {
    nameNode->newValue();
    funcName = nullptr;
  }
}

void tFunctionCall::deleteValue() {
  tDirectFunctionCall::deleteValue();
  if (nameNode && !NameIsIdentifier()) {
    nameNode->deleteValue();
    funcName = nullptr;
  }
}

void tFunctionCall::link(tProgramAbs* program, tInterFunctionAbs* fn) {
  tDirectFunctionCall::link(program, fn);
  if (nameNode && !NameIsIdentifier()) {
    nameNode->link(program, fn);
    funcName = nullptr;
  }
}

int tFunctionCall::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  DebuggerStep(debugger, frame, this);
  const char* name = FuncName(frame, debugger);
  function = frame && name ? frame->func(name, -1, 0, 1) : nullptr;
  if (function) return runBound(frame, debugger);
  tString message = vekTr("FunctionCall : cannot find function :");
  message += name ? name : "";
  if (tInstrVar* value = RaiseRecoverable(frame, 2, 12, message.Str(), line, name ? name : "")) assign(*value);
  return frame && frame->app && frame->app->InsideTry() ? 4096 : 0;
}

tString tFunctionCall::vName(tLocalEnv*) { return tString(funcName ? funcName : ""); }

// Before its first run a call has no function to name: the name node's.
const char* tFunctionCall::printedName() {
  if (function) return function->name();
  if (funcName) return funcName;
  return NameIsIdentifier() ? nameNode->name() : nullptr;
}

bool tFunctionCall::transCpp(tLocalEnv*, tSrcFile&) { return false; }

bool tFunctionCall::translate(tLocalEnv*, eLanguage, const char*, tString&) { return false; }
