#include "vm/builtins/arrfuncs.h"

#include <algorithm>

#include "vm/server/builtinreg.h"
#include "vm/values/codeblock.h"
#include "vm/server/initglbs.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

tVarList* ArrayOf(tInstrVar* arg) { return arg && arg->currentLetter() == 'A' ? arg->get_tVarList() : nullptr; }

// A numeric argument, or `otherwise` when it is absent or not a number.
int NumberOr(tInstrVar* arg, int otherwise) {
  return arg && arg->currentLetter() == 'N' ? static_cast<int>(arg->get_vekdouble()) : otherwise;
}

// The 0-based range [first, end) that `start` (from 1) and `count` select,
// clipped to the array.
void Range(tStatList* args, int startAt, int size, int& first, int& end) {
  first = std::max(NumberOr(ArgAt(args, startAt), 1), 1) - 1;
  const int count = NumberOr(ArgAt(args, startAt + 1), size - first);
  end = std::min(size, first + std::max(count, 0));
}

void AnswerArray(tInstrVar* array, tInstrVar* result) {
  if (result && array && result != array) result->assign(*array);
}

bool Before(tLocalEnv* frame, tCodeBlock* order, tInstrVar* a, tInstrVar* b) {
  if (!order) return a->compare(*b, 0, frame) < 0;
  tInstrVar* answer = order->_eval(a, b);
  return answer && answer->currentLetter() == 'L' && static_cast<unsigned char>(*answer);
}

}  // namespace

void tAAdd::execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  tInstrVar* array = ArgAt(args, 0);
  tInstrVar* value = ArgAt(args, 1);
  tVarList* list = ArrayOf(array);
  if (!list || !value) return;
  list->newEle()->assign(*value);
  ReplayArrayAdd(frame, array, value);
  if (result && result != value) result->assign(*value);
}

void tASort::execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  tInstrVar* array = ArgAt(args, 0);
  tVarList* list = ArrayOf(array);
  if (!list) return;
  int first, end;
  Range(args, 1, list->Count(), first, end);
  tInstrVar* block = ArgAt(args, 3);
  tCodeBlock* order = block && block->currentLetter() == 'B' ? block->get_tCodeBlock() : nullptr;
  // An insertion sort by exchanges: stable, and the elements stay the
  // array's own values.
  for (int i = first + 1; i < end; ++i)
    for (int j = i; j > first && Before(frame, order, (*list)[j], (*list)[j - 1]); --j) list->Exchange(j, j - 1);
  ReplayVariable(frame, array, array, true);
  AnswerArray(array, result);
}

void tADel::execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  tInstrVar* array = ArgAt(args, 0);
  tVarList* list = ArrayOf(array);
  if (!list) return;
  const int at = NumberOr(ArgAt(args, 1), 0) - 1;
  const int count = list->Count();
  if (at >= 0 && at < count) {
    for (int i = at; i + 1 < count; ++i) (*list)[i]->assign(*(*list)[i + 1]);
    (*list)[count - 1]->setNil();
  }
  ReplayVariable(frame, array, array, true);
  AnswerArray(array, result);
}

void tAIns::execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  tInstrVar* array = ArgAt(args, 0);
  tVarList* list = ArrayOf(array);
  if (!list) return;
  const int at = NumberOr(ArgAt(args, 1), 0) - 1;
  if (at >= 0 && at < list->Count()) {
    for (int i = list->Count() - 1; i > at; --i) (*list)[i]->assign(*(*list)[i - 1]);
    (*list)[at]->setNil();
  }
  ReplayVariable(frame, array, array, true);
  AnswerArray(array, result);
}

void tAFill::execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  tInstrVar* array = ArgAt(args, 0);
  tInstrVar* value = ArgAt(args, 1);
  tVarList* list = ArrayOf(array);
  if (!list) return;
  int first, end;
  Range(args, 2, list->Count(), first, end);
  for (int i = first; value && i < end; ++i) (*list)[i]->assign(*value);
  ReplayVariable(frame, array, array, true);
  AnswerArray(array, result);
}

void tASize::execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  tInstrVar* array = ArgAt(args, 0);
  tVarList* list = ArrayOf(array);
  if (!list) return;
  list->aSize(NumberOr(ArgAt(args, 1), list->Count()));
  ReplayVariable(frame, array, array, true);
  AnswerArray(array, result);
}

void AddArrayBuiltins(int base) {
  glbIntFuncLst->Add(new tAAdd(base + 1));
  glbIntFuncLst->Add(new tADel(base + 2));
  glbIntFuncLst->Add(new tAIns(base + 3));
  glbIntFuncLst->Add(new tAFill(base + 4));
  glbIntFuncLst->Add(new tASize(base + 5));
}

void AddEnvArrayBuiltins(tPublicEnv* app, int base) {
  tLocalEnv& frame = app->baseFrame;
  if (!frame.intFunctions) frame.intFunctions = new tIntFunctionList(0, glbMethodVarLen);
  frame.intFunctions->Add(new tASort(base + 6));
}
