// Statement records: statement lists and the nodes built on them, loops,
// conditionals, CASE, the jumps, BEGIN SEQUENCE, TRY and the assignments.
//
//   statement list   header, u16 count, the nodes, flag + linker record
//                    (also the declaration and parameter lists)
//   WHILE            statement list record, node: the condition
//   FOR              header, 4 flags (assignment, limit, step, body), the
//                    present nodes in that order
//   IF family        header, 3 flags (condition, then, else), the present nodes
//   simple CASE      header, node: selector, i32 values, i32 bodies, the
//                    values, the bodies
//   RETURN family    header, optional node: the value
//   RECOVER          header, flag + text: the variable name, node: statements
//   CATCH            header, optional node: the variable, node: the body
//   TRY              statement list record, optional catch, optional final part
//   BEGIN SEQUENCE   statement list record, optional RECOVER
//   assignment       header, node: target, flag: has value, node: the value
//                    when the flag is "T"
//   list assignment  statement list record of the targets, node: the value
//   NO-ERROR         header, optional node: the statement
#include <algorithm>

#include "lib_base/vektr.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/env/env.h"
#include "vm/nodes/saveload.h"
#include "vm/nodes/stacklinker.h"
#include "vm/values/vmdiag.h"

namespace saveload {

void SaveNode(tInstrVar* node, tInstrVarStream* stream) {
  if (!node) vmAssert(kFile, __LINE__, "Cannot store a node record: a required node is missing");
  node->save(stream);
}

void SaveOptional(tInstrVar* node, tInstrVarStream* stream) {
  stream->WriteVEKBoolean(node ? 1 : 0);
  if (node) node->save(stream);
}

tInstrVar* LoadOptional(tInstrVarStream* stream) { return stream->ReadVEKBoolean() ? stream->ReadInstrVar() : nullptr; }

void SaveFlagged(std::initializer_list<tInstrVar*> parts, tInstrVarStream* stream) {
  for (tInstrVar* part : parts) stream->WriteVEKBoolean(part ? 1 : 0);
  for (tInstrVar* part : parts)
    if (part) part->save(stream);
}

void LoadFlagged(std::initializer_list<tInstrVar**> parts, tInstrVarStream* stream) {
  bool present[8] = {};
  size_t i = 0;
  for (auto it = parts.begin(); it != parts.end() && i < 8; ++it) present[i++] = stream->ReadVEKBoolean();
  i = 0;
  for (tInstrVar** part : parts)
    if (i < 8 && present[i++]) *part = stream->ReadInstrVar();
}

void CheckCount(long long count, long long max, const char* what) {
  if (count <= max) return;
  tString message;
  message.sprintf("%s %lld %s%s %lld%s", vekTr("Cannot store").Str(), count, vekTr(what).Str(),
                  vekTr(": at most").Str(), max, vekTr(" fit in a compiled object").Str());
  DoAssert(kFile, __LINE__, message.Str(), 0);
}

void CheckReadCount(tInstrVarStream* stream, long long count, unsigned itemBytes, const char* message) {
  if (count < 0 || static_cast<unsigned long long>(count) * itemBytes > stream->Remaining()) stream->Refuse(message);
}

}  // namespace saveload

using saveload::LoadOptional;
using saveload::SaveNode;
using saveload::SaveOptional;

// ---- Statement lists ------------------------------------------------------------

void tStatList::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  saveload::CheckCount(stats.Count(), 65535, "statements in one list");
  tInstrVar::save(stream);
  stream->WriteVEKUint16(static_cast<unsigned short>(stats.Count()), -1);
  for (int i = 0; i < stats.Count(); ++i) SaveNode(stats[i], stream);
  stream->WriteVEKBoolean(linker ? 1 : 0);
  if (linker) linker->save(stream);
}

void tStatList::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  const unsigned n = stream->ReadVEKUint16(-1, true);
  // Every node takes at least one byte: no room is made for more than the
  // data can hold.
  if (n) stats.SetCapacity(std::max(stats.Count(), static_cast<int>(std::min(n, stream->Remaining()))));
  for (unsigned i = 0; i < n; ++i) Add(stream->ReadInstrVar());
  if (stream->ReadVEKBoolean()) {
    delete linker;
    linker = nullptr;
    linker = new tStackLinker(stream);
  }
}

// ---- Loops and conditionals -----------------------------------------------------

tWhileStmt::~tWhileStmt() { delete condition; }

void tWhileStmt::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tStatList::save(stream);
  SaveNode(condition, stream);
}

