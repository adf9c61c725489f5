// Running the assignment family.
#include "vm/nodes/assign.h"

#include <cstdio>

#include "lib_base/dblround.h"
#include "lib_base/vektr.h"
#include "vm/env/env.h"
#include "vm/nodes/array.h"
#include "vm/values/codeblock.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/vars.h"
#include "vm/env/replay.h"

namespace {
bool IsNumber(char letter) { return letter == 'N'; }
}  // namespace

void tAssignBase::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (hasValue && value) {
    if (value->line == 0) value->line = line;
    value->link(program, function);
  }
  if (target) target->link(program, function);
}

void tAssignBase::ForceSourceLine(unsigned l) {
  line = static_cast<int>(l);
  if (target) target->ForceSourceLine(l);
  if (hasValue && value) value->ForceSourceLine(l);
}

void tAssignBase::reset() {
  if (hasValue && value) value->reset();
  if (target) target->reset();
  tInstrVar::reset();
}

void tAssignBase::newValue() {
  if (hasValue && value) value->newValue();
  if (target) target->newValue();
}

void tAssignBase::deleteValue() {
  if (hasValue && value) value->deleteValue();
  if (target) target->deleteValue();
}

tInstrVar* tAssignBase::cloneInto(tAssignBase* copy, unsigned char owns) {
  copy->line = line;
  copy->target = target ? target->clone() : nullptr;
  copy->hasValue = owns && value ? 1 : 0;
  copy->value = copy->hasValue ? value->clone() : nullptr;
  return copy;
}

tInstrVar* tAssignBase::clone() { return cloneInto(new tAssignBase(), 0); }
tInstrVar* tAssign::clone() { return cloneInto(new tAssign(), hasValue); }
tInstrVar* tAssignSum::clone() { return cloneInto(new tAssignSum(), hasValue); }
tInstrVar* tAssignSub::clone() { return cloneInto(new tAssignSub(), hasValue); }
tInstrVar* tAssignMul::clone() { return cloneInto(new tAssignMul(), hasValue); }
tInstrVar* tAssignDiv::clone() { return cloneInto(new tAssignDiv(), hasValue); }

namespace {
// The text a name node stands for: a constant as it is, a variable
// reference (run first) or any other node by its current text.
tString NameText(tInstrVar* node, tLocalEnv* frame, tDebugger* debugger) {
  if (!node) return tString();
  const int type = node->eType();
  if (type == 31 || type == 96) node->run(frame, debugger);
  return node->currentLetter() == 'C' ? node->get_tString() : tString();
}

// The name of an array's base: a constant's text, a variable's name, or an
// object member's text.
tString BaseName(tInstrVar* base) {
  if (!base) return tString();
  switch (base->eType()) {
    case 31:
    case 96:
      return tString(base->name());
    case 77: {
      tInstrVar* member = static_cast<tFindObject*>(base)->memberNode;
      return member && member->currentLetter() == 'C' ? member->get_tString() : tString();
    }
    default:
      return base->currentLetter() == 'C' ? base->get_tString() : tString();
  }
}

void AddSubscript(tString& name, long long index) {
  char text[32];
  snprintf(text, sizeof text, "_%lld", index);
  name += text;
}

long long SubscriptOf(tInstrVar* node) { return node ? static_cast<long long>(node->get_vekdouble()) : 0; }
}  // namespace

