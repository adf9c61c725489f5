// IF with its ELSEIF arms, DO CASE arms, IIF and the selector CASE.
#include "vm/nodes/blocks.h"
#include "vm/env/env.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/stacklinker.h"

namespace {
// The truth of an IF, ELSEIF or CASE condition: NIL is false; a letter
// that is neither logical nor numeric is refused by the logical conversion
// ("invalid typecast"), which the run guard reports.
bool ConditionHolds(tInstrVar& condition) {
  switch (condition.currentLetter()) {
    case 'L':
    case 'N':
      return LogicalReading(condition);
    case 'U':
      return false;
    default:
      return static_cast<unsigned char>(condition) != 0;
  }
}

bool NotSupported(eLanguage language, tString& out, bool& result) {
  const int target = static_cast<int>(language);
  if (target == 3 || target == 7 || target == 11 || target == 12 || target == 4) {
    out += "#NOT_SUPPORTED#";
    result = target == 4;
    return true;
  }
  return false;
}
}  // namespace

int tBaseIf::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  StatementHook(debugger, frame, this);
  tInstrVar* part = nullptr;
  const tGuardResult guarded = RunGuarded(frame, line, [&] {
    if (!condition) return static_cast<int>(rcNone);
    condition->run(frame, debugger);
    part = ConditionHolds(*condition) ? thenPart : elsePart;
    return part ? part->run(frame, debugger) : static_cast<int>(rcNone);
  });
  if (guarded.caught) return guarded.code;
  if (part && (guarded.code == rcReturn || guarded.code == rcTryError || guarded.code == rcGoto)) assignRef(*part);
  return guarded.code;
}

void tBaseIf::link(tProgramAbs* program, tInterFunctionAbs* function) {
  for (tInstrVar* child : {condition, thenPart, elsePart})
    if (child) child->link(program, function);
}

void tBaseIf::ForceSourceLine(unsigned l) {
  if (nodeFlag & kBusyMark) return;
  nodeFlag |= kBusyMark;
  line = static_cast<int>(l);
  for (tInstrVar* child : {condition, thenPart, elsePart})
    if (child) child->ForceSourceLine(l);
  nodeFlag &= ~kBusyMark;
}

void tBaseIf::reset() {
  tInstrVar::reset();
  for (tInstrVar* child : {condition, thenPart, elsePart})
    if (child) child->reset();
}

void tBaseIf::newValue() {
  tInstrVar::newValue();
  for (tInstrVar* child : {condition, thenPart, elsePart})
    if (child) child->newValue();
}

void tBaseIf::deleteValue() {
  tInstrVar::deleteValue();
  for (tInstrVar* child : {condition, thenPart, elsePart})
    if (child) child->deleteValue();
}

void tIfStmt::stackLink(tStackLinker* linker) {
  if (!linker->current) return;
  if (thenPart) {
    linker->current->push(1);
    thenPart->stackLink(linker);
    linker->current->pop();
  }
  if (elsePart) {
    linker->current->push(2);
    elsePart->stackLink(linker);
    linker->current->pop();
  }
}

bool tIfStmt::translate(tLocalEnv*, eLanguage language, const char*, tString& out) {
  bool result = false;
  NotSupported(language, out, result);
  return result;
}

int tElseIfStmt::RealSourceLine() { return line != 0 || !condition ? line : condition->RealSourceLine(); }

int tIIfStmt::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  StatementHook(debugger, frame, this);
  if (!condition) return rcNone;
  condition->run(frame, debugger);
  const char letter = condition->currentLetter();
  if (letter != 'L' && letter != 'N' && letter != 'U' && RaiseTypeMismatch(frame, line)) return rcTryError;
  tInstrVar* part = letter != 'U' && LogicalReading(*condition) && thenPart ? thenPart : elsePart;
  if (!part) return rcNone;
  const int code = part->run(frame, debugger);
  assignRef(*part);
  return code;
}

bool tIIfStmt::translate(tLocalEnv* frame, eLanguage language, const char* option, tString& out) {
  bool result = false;
  if (NotSupported(language, out, result)) return result;
  if (!condition) return false;
  condition->run(frame, nullptr);
  tInstrVar* part = LogicalReading(*condition) ? thenPart : elsePart;
  tString scratch;
  if (!part || !part->translate(frame, language, option, scratch)) return false;
  if (scratch.Len() > 0) out += scratch;
  return true;
}

// ---- Selector CASE -------------------------------------------------------------

int tCaseSimple::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  if (!selector) return rcNone;
  const int selected = selector->run(frame, debugger);
  if (selected != rcNone) return selected;
  tCompare equal(0u, 0);
  struct Release {  // the operands are not the comparison's to delete
    tCompare& node;
    ~Release() { node.left = node.right = nullptr; }
  } release{equal};
  equal.left = selector;
  int code = rcNone;
  auto runBlock = [&](int i) {
    tInstrVar* block = bodies[i];
    const int result = block->run(frame, debugger);
    if (result == rcGoto || result == rcReturn) assignRef(*block);
    return result;
  };
  for (int i = 0; i < values.Count(); ++i) {
    equal.right = values[i];
    code = equal.run(frame, debugger);
    if (code == rcNone && LogicalReading(equal) && i < bodies.Count()) return runBlock(i);
  }
  if (bodies.Count() > values.Count()) return runBlock(bodies.Count() - 1);
  return code;
}

void tCaseSimple::ForceSourceLine(unsigned l) {
  if (nodeFlag & kBusyMark) return;
  nodeFlag |= kBusyMark;
  line = static_cast<int>(l);
  if (selector) selector->ForceSourceLine(l);
  nodeFlag &= ~kBusyMark;
}

void tCaseSimple::reset() {
  tInstrVar::reset();
  if (selector) selector->reset();
  for (int i = 0; i < values.Count(); ++i) values[i]->reset();
  for (int i = 0; i < bodies.Count(); ++i) bodies[i]->reset();
}

void tCaseSimple::newValue() {
  if (selector) selector->newValue();
  for (int i = 0; i < values.Count(); ++i) values[i]->newValue();
  for (int i = 0; i < bodies.Count(); ++i) bodies[i]->newValue();
}

void tCaseSimple::deleteValue() {
  if (selector) selector->deleteValue();
  for (int i = 0; i < values.Count(); ++i) values[i]->deleteValue();
  for (int i = 0; i < bodies.Count(); ++i) bodies[i]->deleteValue();
}
