// FOR, WHILE, the cursor FOREACH and the statements that steer them.
#include <cmath>

#include "lib_base/dblround.h"
#include "lib_base/vektr.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/blocks.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/env/replay.h"
#include "vm/nodes/stacklinker.h"

namespace {
// The counter, limit and step read as numbers; a date counts by its day number.
double NumberOf(tInstrVar& value) {
  switch (value.currentLetter()) {
    case 'D':
      return static_cast<double>(static_cast<long double>(value));
    case 'U':
    case 'C':
    case 'L':
      return 0;
    default:
      return static_cast<double>(value);
  }
}

bool Admits(bool down, double counter, double limit) {
  return down ? xbround(counter - limit) >= 0 : counter - limit <= 1e-9;
}

void CountInstruction(tLocalEnv* frame) {
  if (frame && frame->app) frame->app->CheckInstrCall(1);
}
}  // namespace

// ---- FOR ---------------------------------------------------------------------

int tForStmt::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  if (!init || !limit || !step || !body) return rcNone;
  init->run(frame, debugger);
  limit->run(frame, debugger);
  step->run(frame, debugger);
  const char counterType = init->currentLetter();
  const bool bodyIsList = body->eType() == 2;
  double counter = NumberOf(*init);
  const double end = NumberOf(*limit);
  const bool down = NumberOf(*step) < 0;
  if (!Admits(down, counter, end)) return rcNone;
  for (;;) {
    CountInstruction(frame);
    if (!bodyIsList) {
      StatementHook(debugger, frame, this);
      ReplayTimeStamp(frame, body->line);
    }
    const tGuardResult guarded = RunGuarded(frame, body->line, [&] { return body->run(frame, debugger); });
    if (guarded.caught && guarded.code == rcTryError) return rcTryError;
    const int code = guarded.caught ? rcNone : guarded.code;
    counter = NumberOf(*init);
    if (code != rcNone && code != rcLoop) {
      if (code == rcReturn || code == rcGoto) {
        assignRef(*body);
        return code;
      }
      // An error handed back inside TRY ends the TRY part, loop or not.
      return code == rcTryError ? rcTryError : rcNone;
    }
    step->run(frame, debugger);
    counter += NumberOf(*step);
    if (counterType == 'D')
      *init = static_cast<long double>(counter);
    else
      *init = counter;
    ReplayVariable(frame, init, init, true);
    if (!Admits(down, counter, end)) return rcNone;
  }
}

void tForStmt::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (init) init->link(program, function);
  if (limit) limit->link(program, function);
  if (step) {
    if (step->line == 0) step->line = line;
    step->link(program, function);
  }
  if (body) body->link(program, function);
  if (!init || init->eType() != 36) vmAssert("blocks.h", __LINE__, "invalid for loop");
}

void tForStmt::ForceSourceLine(unsigned l) {
  if (nodeFlag & kBusyMark) return;
  nodeFlag |= kBusyMark;
  line = static_cast<int>(l);
  for (tInstrVar* child : {init, limit, step, body})
    if (child) child->ForceSourceLine(l);
  nodeFlag &= ~kBusyMark;
}

void tForStmt::reset() {
  tInstrVar::reset();
  for (tInstrVar* child : {init, limit, step, body})
    if (child) child->reset();
}

void tForStmt::newValue() {
  tInstrVar::newValue();
  for (tInstrVar* child : {init, limit, step, body})
    if (child) child->newValue();
}

void tForStmt::deleteValue() {
  tInstrVar::deleteValue();
  for (tInstrVar* child : {init, limit, step, body})
    if (child) child->deleteValue();
}

void tForStmt::stackLink(tStackLinker* linker) {
  if (body) body->stackLink(linker);
}

// ---- WHILE -------------------------------------------------------------------

int tWhileStmt::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  StatementHook(debugger, frame, this);
  int code = rcNone;
  bool holds = true;
  while (code == rcNone && holds) {
    condition->run(frame, debugger);
    switch (condition->currentLetter()) {
      case 'N': {
        const double x = condition->get_vekdouble();
        holds = x != 0 || std::isnan(x);
        break;
      }
      case 'L':
        holds = LogicalReading(*condition);
        break;
      default:
        // When the error call comes back outside TRY the loop goes on as if
        // the condition had held.
        if (RaiseTypeMismatch(frame, line)) return rcTryError;
        holds = true;
        break;
    }
    code = rcNone;
    if (holds) {
      code = tStatList::run(frame, debugger);
      if (code == rcLoop) code = rcNone;
    }
    CountInstruction(frame);
  }
  // An error handed back inside TRY ends the TRY part, loop or not.
  return code == rcReturn || code == rcGoto || code == rcTryError ? code : rcNone;
}

int tWhileStmt::RealSourceLine() {
  const int first = Count() > 0 ? stats[0]->RealSourceLine() : 0;
  return first != 0 ? first : line;
}

void tWhileStmt::link(tProgramAbs* program, tInterFunctionAbs* function) {
  tStatList::link(program, function);
  if (condition) condition->link(program, function);
}

void tWhileStmt::ForceSourceLine(unsigned l) {
  if (nodeFlag & kBusyMark) return;
  nodeFlag |= kBusyMark;
  tStatList::ForceSourceLine(l);
  if (condition) condition->ForceSourceLine(l);
  nodeFlag &= ~kBusyMark;
}

void tWhileStmt::reset() {
  tStatList::reset();
  if (condition) condition->reset();
}

void tWhileStmt::newValue() {
  tInstrVar::newValue();
  tStatList::newValue();
  if (condition) condition->newValue();
}

void tWhileStmt::deleteValue() {
  tInstrVar::deleteValue();
  tStatList::deleteValue();
  if (condition) condition->deleteValue();
}

// ---- Cursor FOREACH --------------------------------------------------------------

int tForeachStmt::run(tLocalEnv* frame, tDebugger* debugger) {
  bool holds = true;
  int code = rcNone;
  do {
    condition->run(frame, debugger);
    if (condition->currentLetter() == 'L') {
      holds = LogicalReading(*condition);
      if (!holds) return rcNone;
    } else if (RaiseTypeMismatch(frame, line)) {
      return rcTryError;
    } else if (!holds) {
      return rcNone;
    }
    code = tStatList::run(frame, debugger);
    // The cursor is exhausted or gone: the loop ends; a RETURN that ended
    // the body still leaves the function with its value.
    tPublicEnv* app = frame ? frame->app : nullptr;
    if (app && (app->getSqlErrorCode() == -400 || app->getSqlErrorCode() == -349))
      return code == rcReturn ? rcReturn : rcNone;
  } while (code == rcNone || code == rcLoopForeach);
  if (code == rcReturn || code == rcGoto) return code;
  if (code == rcLoop || code == rcExit || code == 128 || code == 256 || (code & 0xFF & 128)) return code;
  return rcNone;
}

// ---- EXIT and LOOP -------------------------------------------------------------

int tReturn::runSteering(tLocalEnv* frame, tDebugger* debugger, int code) {
  StatementHook(debugger, frame, this);
  runReturn(frame, debugger);
  return code;
}

int tExit::run(tLocalEnv* frame, tDebugger* debugger) { return runSteering(frame, debugger, rcExit); }

int tLoop::run(tLocalEnv* frame, tDebugger* debugger) { return runSteering(frame, debugger, rcLoop); }

int tExitForeach::run(tLocalEnv* frame, tDebugger* debugger) { return runSteering(frame, debugger, rcExitForeach); }

int tLoopForeach::run(tLocalEnv* frame, tDebugger* debugger) { return runSteering(frame, debugger, rcLoopForeach); }
