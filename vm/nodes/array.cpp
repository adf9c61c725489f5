// Running the array nodes: the literal, the general element access with its
// subscript loop, and the two single-subscript forms the reader makes.
#include "vm/nodes/array.h"

#include <cmath>
#include <climits>

#include "lib_base/vektr.h"
#include "vm/nodes/array4gl.h"
#include "vm/objects/classinst.h"
#include "vm/values/hashmap.h"
#include "vm/env/localenv.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/runproto.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

tRudexApp* (*glbRudexAppOf)(tPublicEnv* app) = nullptr;

tRudexApp* getRudexApp(tLocalEnv* frame) {
  return frame && frame->app && glbRudexAppOf ? glbRudexAppOf(frame->app) : nullptr;
}

namespace {

// A subscript truncated toward zero; values beyond 32 bits saturate.
int Truncated(tInstrVar& subscript) {
  const double x = subscript.get_vekdouble();
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  return static_cast<int>(x);
}

// The recoverable error of an access (severity 2). With `keepAnswer` the
// value the error handling answers becomes the node's. 4096 inside TRY.
int Refuse(tInstrVar& node, tLocalEnv* frame, const tString& text, int code, int line, bool keepAnswer = true) {
  tInstrVar* answer = RaiseRecoverable(frame, 2, code, text.Str(), line);
  if (keepAnswer && answer && answer != &node) node.assign(*answer);
  return InsideTry(frame) ? rcTryError : rcNone;
}

tString Format(const char* format, const char* text, long a = 0, const char* middle = nullptr, long b = 0) {
  tString out;
  if (middle)
    out.sprintf(format, vekTr(text).Str(), static_cast<int>(a), vekTr(middle).Str(), static_cast<int>(b));
  else
    out.sprintf(format, vekTr(text).Str(), static_cast<char>(a));
  return out;
}

tString SubscriptMismatch(char letter) {
  return Format("%s N->%c", "type mismatch in array subscriptor - expected", letter);
}

tString NotArray(char letter) { return Format("%s [%c]", "variable is not array - Type", letter); }

tString NotAName(char letter) {
  tString out;
  out.sprintf("property name is not a char - Type [%c]", letter);
  return out;
}

// The letter an access goes by: a JSON or object value whose object was
// never made (or is gone) indexes like NIL.
char IndexedLetter(tInstrVar* value) {
  const char letter = value->currentLetter();
  if (letter == 'J' && !value->get_tJsonObj()) return 'U';
  if (letter == 'O' && !value->get_tClassInstance()) return 'U';
  return letter;
}

// A number subscript on a JSON value whose own value is an array indexes
// that array.
tInstrVar* JsonArray(tInstrVar* current, tInstrVar& subscript) {
  if (IndexedLetter(current) != 'J' || subscript.currentLetter() != 'N') return current;
  tHashMap* json = current->get_tJsonObj();
  return json && json->currentLetter() == 'A' ? json : current;
}

// The list of an array or 4GL value handled as a 4GL list: told whether the
// access writes (a missing element is then made) and the content type of
// the value holding it.
tVarList* Prepared4GLList(tInstrVar& value, unsigned char target) {
  tVarList* list = value.currentLetter() == 'R' ? value.get_t4GLVarList() : value.get_tVarList();
  if (!list) return nullptr;
  list->createOnAccess = target;
  rContent* content = value.Content();
  list->accessFlag = content ? content->contType : 0;
  return list;
}

int LineOr(int own, tInstrVar* other) { return own != 0 || !other ? own : other->line; }

}  // namespace

// ---- The literal ---------------------------------------------------------------------

void tCreateArray::reset() {
  tInstrVar::reset();
  if (elements) elements->reset();
}

void tCreateArray::newValue() {
  tInstrVar::newValue();
  if (elements) elements->newValue();
}

void tCreateArray::deleteValue() {
  tInstrVar::deleteValue();
  if (elements) elements->deleteValue();
}

