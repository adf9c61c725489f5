// Array elements printed as Norel source, C++ calculator text and query
// dialects, their display names, and the single-index forms written back as
// general elements.
#include <cstring>

#include "vm/nodes/array.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/env/localenv.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/print/translate.h"
#include "vm/nodes/vars.h"

namespace {

// The index's value as the execution replay writes values.
tString ReplayValue(tInstrVar* value, tLocalEnv* frame) {
  tString text;
  if (frame->app)
    frame->app->DEZMOReplay_getVarValue(value, frame, text, nullptr);
  else
    tPublicEnv::cValToChar(*value, text, nullptr);
  return text;
}

tString IndexText(tInstrVar* index, tLocalEnv* frame) {
  if (!index) return tString();
  return frame ? ReplayValue(index, frame) : index->vName(nullptr);
}

tString ArrayName(tInstrVar* arrayNode, tLocalEnv* frame) { return arrayNode ? arrayNode->vName(frame) : tString(); }

// The array operand pushed on the calculator (unless it is already there),
// then the element line; the element is the pending value.
void EmitElement(tSrcFile& target, int count) {
  if (strcmp(target.expr.Str(), "__rpnCalc.Use()") != 0) {
    tString* text = target.line(-1);
    *text += "__rpnCalc.Enter(";
    *text += target.expr;
    *text += ");";
  }
  target.expr = tString();
  tString element;
  element.sprintf(count == 1 ? "__rpnCalc.ArrayElement( 1 );" : "__rpnCalc.ArrayElement( %d );", count);
  *target.line(-1) += element;
  target.expr = "__rpnCalc.Use()";
}

// Indexes and array with the calculator flag set: each index is pushed.
bool CalculatorText(tLocalEnv* frame, tSrcFile& target, tInstrVar* indexes, tInstrVar* arrayNode, int count) {
  const unsigned char calculator = target.rpnCalc;
  target.rpnCalc = 1;
  target.expr = tString();
  bool printed = indexes && indexes->transCpp(frame, target);
  if (printed && indexes->eType() != 93 && strcmp(target.expr.Str(), "__rpnCalc.Use()") != 0) {
    // A lone index node leaves its value pending: push it like a list would.
    tString* text = target.line(-1);
    *text += "__rpnCalc.Enter(";
    *text += target.expr;
    *text += ");";
  }
  target.expr = tString();
  printed = printed && arrayNode && arrayNode->transCpp(frame, target);
  if (printed) EmitElement(target, count);
  target.rpnCalc = calculator;
  return true;
}

int LineOf(tInstrVar* node, tSrcFile& target) { return node->line > 0 ? node->line : target.lastLine(); }

// The element's current value as a literal, after running it.
bool LiteralOfValue(tInstrVar* element, tLocalEnv* frame, eLanguage language, tString& out) {
  return RunForValue(element, frame) && transConst(element, language, out) != 0;
}

// Writes the general form of a one-index element: the index node is
// borrowed and given back, so the caller keeps owning both nodes.
void SaveAsGeneral(tInstrVar* self, tInstrVar* arrayNode, tInstrVar* index, tInstrVarStream* stream) {
  tArrayElement general(static_cast<unsigned>(self->line > 0 ? self->line : 0));
  auto* list = new tParmList(static_cast<unsigned>(self->line > 0 ? self->line : 0));
  list->stats.Add(index);
  general.arrayNode = arrayNode;
  general.indexList = list;
  general.save(stream);
  list->stats.Remove(0);
  general.arrayNode = nullptr;
}

}  // namespace

// ---- tArrayElement ---------------------------------------------------------------------------

tString tArrayElement::vName(tLocalEnv* frame) {
  tString name = ArrayName(arrayNode, frame);
  if (!indexList) return name;
  auto add = [&](tInstrVar* index) {
    name += "[";
    name += IndexText(index, frame);
    name += "]";
  };
  if (indexList->eType() == 93) {
    auto* list = static_cast<tStatList*>(indexList);
    for (int i = 0; i < list->Count(); ++i) add((*list)[i]);
  } else {
    add(indexList);
  }
  return name;
}

bool tArrayElement::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!arrayNode || !arrayNode->transNorel(frame, target)) return false;
  *target.line(line > 0 ? line : target.lastLine()) += "[";
  if (!indexList) {
    *target.line(line > 0 ? line : target.lastLine()) += "]";
    return true;
  }
  if (indexList->eType() != 93) {
    const bool printed = indexList->transNorel(frame, target);
    *target.line(LineOf(indexList, target)) += "]";
    return printed;
  }
  auto* list = static_cast<tStatList*>(indexList);
  for (int i = 0; i < list->Count(); ++i) {
    tInstrVar* index = (*list)[i];
    if (index->line == 0) index->line = line;
    const bool printed = index->transNorel(frame, target);
    const bool last = i + 1 == list->Count();
    *target.line(LineOf(index, target)) += last || !printed ? "]" : "][";
    if (!printed) return false;
  }
  return true;
}

