#include "vm/statlist.h"

#include <cstring>

#include "vm/env.h"
#include "vm/factory.h"
#include "vm/srcfile.h"
#include "vm/stacklinker.h"

tStatList::tStatList(int n) {
  for (int i = 0; i < n; ++i) stats.Add(tNorelFactory::getInstrVar(0));
}

tStatList::~tStatList() { delete linker; }

void tStatList::Add(tInstrVar* node) {
  if (!node) return;
  stats.Add(node);
  if (line > 0 && node->line > 0 && node->line < line) line = node->line;
}

int tStatList::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  for (int i = 0; i < Count(); ++i)
    if (const int code = stats[i]->run(frame, debugger)) return code;
  return 0;
}

void tStatList::link(tProgramAbs* program, tInterFunctionAbs* function) {
  for (int i = 0; i < Count(); ++i) stats[i]->link(program, function);
}

void tStatList::reset() {
  tInstrVar::reset();
  for (int i = 0; i < Count(); ++i) stats[i]->reset();
}

void tStatList::newValue() {
  for (int i = 0; i < Count(); ++i) stats[i]->newValue();
}

void tStatList::deleteValue() {
  for (int i = 0; i < Count(); ++i) stats[i]->deleteValue();
}

void tStatList::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  for (int i = 0; i < Count(); ++i) stats[i]->ForceSourceLine(l);
}

bool tStatList::transNorel(tLocalEnv* frame, tSrcFile& target) {
  const bool asList = frame && frame->exprListFlag;
  if (frame) frame->exprListFlag = 0;
  for (int i = 0; i < Count(); ++i) {
    tInstrVar* node = stats[i];
    if (i > 0) {
      const int at = node->line > 0 ? node->line : target.lastLine();
      if (at > 0 && at == target.lastLine()) *target.line(at) += asList ? ", " : "; ";
    }
    if (!node->transNorel(frame, target)) return false;
  }
  return true;
}

bool tStatList::transCpp(tLocalEnv* frame, tSrcFile& target) {
  for (int i = 0; i < Count(); ++i) {
    if (!stats[i]->transCpp(frame, target)) return false;
    if (strcmp(target.expr.Str(), "__rpnCalc.Use()") != 0) {
      tString* text = target.line(-1);
      *text += "__rpnCalc.Enter(";
      *text += target.expr;
      *text += ");";
    }
    target.expr = tString();
  }
  return true;
}

bool tStatList::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  bool result = true;
  const int separatorLength = separator ? static_cast<int>(strlen(separator)) : 0;
  for (int i = 0; i < Count(); ++i) {
    result = stats[i]->translate(frame, language, separator, out);
    if (!result) return false;
    if (separator) out += separator;
  }
  if (separatorLength > 0 && Count() > 0 && out.Len() >= separatorLength &&
      strcmp(out.Str() + out.Len() - separatorLength, separator) == 0)
    out.Remove(out.Len() - separatorLength, separatorLength);
  return result;
}
