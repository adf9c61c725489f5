// The common machinery of the inline built-ins: tree upkeep, argument
// checks, the stream record and the folding of constant calls at save.
#include "vm/nodes/parmiv.h"

#include <memory>

#include "lib_base/assertexp.h"
#include "lib_base/sortedfind.h"
#include "lib_base/vektr.h"
#include "vm/objects/classinst.h"
#include "vm/env/debugger.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ivstream.h"
#include "vm/nodes/runproto.h"
#include "vm/nodes/saveload.h"
#include "vm/print/srcfile.h"
#include "vm/env/workarea.h"

namespace {

constexpr char kFile[] = "parmiv.cpp";

}  // namespace

tOneParmInstr::~tOneParmInstr() {
  if (!ownsParms) return;
  for (int i = 2; i >= 0; --i) delete parms[i];
}

bool tOneParmInstr::canOptimize() {
  for (int i = 0; i < slotCount(); ++i)
    if (!IsConstNode(parms[i])) return false;
  return true;
}

tInstrVar* tOneParmInstr::getConstParam() { return IsConstNode(parms[0]) ? parms[0] : nullptr; }

void tOneParmInstr::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  if (parms[0]) parms[0]->ForceSourceLine(l);
}

void tOneParmInstr::reset() {
  tInstrVar::reset();
  for (int i = 0; i < slotCount(); ++i)
    if (parms[i]) parms[i]->reset();
}

void tOneParmInstr::newValue() {
  tInstrVar::newValue();
  for (int i = 0; i < slotCount(); ++i)
    if (parms[i]) parms[i]->newValue();
}

void tOneParmInstr::deleteValue() {
  tInstrVar::deleteValue();
  for (int i = 0; i < slotCount(); ++i)
    if (parms[i]) parms[i]->deleteValue();
}

void tOneParmInstr::link(tProgramAbs* program, tInterFunctionAbs* function) {
  for (int i = 0; i < slotCount(); ++i)
    if (parms[i]) parms[i]->link(program, function);
}

tInstrVar* tOneParmInstr::walkNode(eWalkOp op, void* data) {
  const int walk = static_cast<int>(op);
  if ((walk == 2 || walk == 5 || walk == 6 || walk == 7) && parms[0]) parms[0] = parms[0]->walkNode(op, data);
  return this;
}

void tOneParmInstr::checkParm(tLocalEnv* frame, tDebugger* debugger, tInstrVar* argument, int index,
                              const char* expected) {
  tString message;
  if (argument) {
    argument->run(frame, debugger);
    const char actual = argument->currentLetter();
    if (expected[0] == '*' || expected[0] == actual) return;
    message.sprintf("%s%d%s%c->%c%s%s", vekTr("argument #").Str(), index, vekTr(" error, expected ").Str(), expected[0],
                    actual, vekTr(",  function ").Str(), name());
  } else {
    if (expected[1] != 'R') return;
    message.sprintf("%s%d%s%s", vekTr("argument #").Str(), index, vekTr(" expected, function ").Str(), name());
  }
  RaiseRecoverable(frame, 2, 1, message.Str(), line);
  // The handled error still ends the call: there is no value to compute with.
  DoAssert(kFile, __LINE__, message.Str(), 1);
}

void tOneParmInstr::checkAll(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  const char* signature = parmType();
  for (int i = 0; i < slotCount(); ++i) {
    const char* pair = signature[0] && signature[1] ? signature : "*O";
    checkParm(frame, debugger, parms[i], i, pair);
    if (signature[0] && signature[1]) signature += 2;
  }
}

void tOneParmInstr::save(tInstrVarStream* stream) {
  if (canOptimizeCompile()) {
    // Evaluated in a scratch frame, whose errors end the save with the
    // constants error instead of reaching the program's error handling.
    auto scratch = std::make_unique<tLocalEnv>();
    run(scratch.get(), nullptr);
    std::unique_ptr<tConst> folded(new tConst(static_cast<unsigned>(line)));
    folded->forcedLine = forcedLine;
    folded->assign(*this);
    folded->save(stream);
    return;
  }
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  for (int i = 0; i < slotCount(); ++i) saveload::SaveOptional(parms[i], stream);
}

void tOneParmInstr::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  for (int i = 0; i < slotCount(); ++i) parms[i] = saveload::LoadOptional(stream);
}

// ---- dbselectarea ----------------------------------------------------------------------

int tDbSelectArea::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  checkParm(frame, debugger, parms[0], 0, parmType());
  tDBEnv* db = frame ? frame->dbEnv : nullptr;
  if (!db) return 0;
  switch (parms[0]->currentLetter()) {
    case 'C':
      db->DBSelectArea(parms[0]->get_tString().Str(), this);
      break;
    case 'N':
      db->DBSelectArea(static_cast<int>(parms[0]->get_vekdouble()), this);
      break;
    case 'U':
      db->DBSelectArea(static_cast<const char*>(nullptr), this);
      break;
    default:
      break;
  }
  return 0;
}

bool tDbSelectArea::transNorel(tLocalEnv* frame, tSrcFile& target) {
  *target.line(line > 0 ? line : target.lastLine()) += "dbselectarea(";
  if (!parms[0] || !parms[0]->transNorel(frame, target)) return false;
  *target.line(line > 0 ? line : target.lastLine()) += ")";
  return true;
}

// ---- The prototype list ----------------------------------------------------------------

tFunctionListOneParm::~tFunctionListOneParm() {
  if (releaseOnly) tArray<tOneParmInstr>::Destroy();
}

bool tFunctionListOneParm::Find(const char* name, int& index, int length) const {
  if (length == -1) length = nameLength;
  return SortedFind(Count(), [&](int i) { return CompareMethodNames(Get(i)->name(), name, length); }, index);
}

void tIntFunctionListOneParm::Add(tOneParmInstr* prototype) {
  int at = 0;
  Find(prototype->name(), at);
  if (at >= Count())
    tAutoArray<tOneParmInstr>::Add(prototype);
  else
    Insert(prototype, at);
}