tString tAssign::FilterName(tLocalEnv* frame, tDebugger* debugger) {
  if (!target) return tString();
  switch (target->eType()) {
    case 31:
    case 96:
      return tString(target->name());
    case 32: {
      tString name("M_");
      if (tInstrVar* inner = static_cast<tMemVar*>(target)->inner) name += inner->name();
      return name;
    }
    case 54:
      return NameText(static_cast<tMacroExpr*>(target)->expr, frame, debugger);
    case 60: {
      auto* element = static_cast<tArrayElement*>(target);
      tString name = BaseName(element->arrayNode);
      if (auto* subscripts = dynamic_cast<tStatList*>(element->indexList))
        for (int i = 0; i < subscripts->Count(); ++i) AddSubscript(name, SubscriptOf((*subscripts)[i]));
      else if (element->indexList)
        AddSubscript(name, SubscriptOf(element->indexList));
      return name;
    }
    case 97: {
      auto* element = static_cast<tUniConstArrayElement*>(target);
      tString name = BaseName(element->arrayNode);
      AddSubscript(name, element->index);
      return name;
    }
    case 98: {
      auto* element = static_cast<tUniArrayElement*>(target);
      tString name = BaseName(element->arrayNode);
      AddSubscript(name, SubscriptOf(element->subscript));
      return name;
    }
    default:
      return tString();
  }
}

int tAssign::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  // A STATIC initialiser makes its variable before anything else runs.
  if (target && target->eType() == 31 && frame && frame->declScope == 3) target->run(frame, debugger);
  StatementHook(debugger, frame, this);
  // A new object stored by this assignment is shown to the access filter.
  tCreateDynObj* created = value && value->eType() == 76 ? static_cast<tCreateDynObj*>(value) : nullptr;
  tInstrVarCodeBlock* filter = nullptr;
  if (created) {
    tInstrVarCodeBlock* holder = frame && frame->app ? &frame->app->getAccFilterCodeBlock() : nullptr;
    tCodeBlock* block = holder && holder->currentLetter() == 'B' ? static_cast<tCodeBlock*>(*holder) : nullptr;
    filter = block && block->compiled ? holder : nullptr;
    created->accFilterMark = filter ? 1 : 2;
  }
  setNil();
  const int code = hasValue && value ? value->run(frame, debugger) : static_cast<int>(rcNone);
  if (!target) return code;
  // The target is written, not read: a missing variable is created.
  target->linkedRun = 1;
  target->run(frame, debugger);
  assignRef(*target);
  if (value) assign(*value);
  ReplayVariable(frame, target, value);
  if (filter) {
    created->accFilterMark = 0;
    tInstrVar name;
    name = FilterName(frame, debugger);
    if (name.get_tString().Len() > 0 && target->currentLetter() == 'O') filter->Eval(nullptr, &name, target);
  }
  return code;
}

template <class Compute>
int tAssignBase::runCompound(tLocalEnv* frame, tDebugger* debugger, const char* mismatch, Compute&& compute) {
  StatementHook(debugger, frame, this);
  setNil();
  if (hasValue && value) value->run(frame, debugger);
  if (!target) return rcNone;
  target->run(frame, debugger);
  assignRef(*target);
  static tInstrVar nil;
  tInstrVar& right = value ? *value : nil;
  if (!compute(*this, currentLetter(), right, right.currentLetter())) {
    tInstrVar* answer = RaiseRecoverable(frame, 2, 33, vekTr(mismatch).Str(), line, nullptr);
    // The target keeps its value; the error's answer becomes the node's.
    takeOwnContent();
    if (answer) assign(*answer);
    return InsideTry(frame) ? rcTryError : rcNone;
  }
  ReplayVariable(frame, target, target);
  return rcNone;
}

namespace {
double Day(tInstrVar& v) { return static_cast<double>(static_cast<long double>(v)); }
void StoreDate(tInstrVar& target, double day) { target = static_cast<long double>(day); }
}  // namespace

int tAssignSum::run(tLocalEnv* frame, tDebugger* debugger) {
  return runCompound(frame, debugger, "type mismatch on += ", [](tInstrVar& t, char T, tInstrVar& v, char V) {
    if (T == 'C' && V == 'C') {
      const tString add = v.get_tString();
      if (add.Len() > 0) {
        tString text = t.get_tString();
        text += add;
        t = text;
      }
      return true;
    }
    if (T == 'N' && (V == 'N' || V == 'F')) {
      const double right = V == 'N' ? v.get_vekdouble() : static_cast<double>(v);
      t = xbround(t.get_vekdouble() + right);
      return true;
    }
    if (T == 'D' && (V == 'N' || V == 'D')) {
      StoreDate(t, Day(t) + (V == 'N' ? v.get_vekdouble() : Day(v)));
      return true;
    }
    return false;
  });
}

