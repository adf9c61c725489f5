#include "vm/replay.h"

#include <cstdio>

#include "vm/funcs.h"
#include "vm/env.h"
#include "vm/vars.h"

namespace {
tString& Lines() {
  static tString* lines = new tString();
  return *lines;
}

tString Notation(tInstrVar* value) {
  tString text;
  if (value) text = convStr(nullptr, value);
  return text;
}
}  // namespace

bool ReplayActive(tLocalEnv* frame) { return frame && frame->app && frame->app->getDEZMOReplayProfiler(); }

void ReplayVariable(tLocalEnv* frame, tInstrVar* name, tInstrVar* value) {
  if (!ReplayActive(frame) || !name) return;
  tString text = name->vName(frame);
  if (text.Len() == 0) return;
  text += " = ";
  text += Notation(value);
  Lines() += text;
  Lines() += "\r\n";
}

void ReplayReturn(tLocalEnv* frame, tInstrVar* value) {
  if (!ReplayActive(frame)) return;
  Lines() += "<RETURN> ";
  Lines() += Notation(value);
  Lines() += "\r\n";
}

void ReplayTimeStamp(tLocalEnv* frame, int line) {
  if (!ReplayActive(frame)) return;
  char text[32];
  snprintf(text, sizeof text, "<LINE> %d\r\n", line);
  Lines() += text;
}

const tString& ReplayLines() { return Lines(); }

void ClearReplayLines() { Lines() = tString(); }

void ReplayTerm(tLocalEnv* frame, tInstrVar* term) {
  if (!term || (!dynamic_cast<tCreateVarAbs*>(term) && term->eType() != 32)) return;
  ReplayVariable(frame, term, term);
}