void tCreateArray::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (!elements) return;
  if (elements->line == 0) elements->line = line;
  elements->link(program, function);
}

int tCreateArray::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  // A fresh array every run: one a previous run made may be held elsewhere.
  setNil();
  ValueType('A');
  auto* list = dynamic_cast<tStatList*>(elements);
  if (!list) return rcNone;
  list->run(frame, debugger);
  tVarList* array = get_tVarList();
  for (int i = 0; i < list->Count(); ++i) array->newEle()->assign(*(*list)[i]);
  return rcNone;
}

bool tCreateArray::transNorel(tLocalEnv* frame, tSrcFile& target) {
  const int at = line > 0 ? line : target.lastLine();
  *target.line(at) += "{";
  bool result = true;
  if (elements) {
    // Elements are an expression list, separated by commas.
    const bool flagged = frame && elements->eType() == 2;
    if (flagged) frame->exprListFlag = 1;
    result = elements->transNorel(frame, target);
    if (flagged) frame->exprListFlag = 0;
  }
  *target.line(at) += "}";
  return result;
}

// ---- The general element access ------------------------------------------------------------

void tArrayElement::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  if (arrayNode) arrayNode->ForceSourceLine(l);
  if (indexList) indexList->ForceSourceLine(l);
}

void tArrayElement::reset() {
  if (arrayNode) arrayNode->reset();
  if (indexList) indexList->reset();
}

void tArrayElement::newValue() {
  if (linkedRun)
    setNil();
  else
    tInstrVar::newValue();
  if (arrayNode) arrayNode->newValue();
  if (indexList) indexList->newValue();
}

void tArrayElement::deleteValue() {
  if (linkedRun)
    setNil();
  else
    tInstrVar::deleteValue();
  if (arrayNode) arrayNode->deleteValue();
  if (indexList) indexList->deleteValue();
}

void tArrayElement::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (arrayNode) arrayNode->link(program, function);
  if (indexList) indexList->link(program, function);
}

tInstrVar* tArrayElement::clone() {
  auto* copy = new tArrayElement(static_cast<unsigned>(line));
  copy->arrayNode = arrayNode ? arrayNode->clone() : nullptr;
  copy->indexList = indexList ? indexList->clone() : nullptr;
  return copy;
}