bool tArrayElement::transCpp(tLocalEnv* frame, tSrcFile& target) {
  const int count = indexList && indexList->eType() == 93 ? static_cast<tStatList*>(indexList)->Count() : 1;
  return CalculatorText(frame, target, indexList, arrayNode, count);
}

bool tArrayElement::translate(tLocalEnv* frame, eLanguage language, const char*, tString& out) {
  if (!RunForValue(this, frame)) return false;
  const int code = static_cast<int>(language);
  if (code < 16 || code > 20) return transConst(this, language, out) != 0;
  tPublicEnv* app = frame ? frame->app : nullptr;
  tStatList* bound = app ? app->get4GLValueList() : nullptr;
  if (!bound) return false;
  tInstrVar* first = indexList;
  if (indexList && indexList->eType() == 93) {
    auto* list = static_cast<tStatList*>(indexList);
    first = list->Count() > 0 ? (*list)[0] : nullptr;
  }
  boundIndex = first ? static_cast<int>(first->get_vekdouble()) : 0;
  // The list deletes its members: it gets a copy of the element's value.
  auto* copy = new tInstrVar();
  copy->assign(*this);
  bound->Add(copy);
  if (code == 16) {
    tString placeholder;
    placeholder.sprintf(":p%d", bound->Count());
    out += placeholder;
  } else {
    out += "?";
  }
  return true;
}

// ---- tUniArrayElement ------------------------------------------------------------------------

void tUniArrayElement::save(tInstrVarStream* stream) { SaveAsGeneral(this, arrayNode, subscript, stream); }

tString tUniArrayElement::vName(tLocalEnv* frame) {
  return ArrayName(arrayNode, frame) + "[" + IndexText(subscript, frame) + "]";
}

bool tUniArrayElement::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!arrayNode || !subscript || !arrayNode->transNorel(frame, target)) return false;
  if (subscript->line == 0) subscript->line = arrayNode->line;
  *target.line(LineOf(subscript, target)) += "[";
  const bool printed = subscript->transNorel(frame, target);
  *target.line(LineOf(subscript, target)) += "]";
  return printed;
}

bool tUniArrayElement::transCpp(tLocalEnv* frame, tSrcFile& target) {
  return CalculatorText(frame, target, subscript, arrayNode, 1);
}

bool tUniArrayElement::translate(tLocalEnv* frame, eLanguage language, const char*, tString& out) {
  return LiteralOfValue(this, frame, language, out);
}

// ---- tUniConstArrayElement -------------------------------------------------------------------

void tUniConstArrayElement::save(tInstrVarStream* stream) {
  tString digits;
  digits.sprintf("%d", index);
  tConst constant(static_cast<unsigned>(line > 0 ? line : 0), eConstNumber, digits.Str());
  tParmList list(static_cast<unsigned>(line > 0 ? line : 0));
  // The stack constant is borrowed by the list and taken back before either goes.
  list.stats.Add(&constant);
  tArrayElement general(static_cast<unsigned>(line > 0 ? line : 0));
  general.arrayNode = arrayNode;
  general.indexList = &list;
  general.save(stream);
  general.arrayNode = nullptr;
  general.indexList = nullptr;
  list.stats.Remove(0);
}

tString tUniConstArrayElement::vName(tLocalEnv* frame) {
  tString brackets;
  brackets.sprintf("[%d]", index);
  return ArrayName(arrayNode, frame) + brackets;
}

bool tUniConstArrayElement::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!arrayNode || !arrayNode->transNorel(frame, target)) return false;
  tString brackets;
  brackets.sprintf("[%d]", index);
  *target.line(line > 0 ? line : target.lastLine()) += brackets;
  return true;
}

bool tUniConstArrayElement::transCpp(tLocalEnv* frame, tSrcFile& target) {
  tString enter;
  enter.sprintf("__rpnCalc.Enter(%d);", index);
  *target.line(-1) += enter;
  const unsigned char calculator = target.rpnCalc;
  target.rpnCalc = 1;
  target.expr = tString();
  if (arrayNode && arrayNode->transCpp(frame, target)) EmitElement(target, 1);
  target.rpnCalc = calculator;
  return true;
}

bool tUniConstArrayElement::translate(tLocalEnv* frame, eLanguage language, const char*, tString& out) {
  return LiteralOfValue(this, frame, language, out);
}
