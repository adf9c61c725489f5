#include "vm/builtins/miscfuncs.h"

#include "lib_base/stringlist.h"
#include "vm/server/builtinreg.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

// The texts of an array argument, in order; none for another value.
bool TextsOf(tInstrVar* arg, tStringList& out) {
  tVarList* array = arg && arg->currentLetter() == 'A' ? arg->get_tVarList() : nullptr;
  if (!array) return false;
  for (int i = 0; i < array->Count(); ++i)
    if (tInstrVar* element = (*array)[i]; element && element->currentLetter() == 'C')
      out.AddString(element->get_tString().Str());
  return true;
}

bool IsTrue(tInstrVar* arg) {
  if (!arg) return false;
  if (arg->currentLetter() == 'L') return static_cast<unsigned char>(*arg) != 0;
  return arg->currentLetter() == 'N' && arg->get_vekdouble() != 0;
}

}  // namespace

void tDEZMOReplay::execute(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  tInstrVar* flag = ArgAt(args, 0);
  const bool start = flag && flag->currentLetter() == 'L' && static_cast<unsigned char>(*flag);
  double answer;
  if (!start) {
    answer = app->DEZMOReplayStop();
  } else if (app->getDEZMOReplayProfiler()) {
    answer = 0;
  } else if (tInstrVar* file = ArgAt(args, 4); !file || file->currentLetter() != 'C') {
    answer = -1;
  } else {
    tStringList sources, excludes, functions, options;
    const bool haveSources = TextsOf(ArgAt(args, 1), sources);
    const bool haveExcludes = TextsOf(ArgAt(args, 2), excludes);
    const bool haveFunctions = TextsOf(ArgAt(args, 3), functions);
    options.AddString(file->get_tString().Str());
    tInstrVar* level = ArgAt(args, 5);
    options.AddString(level && level->currentLetter() == 'N'
                          ? tString().sprintf("%d", static_cast<int>(level->get_vekdouble())).Str()
                          : "0");
    options.AddString(IsTrue(ArgAt(args, 6)) ? "1" : "0");
    tInstrVar* option = ArgAt(args, 7);
    options.AddString(option && option->currentLetter() == 'C' ? option->get_tString().Str() : "");
    answer = app->DEZMOReplayStart(haveSources ? &sources : nullptr, haveExcludes ? &excludes : nullptr,
                                   haveFunctions ? &functions : nullptr, &options);
  }
  if (result) *result = answer;
}

void AddMiscBuiltins(int base) { glbIntFuncLst->Add(new tDEZMOReplay(base + 100)); }