int tArrayElement::run(tLocalEnv* frame, tDebugger* debugger) {
  // Clearing the value gives the node its own content, which forgets the
  // assignment-target flag: it is read first.
  const unsigned char target = linkedRun;
  setNil();
  StatementHook(debugger, frame, this);
  if (!arrayNode) return rcNone;
  arrayNode->linkedRun = target;
  arrayNode->run(frame, debugger);
  auto* subscripts = dynamic_cast<tStatList*>(indexList);
  if (indexList) {
    indexList->linkedRun = target;
    indexList->run(frame, debugger);
  }
  const int count = subscripts ? subscripts->Count() : 0;
  if (count == 0) {
    assignRef(*arrayNode);
    return rcNone;
  }
  const bool rudex = getRudexApp(frame) != nullptr;
  tInstrVar* current = arrayNode;
  // The member an object hands out is fetched into a value of its own.
  tInstrVar property;
  for (int k = 0; k < count; ++k) {
    tInstrVar& subscript = *(*subscripts)[k];
    const int at = LineOr(line, &subscript);
    current = JsonArray(current, subscript);
    const char letter = IndexedLetter(current);
    if (letter == 'A' || letter == 'R') {
      char given = subscript.currentLetter();
      int i = 0;
      if (rudex && given != 'N')
        given = 'N';
      else if (given != 'N')
        return Refuse(*this, frame, SubscriptMismatch(given), 33, at, !rudex);
      else
        i = Truncated(subscript);
      if (rudex || letter == 'R') {
        tVarList* list = Prepared4GLList(*current, target);
        const int length = list ? list->Count() : 0;
        if (i < 1 || i > length) {
          setNil();
          if (rudex) return Refuse(*this, frame, Format("%s [%d] %s [%d]", "array out of bounds", i, "of", length), 2, at, false);
          return Refuse(*this, frame, vekTr("array out of bounds "), 2, at);
        }
        current = (*list)[i - 1];
        continue;
      }
      tVarList* array = current->get_tVarList();
      if (array) array->accessFlag = target;
      const int length = array ? array->Count() : 0;
      if (i < 1 || i > length) {
        setNil();
        return Refuse(*this, frame, Format("%s ( %d %s %d ) ", "array out of bounds", i, "of", length), 2, at);
      }
      current = (*array)[i - 1];
    } else if (letter == 'J') {
      if (subscript.currentLetter() != 'C') return Refuse(*this, frame, NotAName(subscript.currentLetter()), 33, 0);
      tHashMap* json = current->get_tJsonObj();
      tInstrVar* member = nullptr;
      json->GetPropertyRef(subscript.get_tString(), frame, &member);
      current = member;
    } else if (letter == 'O') {
      if (subscript.currentLetter() != 'C') return Refuse(*this, frame, NotAName(subscript.currentLetter()), 33, 0);
      tString name = subscript.get_tString();
      name.Upper();
      tClassInstance* object = current->get_tClassInstance();
      if (k + 1 == count) {
        // The last step: the member goes straight into the node's value.
        object->GetProperty(name.Str(), frame, static_cast<tInstrVar*>(this), nullptr, 1);
        return rcNone;
      }
      property.setNil();
      object->GetProperty(name.Str(), frame, &property, nullptr, 1);
      current = &property;
    } else {
      setNil();
      return Refuse(*this, frame, NotArray(letter), 33, LineOr(line, current));
    }
  }
  assignRef(*current);
  return rcNone;
}

tInstrVar* tArrayElement::walkNode(eWalkOp op, void* data) {
  auto* compiler = static_cast<t4GLArrayWalker*>(data);
  switch (static_cast<int>(op)) {
    case 1: {
      if (arrayNode) arrayNode = arrayNode->walkNode(op, data);
      if (!compiler || !arrayNode) return this;
      const bool elementBase = arrayNode->eType() == 60;
      if (!compiler->isCharDeclaration(arrayNode, elementBase)) return this;
      // A subscripted CHAR is a substring: 4GLSUBSTR(base, subscripts...).
      auto* list = dynamic_cast<tStatList*>(indexList);
      if (!list) return this;
      list->stats.Insert(arrayNode, 0);
      arrayNode = nullptr;
      indexList = nullptr;
      tInstrVar* call = compiler->dirFunctionCall("4GLSUBSTR", list);
      if (call) call->line = list->line;
      delete this;
      return call;
    }
    case 2: {
      if (arrayNode) arrayNode = arrayNode->walkNode(op, data);
      if (!compiler || !arrayNode) return this;
      tInstrVar* replacement = compiler->CheckArray(indexList ? indexList->line : line, this);
      if (!replacement) return this;
      delete this;
      return replacement;
    }
    case 3: {
      if (arrayNode) arrayNode = arrayNode->walkNode(op, data);
      if (!compiler) return this;
      tInstrVar* field = compiler->newScreenField(line, arrayNode, indexList);
      arrayNode = nullptr;
      indexList = nullptr;
      delete this;
      return field;
    }
    case 4:
      if (arrayNode) arrayNode = arrayNode->walkNode(op, data);
      if (!compiler) return this;
      return compiler->newScreenField(line, arrayNode, indexList ? indexList->clone() : nullptr);
    case eWalkReportCounter:
    case eWalkReportCounterOnLastRow:
      return this;
    default:
      return tInstrVar::walkNode(op, data);
  }
}

// ---- The single-subscript forms -------------------------------------------------------------

void tUniArrayElement::reset() {
  if (arrayNode) arrayNode->reset();
  if (subscript) subscript->reset();
}

