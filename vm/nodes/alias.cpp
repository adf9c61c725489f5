// The alias nodes: binding ALIAS->FIELD through the application's alias
// index, the computed forms, their printers and translations.
#include "vm/nodes/alias.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <strings.h>

#include "lib_base/sortedfind.h"
#include "lib_base/vektr.h"
#include "vm/env/localenv.h"
#include "vm/nodes/macroiv.h"
#include "vm/values/namedvar.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/runproto.h"
#include "vm/print/srcfile.h"
#include "vm/print/translate.h"
#include "vm/values/variablelist.h"
#include "vm/env/workarea.h"

namespace {

tString& At(tSrcFile& out, int line) { return *out.line(line > 0 ? line : out.lastLine()); }

tDBEnv* DbOf(tLocalEnv* frame) { return frame ? frame->dbEnv : nullptr; }

tWorkArea* AreaOf(tLocalEnv* frame, const char* alias) {
  tDBEnv* db = DbOf(frame);
  return db && alias ? db->GetWorkArea(alias) : nullptr;
}

tNamedVar* FieldOf(tWorkArea* area, const char* field) {
  return area && field ? area->vars(tVariableList::hashfunc(field), field, 1, nullptr) : nullptr;
}

// A recoverable error (severity 2) whose answer becomes the node's value.
void Raise(tInstrVar& node, tLocalEnv* frame, int code, const tString& text, const char* subsystem = nullptr,
           const char* operation = nullptr) {
  tInstrVar* answer;
  if (frame)
    answer = frame->RecoverableException(2, code, text.Str(), node.line, subsystem, operation);
  else
    answer = RaiseRecoverable(frame, 2, code, text.Str(), node.line);
  if (answer && answer != &node) node.assign(*answer);
}

tString Text(const char* translated, const char* rest1 = "", const char* rest2 = "", const char* rest3 = "") {
  tString text = vekTr(translated);
  text += rest1;
  text += rest2;
  text += rest3;
  return text;
}

tString Upper(const tString& text) {
  tString upper(text);
  upper.Upper();
  return upper;
}

// Translates into a text of its own; false when the node cannot.
bool TranslateTo(tInstrVar* node, tLocalEnv* frame, int language, const char* prefix, tString& text) {
  text = tString();
  return node && node->translate(frame, static_cast<eLanguage>(language), prefix, text);
}

bool OneOf(int language, std::initializer_list<int> targets) {
  for (int t : targets)
    if (t == language) return true;
  return false;
}

tString CurrentAlias(tLocalEnv* frame) {
  tDBEnv* db = DbOf(frame);
  return db ? db->Alias(-1) : tString();
}

}  // namespace

// ---- The alias index ----------------------------------------------------------------

tConstSelectAliasIndex::~tConstSelectAliasIndex() {
  for (int i = 0; i < Count(); ++i) {
    tConstSelectAliasEntry* e = Items()[i];
    for (int k = 0; k < e->nodes.Count(); ++k) e->nodes.Items()[k]->entry = nullptr;
  }
}

bool tConstSelectAliasIndex::Position(const char* key, int& at) const {
  return SortedFind(Count(), [&](int i) { return strcmp(Items()[i]->key, key); }, at);
}

tConstSelectAliasEntry* tConstSelectAliasIndex::Find(const char* key) const {
  int at = 0;
  return key && Position(key, at) ? Items()[at] : nullptr;
}

tConstSelectAliasEntry* tConstSelectAliasIndex::Add(const char* key, tConstSelectAlias* node) {
  if (!node || !key) return nullptr;
  int at = 0;
  if (Position(key, at)) {
    tConstSelectAliasEntry* e = Items()[at];
    if (vmlist::IndexOf(e->nodes, node) < 0) e->nodes.Add(node);
    return e;
  }
  auto* e = new tConstSelectAliasEntry{key, {}};
  e->nodes.SetCapacity(2);
  e->nodes.Add(node);
  if (at >= Count())
    tAutoArray<tConstSelectAliasEntry>::Add(e);
  else
    Insert(e, at);
  return e;
}

tConstSelectAliasIndex* tPublicEnv::getSelectAliasIdx() {
  if (!selectAliasIdx) selectAliasIdx = new tConstSelectAliasIndex;
  return selectAliasIdx;
}

// ---- ALIAS->FIELD ---------------------------------------------------------------------

tConstSelectAlias::~tConstSelectAlias() {
  if (bound) vmlist::RemoveFromBack(bound->boundNodes, static_cast<tInstrVar*>(this));
  bound = nullptr;
  unlist();
}

void tConstSelectAlias::unlist() {
  if (entry) vmlist::RemoveFromBack(entry->nodes, this);
  entry = nullptr;
}

