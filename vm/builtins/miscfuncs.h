// DEZMOReplay(start, sources, excludes, functions, file, level, nested,
// option): switches the execution replay of the calling environment.
// With a start flag that is not true it stops the recording and answers
// the stop's result (-1 when it was off). Asked to start it answers 0 when
// recording is already on and -1 without a text file name; otherwise the
// three arrays (their texts) become the source inclusion, source exclusion
// and function lists, and the options list is the file name, the maximum
// array level as text ("0" when it is not a number), "1" or "0" for the
// nested-objects flag and the fourth option ("" when it is not a text); it
// answers the start's result.
//
// Placeholder: the miscellaneous built-ins replace this single one.
#pragma once

#include "vm/nodes/function.h"

class tDEZMOReplay : public tFunction {
 public:
  explicit tDEZMOReplay(int id = 0) : tFunction("LR*O*O*O*O*O*O*O", id) {}
  const char* name() override { return "DEZMOReplay"; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
};

// The process-wide miscellaneous built-ins into the built-in list.
void AddMiscBuiltins(int base);