int tAssignSub::run(tLocalEnv* frame, tDebugger* debugger) {
  const bool yelk = frame && frame->extendedDialect;
  return runCompound(frame, debugger, "type mismatch on -= ", [yelk](tInstrVar& t, char T, tInstrVar& v, char V) {
    if (T == 'C' && V == 'C' && yelk) {
      const tString text = t.get_tString();
      int kept = text.Len();
      while (kept > 0 && text.Str()[kept - 1] == ' ') --kept;
      tString result = tString(text).Copy(0, kept);
      result += v.get_tString();
      for (int i = kept; i < text.Len(); ++i) result += " ";
      t = result;
      return true;
    }
    if (IsNumber(T) && V == 'N') {
      t = xbround(t.get_vekdouble() - v.get_vekdouble());
      return true;
    }
    if (T == 'D' && (V == 'N' || V == 'D')) {
      StoreDate(t, Day(t) - (V == 'N' ? v.get_vekdouble() : Day(v)));
      return true;
    }
    return false;
  });
}

int tAssignMul::run(tLocalEnv* frame, tDebugger* debugger) {
  return runCompound(frame, debugger, "type mismatch on *= ", [](tInstrVar& t, char T, tInstrVar& v, char V) {
    if (T != 'N' || V != 'N') return false;
    t = xbround(t.get_vekdouble() * v.get_vekdouble());
    return true;
  });
}

int tAssignDiv::run(tLocalEnv* frame, tDebugger* debugger) {
  return runCompound(frame, debugger, "type mismatch on /= ", [](tInstrVar& t, char T, tInstrVar& v, char V) {
    if (T != 'N' || V != 'N') return false;
    const double divisor = xbround(v.get_vekdouble());
    t = divisor == 0 ? 0.0 : xbround(t.get_vekdouble() / divisor);
    return true;
  });
}

// ---- Chained assignment -----------------------------------------------------------

int tAssignList::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  if (!value) return rcNone;
  value->run(frame, debugger);
  tInstrVar* source = value;
  for (int i = Count() - 1; i >= 0; --i) {
    auto* item = static_cast<tAssignBase*>(stats[i]);
    item->hasValue = 0;
    item->value = source;
    item->run(frame, debugger);
    item->value = nullptr;
    assignRef(*item);
    source = this;
  }
  return rcNone;
}

void tAssignList::link(tProgramAbs* program, tInterFunctionAbs* function) {
  tStatList::link(program, function);
  if (value) {
    value->link(program, function);
    if (line == 0) line = value->line;
  }
}

void tAssignList::ForceSourceLine(unsigned l) {
  tStatList::ForceSourceLine(l);
  if (value) value->ForceSourceLine(l);
}

void tAssignList::reset() {
  tStatList::reset();
  if (value) value->reset();
}

void tAssignList::newValue() {
  tStatList::newValue();
  if (value) value->newValue();
}

void tAssignList::deleteValue() {
  tStatList::deleteValue();
  if (value) value->deleteValue();
}

tInstrVar* tAssignList::clone() {
  auto* copy = new tAssignList(static_cast<unsigned>(line > 0 ? line : 0));
  for (int i = 0; i < Count(); ++i) copy->Add(stats[i]->clone());
  copy->value = value ? value->clone() : nullptr;
  return copy;
}

tInstrVar* tParmList::clone() {
  auto* copy = new tParmList(static_cast<unsigned>(line > 0 ? line : 0));
  copy->stats.SetCapacity(Count());
  for (int i = 0; i < Count(); ++i) copy->Add(stats[i]->clone());
  return copy;
}