void tConstSelectAlias::nvUnlink(tNamedVar* variable) {
  if (bound) vmlist::RemoveFromBack(bound->boundNodes, static_cast<tInstrVar*>(this));
  else if (variable) vmlist::RemoveFromBack(variable->boundNodes, static_cast<tInstrVar*>(this));
  bound = nullptr;
  unlist();
  setNil();
  emitValueChanged();
}

void tConstSelectAlias::link(tProgramAbs* program, tInterFunctionAbs*) {
  if (program && program->eType() == 1 && program->env) entry = program->env->getSelectAliasIdx()->Add(Key(), this);
}

void tConstSelectAlias::bind(tPublicEnv* app, tNamedVar* variable) {
  auto attach = [variable](tConstSelectAlias* node) {
    node->assignRef(*variable);
    variable->boundNodes.Add(node);
    node->bound = variable;
  };
  attach(this);
  if (!app) return;
  if (!entry) entry = app->getSelectAliasIdx()->Add(Key(), this);
  for (int i = 0; i < entry->nodes.Count(); ++i) {
    tConstSelectAlias* other = entry->nodes.Items()[i];
    if (!other->bound) attach(other);
  }
}

int tConstSelectAlias::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  if (bound) return rcNone;
  tPublicEnv* app = frame ? frame->app : nullptr;
  if (tWorkArea* area = AreaOf(frame, Alias())) {
    if (tNamedVar* variable = FieldOf(area, Field()))
      bind(app, variable);
    else
      Raise(*this, frame, 14, Text("invalid field name in Alias ", Alias(), "->", Field()));
    return rcNone;
  }
  const tString operation = tString("->") + Alias();
  Raise(*this, frame, 15, Text("Alias does not exist ", Alias()), "", operation.Str());
  // The error handling may have opened the table.
  if (tNamedVar* variable = FieldOf(AreaOf(frame, Alias()), Field()))
    bind(app, variable);
  else
    Raise(*this, frame, 14, Text("Field or Alias does not exist ", Alias()), "", Alias());
  return rcNone;
}

tString tConstSelectAlias::vName(tLocalEnv*) { return tString("(") + Alias() + ")->" + Field(); }

bool tConstSelectAlias::transNorel(tLocalEnv*, tSrcFile& target) {
  tString& text = At(target, line);
  text += Key();
  if (!*Field()) text += "TO_COMPILE";
  return true;
}

bool tConstSelectAlias::translate(tLocalEnv* frame, eLanguage language, const char*, tString& out) {
  const int target = static_cast<int>(language);
  const bool same = strcmp(Alias(), CurrentAlias(frame).Str()) == 0;
  if (target == 8) {
    if (!same) return false;
    out += Field();
    return true;
  }
  if (!OneOf(target, {3, 4, 5, 6, 7, 11, 12, 21})) return false;
  if (!same) {
    run(frame, nullptr);
    transConst(this, language, out);
    return true;
  }
  if (target != 12) {
    out += Field();
    return true;
  }
  run(frame, nullptr);
  rContent* held = bound ? bound->Content() : nullptr;
  auto* field = held && held->kind == ckField ? dynamic_cast<tFld*>(held->data.fld) : nullptr;
  if (!field) return false;
  char call[96];
  std::snprintf(call, sizeof call, "CTFldFunc(%d,%d,%d,%d,%d)", field->AType(), field->CType(), field->OffSet(-1),
                field->Size(), field->Decimals());
  out += call;
  return true;
}

// ---- (alias)->field -----------------------------------------------------------------

bool tSelectAlias::bindField(tWorkArea* area, const tString& field) {
  tNamedVar* variable = FieldOf(area, field.Str());
  if (!variable) return false;
  assignRef(*variable);
  return true;
}

int tSelectAlias::run(tLocalEnv* frame, tDebugger* debugger) {
  const unsigned char operandFlag = linkedRun;
  StatementHook(debugger, frame, this);
  setNil();
  if (left) left->run(frame, debugger);
  if (!right) return rcNone;
  if (!left) right->linkedRun = operandFlag;
  right->run(frame, debugger);
  if (left) {
    if (left->currentLetter() != 'C' || right->currentLetter() != 'C') {
      Raise(*this, frame, 33, Text("type mismatch on AliasSelect "));
      return rcNone;
    }
    const tString written = left->get_tString();
    const tString alias = Upper(written);
    const tString field = right->get_tString();
    if (tWorkArea* area = AreaOf(frame, alias.Str())) {
      if (!bindField(area, field))
        Raise(*this, frame, 14, Text("invalid field name in Alias ", written.Str(), "->", field.Str()));
      return rcNone;
    }
    const tString operation = tString("->") + written;
    Raise(*this, frame, 15, Text("Alias does not exist ", alias.Str()), "", operation.Str());
    if (!bindField(AreaOf(frame, alias.Str()), field))
      Raise(*this, frame, 14, Text("Field or Alias does not exist ", alias.Str()), "", alias.Str());
    return rcNone;
  }
  const int kind = right->eType();
  if (kind >= 52 && kind <= 58) {
    assignRef(*right);
  } else if (kind == 27) {
    const tString name = right->get_tString();
    tDBEnv* db = DbOf(frame);
    if (db && db->current) {
      if (!bindField(db->current, name))
        Raise(*this, frame, 14,
              Text("invalid field name in alias - ", db->current->Alias().Str(), "->", name.Str()));
    } else {
      Raise(*this, frame, 14, Text("Work area not in use - invalid field identifier ", name.Str()));
    }
  }
  return rcNone;
}