void tWhileStmt::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tStatList::load(stream);
  condition = stream->ReadInstrVar();
  if (line == 0) line = condition->line;
}

tForStmt::~tForStmt() {
  delete init;
  delete limit;
  delete step;
  delete body;
}

void tForStmt::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  saveload::SaveFlagged({init, limit, step, body}, stream);
}

void tForStmt::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  saveload::LoadFlagged({&init, &limit, &step, &body}, stream);
}

tBaseIf::~tBaseIf() {
  delete condition;
  delete thenPart;
  delete elsePart;
}

void tBaseIf::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  saveload::SaveFlagged({condition, thenPart, elsePart}, stream);
}

void tBaseIf::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  saveload::LoadFlagged({&condition, &thenPart, &elsePart}, stream);
}

tCaseSimple::~tCaseSimple() { delete selector; }

void tCaseSimple::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(selector, stream);
  stream->WriteVEKInt(values.Count(), -1);
  stream->WriteVEKInt(bodies.Count(), -1);
  for (int i = 0; i < values.Count(); ++i) SaveNode(values[i], stream);
  for (int i = 0; i < bodies.Count(); ++i) SaveNode(bodies[i], stream);
}

void tCaseSimple::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  selector = stream->ReadInstrVar();
  const int valueCount = stream->ReadVEKInt(-1, true);
  const int bodyCount = stream->ReadVEKInt(-1, true);
  for (int i = 0; i < valueCount; ++i) values.Add(stream->ReadInstrVar());
  for (int i = 0; i < bodyCount; ++i) bodies.Add(stream->ReadInstrVar());
}

// ---- Jumps -----------------------------------------------------------------------

tReturn::~tReturn() { delete value; }

void tReturn::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveOptional(value, stream);
}

void tReturn::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  value = LoadOptional(stream);
  // A bare value node stands for no value.
  if (value && value->eType() == 0) {
    delete value;
    value = nullptr;
  }
}

// ---- Sequences -------------------------------------------------------------------

tRecover::~tRecover() { delete statements; }

void tRecover::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  stream->WriteVEKBoolean(varName ? 1 : 0);
  if (varName) stream->WriteVEKString(tString(varName));
  SaveNode(statements, stream);
}

void tRecover::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  if (stream->ReadVEKBoolean()) varName = stream->ReadVEKSymTab(nullptr, 0);
  statements = stream->ReadInstrVar();
}

tBeginSequence::~tBeginSequence() { delete recover; }

void tBeginSequence::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tStatList::save(stream);
  SaveOptional(recover, stream);
}

void tBeginSequence::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tStatList::load(stream);
  if (stream->ReadVEKBoolean()) recover = stream->ReadNodeAs<tRecover>();
}

tCatch::~tCatch() {
  delete variable;
  delete body;
}

void tCatch::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveOptional(variable, stream);
  SaveNode(body, stream);
}

void tCatch::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  variable = LoadOptional(stream);
  if (variable) {
    // The variable is kept by name: its value's text, upper-cased and interned.
    if (variable->currentLetter() != 'U') {
      const tString name = variable->get_tString();
      varName = GlobalSymTab().getSymTabRef(name.Str(), 1);
    }
    delete variable;
    variable = nullptr;
  }
  body = stream->ReadInstrVar();
}

tTryCatch::~tTryCatch() {
  delete catchPart;
  delete finalPart;
}

void tTryCatch::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tStatList::save(stream);
  SaveOptional(catchPart, stream);
  SaveOptional(finalPart, stream);
}

void tTryCatch::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tStatList::load(stream);
  if (stream->ReadVEKBoolean()) catchPart = stream->ReadNodeAs<tCatch>();
  finalPart = LoadOptional(stream);
}

// ---- Assignments -----------------------------------------------------------------

tAssignBase::~tAssignBase() {
  delete target;
  if (hasValue) delete value;
}

void tAssignBase::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(target, stream);
  stream->WriteVEKBoolean(hasValue ? 1 : 0);
  if (hasValue) SaveNode(value, stream);
}

void tAssignBase::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  target = stream->ReadInstrVar();
  hasValue = stream->ReadVEKBoolean();
  if (hasValue) value = stream->ReadInstrVar();
}

tAssignList::~tAssignList() { delete value; }

void tAssignList::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tStatList::save(stream);
  SaveNode(value, stream);
}

void tAssignList::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tStatList::load(stream);
  value = stream->ReadInstrVar();
}