void tUniArrayElement::newValue() {
  tInstrVar::newValue();
  if (arrayNode) arrayNode->newValue();
  if (subscript) subscript->newValue();
}

void tUniArrayElement::deleteValue() {
  tInstrVar::deleteValue();
  if (arrayNode) arrayNode->deleteValue();
  if (subscript) subscript->deleteValue();
}

void tUniArrayElement::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (arrayNode) arrayNode->link(program, function);
  if (subscript) subscript->link(program, function);
}

int tUniArrayElement::run(tLocalEnv* frame, tDebugger* debugger) {
  const unsigned char target = linkedRun;
  setNil();
  StatementHook(debugger, frame, this);
  if (!arrayNode || !subscript) return rcNone;
  arrayNode->run(frame, debugger);
  subscript->run(frame, debugger);
  tInstrVar* base = JsonArray(arrayNode, *subscript);
  const char letter = IndexedLetter(base);
  const char given = subscript->currentLetter();
  const int at = LineOr(line, subscript);
  if (letter == 'J' || letter == 'O') {
    if (given != 'C') return Refuse(*this, frame, NotAName(given), 33, 0);
    tString name = subscript->get_tString();
    if (letter == 'J') {
      base->get_tJsonObj()->GetProperty(name, frame, *this, 1);
    } else {
      name.Upper();
      base->get_tClassInstance()->GetProperty(name.Str(), frame, static_cast<tInstrVar*>(this), nullptr, 1);
    }
    return rcNone;
  }
  if (given != 'N') return Refuse(*this, frame, SubscriptMismatch(given), 33, at);
  const int i = Truncated(*subscript);
  if (letter == 'A') {
    tVarList* array = base->get_tVarList();
    const int length = array ? array->Count() : 0;
    if (i < 1 || i > length) {
      setNil();
      return Refuse(*this, frame, Format("%s [%d] %s [%d] ", "array out of bounds", i, "of", length), 2, at);
    }
    assignRef(*(*array)[i - 1]);
    return rcNone;
  }
  if (letter == 'R') {
    tVarList* list = Prepared4GLList(*base, target);
    if (!list || i < 1 || i > list->Count()) {
      setNil();
      return Refuse(*this, frame, vekTr("array out of bounds "), 2, at);
    }
    assignRef(*(*list)[i - 1]);
    return rcNone;
  }
  setNil();
  return Refuse(*this, frame, NotArray(letter), 33, LineOr(line, base));
}

void tUniConstArrayElement::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  if (arrayNode) arrayNode->ForceSourceLine(l);
}

void tUniConstArrayElement::reset() {
  if (arrayNode) arrayNode->reset();
}

void tUniConstArrayElement::newValue() {
  tInstrVar::newValue();
  if (arrayNode) arrayNode->newValue();
}

void tUniConstArrayElement::deleteValue() {
  tInstrVar::deleteValue();
  if (arrayNode) arrayNode->deleteValue();
}

void tUniConstArrayElement::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (arrayNode) arrayNode->link(program, function);
}

int tUniConstArrayElement::run(tLocalEnv* frame, tDebugger* debugger) {
  const unsigned char target = linkedRun;
  setNil();
  StatementHook(debugger, frame, this);
  if (!arrayNode) return rcNone;
  arrayNode->run(frame, debugger);
  const char letter = arrayNode->currentLetter();
  const int at = LineOr(line, arrayNode);
  tVarList* array = nullptr;
  if (letter == 'R')
    array = Prepared4GLList(*arrayNode, target);
  else if (letter == 'A')
    array = arrayNode->get_tVarList();
  else
    return Refuse(*this, frame, NotArray(letter), 33, at);
  if (!array || index < 1 || index > array->Count()) {
    setNil();
    return Refuse(*this, frame, vekTr("array out of bounds "), 2, at);
  }
  assignRef(*(*array)[index - 1]);
  return rcNone;
}