tString tSelectAlias::vName(tLocalEnv* frame) {
  tString name;
  if (left) name = tString("(") + left->vName(frame) + ")->";
  if (right) name += right->vName(frame);
  return name;
}

bool tSelectAlias::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (left) {
    const int kind = left->eType();
    const bool enclose = kind != 27 && kind != 31 && kind != 96;
    if (enclose) At(target, line) += "(";
    if (left->transNorel(frame, target)) {
      if (enclose) At(target, line) += ")";
      At(target, line) += "->";
    }
  }
  return right && right->transNorel(frame, target);
}

bool tSelectAlias::translate(tLocalEnv* frame, eLanguage language, const char* prefix, tString& out) {
  const int target = static_cast<int>(language);
  if (target != 8 && !OneOf(target, {3, 4, 5, 7, 11, 12, 21})) return false;
  run(frame, nullptr);
  const bool otherAlias = left && left->currentLetter() == 'C' &&
                          strcasecmp(left->get_tString().Str(), CurrentAlias(frame).Str()) != 0;
  if (otherAlias) {
    if (target == 8) return false;
    transConst(this, language, out);
    return true;
  }
  tString field;
  if (!TranslateTo(right, frame, target, prefix, field)) return false;
  if (target == 12) return false;
  out += field;
  return true;
}

// ---- (alias)->(expression) --------------------------------------------------------------

int tSelectAliasExpr::runIn(tLocalEnv* frame, tDebugger* debugger, tWorkArea* area, unsigned char operandFlag) {
  tDBEnv* db = DbOf(frame);
  const int before = db->CurrentArea();
  if (area->Area() != before) db->DBSelectArea(area->Area() + 1, this);
  auto restore = [&] {
    if (before >= 0)
      db->DBSelectArea(before + 1, this);
    else
      db->DBSelectArea(static_cast<const char*>(nullptr), this);
  };
  int code = rcNone;
  try {
    right->linkedRun = operandFlag;
    code = right->run(frame, debugger);
    setNil();
    if (operandFlag)
      assignRef(*right);
    else
      assign(*right);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return code;
}

int tSelectAliasExpr::run(tLocalEnv* frame, tDebugger* debugger) {
  const unsigned char operandFlag = linkedRun;
  StatementHook(debugger, frame, this);
  if (!left || !right) return rcNone;
  if (left->eType() == 54) static_cast<tMacroExpr*>(left)->nameOnly = 1;
  left->run(frame, debugger);
  if (left->currentLetter() != 'C') {
    Raise(*this, frame, 33, Text("type mismatch on AliasSelect (char expected on left side )"));
    return rcNone;
  }
  const tString written = left->get_tString();
  const tString alias = Upper(written);
  if (tWorkArea* area = AreaOf(frame, alias.Str())) return runIn(frame, debugger, area, operandFlag);
  const tString operation = tString("->") + written;
  Raise(*this, frame, 15, Text("Alias does not exist ", written.Str()), "", operation.Str());
  if (tWorkArea* area = AreaOf(frame, alias.Str())) return runIn(frame, debugger, area, operandFlag);
  Raise(*this, frame, 14, Text("Field or Alias does not exist ", written.Str()), "", written.Str());
  return rcNone;
}

bool tSelectAliasExpr::transNorel(tLocalEnv* frame, tSrcFile& target) {
  At(target, line) += "(";
  if (!left || !left->transNorel(frame, target)) return false;
  At(target, line) += ")->(";
  const bool flagged = frame && right && right->eType() == 2;
  if (flagged) frame->exprListFlag = 1;
  const bool printed = right && right->transNorel(frame, target);
  if (flagged) frame->exprListFlag = 0;
  if (!printed) return false;
  At(target, line) += ")";
  return true;
}

bool tSelectAliasExpr::translate(tLocalEnv* frame, eLanguage language, const char* prefix, tString& out) {
  const int target = static_cast<int>(language);
  tString alias, expression;
  if (OneOf(target, {3, 7, 12})) {
    if (!TranslateTo(left, frame, target, prefix, alias) || !TranslateTo(right, frame, target, prefix, expression))
      return false;
    out += alias;
    out += "->";
    out += expression;
    return true;
  }
  if (OneOf(target, {4, 5, 21})) {
    if (!TranslateTo(right, frame, target, prefix, expression)) return false;
    out += expression;
    return true;
  }
  return false;
}
