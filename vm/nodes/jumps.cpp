// RETURN, BREAK, THROW, labels and GOTO.
#include "vm/nodes/blocks.h"
#include "vm/nodes/throw.h"
#include "vm/env/env.h"
#include "vm/objects/errorobj.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/replay.h"
#include "vm/nodes/saveload.h"
#include "vm/nodes/stacklinker.h"

int tReturn::run(tLocalEnv* frame, tDebugger* debugger) { return runReturn(frame, debugger); }

int tReturn::runReturn(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  setNil();
  if (!value) return rcReturn;
  value->run(frame, debugger);
  ReplayReturn(frame, value);
  assignRef(*value);
  return rcReturn;
}

void tReturn::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (value) value->link(program, function);
}

void tReturn::ForceSourceLine(unsigned l) {
  if (nodeFlag & kBusyMark) return;
  nodeFlag |= kBusyMark;
  line = static_cast<int>(l);
  if (value) value->ForceSourceLine(l);
  nodeFlag &= ~kBusyMark;
}

void tReturn::reset() {
  tInstrVar::reset();
  if (value) value->reset();
}

void tReturn::newValue() {
  tInstrVar::newValue();
  if (value) value->newValue();
}

void tReturn::deleteValue() {
  tInstrVar::deleteValue();
  if (value) value->deleteValue();
}

int tBreak::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  runReturn(frame, debugger);
  throw tBreak(*this);
}

int tNorelThrow::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  runReturn(frame, debugger);
  tPublicEnv* app = frame ? frame->app : nullptr;
  const bool object = currentLetter() == 'O';
  const bool noError = app && object && app->GetNoError();
  // Without an error object of its own the THROW passes on the
  // application's current error.
  tError* current = app ? app->getErroClass() : nullptr;
  double code = current ? current->getErrorGenCode() : 0;
  tString description = current ? current->getErrorDescription() : tString();
  if (auto* error = object ? dynamic_cast<tError*>(get_tClassInstance()) : nullptr) {
    code = error->getErrorGenCode();
    description = error->getErrorDescription();
  }
  tInstrVar* answer =
      RaiseRecoverable(frame, 7, static_cast<double>(static_cast<long long>(code)), description.Str(), line, nullptr);
  if (noError && answer) assign(*answer);
  throw tNorelThrow(*this);
}

void tLabelNorelStmt::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  if (Type() != 'C') vmAssert("blocks.h", __LINE__, "Invalid label type!");
  stream->WriteVEKString(get_tString());
}

void tLabelNorelStmt::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  ValueType('C');
  *this = tString(stream->ReadVEKString());
}

int tLabelNorelStmt::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  return rcNone;
}

void tLabelNorelStmt::stackLink(tStackLinker* linker) {
  if (linker->current) linker->saveSymbolTree(get_tString());
}

bool tLabelNorelStmt::translate(tLocalEnv*, eLanguage, const char*, tString&) {
  vmAssert("blocks.h", __LINE__, "tLabelNorelStmt: translate not implemented.", 1);
}

int tGotoNorelStmt::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  return rcGoto;
}

bool tGotoNorelStmt::translate(tLocalEnv*, eLanguage, const char*, tString&) {
  vmAssert("blocks.h", __LINE__, "tGoto: translate not implemented.", 1);
}
