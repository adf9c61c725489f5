// Running BEGIN SEQUENCE with RECOVER, and TRY with CATCH and FINALLY.
#include "vm/nodes/begseq.h"
#include "vm/objects/errorobj.h"

#include <memory>

#include "vm/nodes/blocks.h"
#include "vm/nodes/throw.h"
#include "vm/env/env.h"
#include "vm/values/namedvar.h"
#include "vm/values/variablelist.h"

tNamedVar* tBindingFrame::vars(int bucket, const char* name, unsigned char searchDb, name_as_number* key) {
  if (tNamedVar* own = Find(bucket, name, app ? app->getVarNameLen() : 10, key)) return own;
  return under->vars(bucket, name, searchDb, key);
}

namespace {
// Puts back the handling mode and lowers the depth on every way out.
class tModeScope {
 public:
  // depth: the application's TRY or sequence depth (none without one).
  tModeScope(tPublicEnv* app_, int tPublicEnv::*depth_, unsigned char mode) : app(app_), depth(depth_) {
    if (!app) return;
    ++(app->*depth);
    saved = app->protectionMode;
    app->protectionMode = mode;
  }
  ~tModeScope() { end(); }
  tModeScope(const tModeScope&) = delete;
  tModeScope& operator=(const tModeScope&) = delete;
  void end() {
    if (!app) return;
    --(app->*depth);
    app->protectionMode = saved;
    app = nullptr;
  }

 private:
  tPublicEnv* app;
  int tPublicEnv::*depth;
  unsigned char saved = 0;
};

// Runs the statements, in a frame of their own holding `name` as a copy of
// `bound` when there is a name; the node's value copies the statements'.
int RunBound(tInstrVar& node, tInstrVar* statements, const char* name, tInstrVar& bound, tLocalEnv* frame,
             tDebugger* debugger) {
  std::unique_ptr<tLocalEnv> own;
  tLocalEnv* runFrame = frame;
  if (name && frame) {
    own = std::make_unique<tBindingFrame>(frame);
    tNamedVar* variable = own->VarList()->getVar(name, 0, own.get(), 1);
    variable->assign(bound);
    runFrame = own.get();
  }
  const int code = statements ? statements->run(runFrame, debugger) : static_cast<int>(rcNone);
  if (statements) node.assign(*statements);
  return code;
}
}  // namespace

// ---- BEGIN SEQUENCE -------------------------------------------------------------

int tBeginSequence::run(tLocalEnv* frame, tDebugger* debugger) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  tModeScope scope(app, &tPublicEnv::sequenceDepth, 2);
  try {
    return tStatList::run(frame, debugger);
  } catch (tBreak& broken) {
    scope.end();
    if (!recover) return rcNone;
    const int code = recover->run(frame, debugger, broken);
    if (code == rcReturn) assign(*recover);
    return code;
  }
}

void tBeginSequence::link(tProgramAbs* program, tInterFunctionAbs* function) {
  tStatList::link(program, function);
  if (recover) recover->link(program, function);
}

void tBeginSequence::reset() {
  tStatList::reset();
  if (recover) recover->reset();
}

void tBeginSequence::newValue() {
  tStatList::newValue();
  if (recover) recover->newValue();
}

void tBeginSequence::deleteValue() {
  tStatList::deleteValue();
  if (recover) recover->deleteValue();
}

int tRecover::run(tLocalEnv* frame, tDebugger* debugger) {
  return statements ? statements->run(frame, debugger) : static_cast<int>(rcNone);
}

int tRecover::run(tLocalEnv* frame, tDebugger* debugger, tInstrVar& breakValue) {
  StatementHook(debugger, frame, this);
  return RunBound(*this, statements, varName, breakValue, frame, debugger);
}

void tRecover::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (statements) statements->link(program, function);
}

void tRecover::reset() {
  tInstrVar::reset();
  if (statements) statements->reset();
}

void tRecover::newValue() {
  if (statements) statements->newValue();
}

void tRecover::deleteValue() {
  if (statements) statements->deleteValue();
}

// ---- TRY -----------------------------------------------------------------------

int tTryCatch::run(tLocalEnv* frame, tDebugger* debugger) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  int code = rcNone;
  {
    tModeScope scope(app, &tPublicEnv::tryDepth, 1);
    bool caught = false;
    try {
      code = tStatList::run(frame, debugger);
    } catch (tNorelThrow&) {
      caught = true;
    } catch (tNorelThrow* thrown) {
      delete thrown;
      caught = true;
    }
    scope.end();
    if (caught) {
      code = catchPart ? catchPart->run(frame, debugger, *this) : static_cast<int>(rcNone);
      if (catchPart && (code == rcReturn || code == rcTryError)) assign(*catchPart);
    }
  }
  if (finalPart) finalPart->run(frame, debugger);
  return code;
}

void tTryCatch::link(tProgramAbs* program, tInterFunctionAbs* function) {
  tStatList::link(program, function);
  if (catchPart) catchPart->link(program, function);
  if (finalPart) finalPart->link(program, function);
}

void tTryCatch::reset() {
  tStatList::reset();
  if (catchPart) catchPart->reset();
}

void tTryCatch::newValue() {
  tStatList::newValue();
  if (catchPart) catchPart->newValue();
}

void tTryCatch::deleteValue() {
  tStatList::deleteValue();
  if (catchPart) catchPart->deleteValue();
}

int tCatch::run(tLocalEnv* frame, tDebugger* debugger) {
  return body ? body->run(frame, debugger) : static_cast<int>(rcNone);
}

int tCatch::run(tLocalEnv* frame, tDebugger* debugger, tInstrVar& errorValue) {
  StatementHook(debugger, frame, this);
  if (!varName && variable) deriveName(frame);
  tPublicEnv* app = frame ? frame->app : nullptr;
  if (varName && app && app->errorPending) {
    app->errorPending = 0;
    errorValue.assignObj(app->getErroClass());
  }
  return RunBound(*this, body, varName, errorValue, frame, debugger);
}

void tCatch::deriveName(tLocalEnv*) {
  if (!variable || variable->currentLetter() != 'C') return;
  const tString name = variable->get_tString();
  varName = GlobalSymTab().getSymTabRef(name.Str(), 1);
}

void tCatch::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (body) body->link(program, function);
}

void tCatch::reset() {
  tInstrVar::reset();
  if (body) body->reset();
}

void tCatch::newValue() {
  if (body) body->newValue();
}

void tCatch::deleteValue() {
  if (body) body->deleteValue();
}
