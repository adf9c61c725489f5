// Running and printing argument lists and declarations.
#include "vm/nodes/ilist.h"

#include <cstring>
#include <memory>

#include "vm/nodes/assign.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/nodes/runproto.h"
#include "vm/print/srcfile.h"
#include "vm/values/variablelist.h"

int tParmList::RunElements(tLocalEnv* frame, tDebugger* debugger, bool keepValue) {
  if (!keepValue) setNil();
  int code = 0;
  for (int i = 0; i < Count() && code == 0; ++i) code = stats[i]->run(frame, debugger);
  if (Count() > 0) assignRef(*stats[Count() - 1]);
  return code;
}

int tParmList::run(tLocalEnv* frame, tDebugger* debugger) {
  RunElements(frame, debugger, false);
  return 0;
}

bool tParmList::transNorel(tLocalEnv* frame, tSrcFile& target) {
  for (int i = 0; i < Count(); ++i) {
    tInstrVar* element = stats[i];
    if (element->line == 0) element->line = RealSourceLine();
    if (frame && element->eType() == 2) frame->exprListFlag = 1;
    const bool printed = element->transNorel(frame, target);
    if (frame) frame->exprListFlag = 0;
    if (!printed) return false;
    if (i + 1 < Count()) {
      const int at = element->line > 0 ? element->line : line;
      *target.line(at > 0 ? at : target.lastLine()) += ",";
    }
  }
  return true;
}

bool tParmList::transCpp(tLocalEnv* frame, tSrcFile& target) {
  bool result = true;
  tString list;
  for (int i = 0; i < Count(); ++i) {
    target.expr = "";
    result = stats[i]->transCpp(frame, target);
    if (target.rpnCalc) {
      if (strcmp(target.expr.Str(), "__rpnCalc.Use()") != 0) {
        tString* line = target.line(-1);
        *line += "__rpnCalc.Enter(";
        *line += target.expr;
        *line += ");";
      }
      target.expr = "";
    } else {
      const char* text = target.expr.Str();
      if (strncmp(text, "True", 4) != 0 && strncmp(text, "False", 5) != 0) list += "False, ";
      list += target.expr;
      if (result && i + 1 < Count()) list += ",";
    }
    if (!result) break;
  }
  target.expr = target.rpnCalc ? tString("__rpnCalc.Use()") : list;
  return result;
}

bool tParmList::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  if (static_cast<int>(language) != 10) return tStatList::translate(frame, language, separator, out);
  for (int i = 0; i < Count(); ++i) {
    if (!stats[i]->translate(frame, language, ",", out)) return false;
    if (i + 1 < Count()) out += ",";
  }
  return true;
}

void tVarDefList::AddDefinitions(tInstrVar* node) {
  if (!node) return;
  if (node->eType() != 3) {
    Add(node);
    return;
  }
  auto* list = static_cast<tVarDefList*>(node);
  moveInstr(list);
  delete list;
}

tInstrVar* tVarDefList::clone() {
  // An element without a copy of its own stops the clone: what was copied
  // goes with the list.
  std::unique_ptr<tVarDefList> copy(new tVarDefList(static_cast<unsigned>(line > 0 ? line : 0)));
  copy->stats.SetCapacity(Count());
  for (int i = 0; i < Count(); ++i) copy->Add(stats[i]->clone());
  return copy.release();
}

// ---- Declarations -------------------------------------------------------------------------------

tPrivateDefs::tPrivateDefs(unsigned line_, tInstrVar* definitions) : tVarDefList(line_) {
  if (!definitions) return;
  if (auto* list = dynamic_cast<tStatList*>(definitions)) {
    moveInstr(list);
    delete list;
  } else {
    Add(definitions);
  }
}

bool tPrivateDefs::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (line <= 0) {
    for (int i = 0; i < Count(); ++i) {
      if (stats[i]->line > 0) {
        line = stats[i]->line;
        break;
      }
    }
  }
  *target.line(line > 0 ? line : target.lastLine()) += Keyword();
  return tParmList::transNorel(frame, target);
}

bool tStaticDefs::transNorel(tLocalEnv* frame, tSrcFile& target) {
  *target.line(line > 0 ? line : target.lastLine()) += "static ";
  return tParmList::transNorel(frame, target);
}

bool tLocalDefs::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (line <= 0) line = RealSourceLine();
  tString* text = target.line(line > 0 ? line : target.lastLine());
  if (text->Len() > 0) *text += "; ";
  *text += "local ";
  return tParmList::transNorel(frame, target);
}

bool tParmDef::transNorel(tLocalEnv* frame, tSrcFile& target) {
  const int at = RealSourceLine();
  *target.line(at > 0 ? at : target.lastLine()) += "Parameters ";
  return tParmList::transNorel(frame, target);
}

namespace {

// The frame's declaration mode for as long as a declaration runs.
class tDeclarationMode {
 public:
  tDeclarationMode(tLocalEnv* frame_, unsigned char mode) : frame(frame_), saved(frame_->declScope) {
    frame->declScope = mode;
  }
  ~tDeclarationMode() { frame->declScope = saved; }
  tDeclarationMode(const tDeclarationMode&) = delete;
  tDeclarationMode& operator=(const tDeclarationMode&) = delete;

 private:
  tLocalEnv* frame;
  unsigned char saved;
};

}  // namespace

void tPrivateDefs::RunElement(tInstrVar* element, tLocalEnv* frame, tDebugger* debugger) {
  element->run(frame, debugger);
}

int tPrivateDefs::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  if (!frame) return 0;
  tDeclarationMode mode(frame, Mode());
  setNil();
  for (int i = 0; i < Count(); ++i) RunElement(stats[i], frame, debugger);
  if (Count() > 0) assignRef(*stats[Count() - 1]);
  return 0;
}

bool tPrivateDefs::transCpp(tLocalEnv* frame, tSrcFile& target) {
  target.line(-1);
  const auto declare = [&](const char* scope) {
    // The declaration part takes the file's indentation.
    target.Declarations().identLevel() = target.identLevel();
    tString* line = target.Declarations().line(-1);
    *line += "__LocalEnv.createScope(";
    *line += scope;
    *line += ");";
  };
  declare(ScopeName());
  bool result = true;
  for (int i = 0; i < Count() && result; ++i) result = stats[i]->transCpp(frame, target);
  declare("evtNone");
  return result;
}

int tLocalDefs::run(tLocalEnv* frame, tDebugger* debugger) {
  tStatList::reset();
  return tPrivateDefs::run(frame, debugger);
}

void tLocalDefs::link(tProgramAbs* program, tInterFunctionAbs* function) {
  tStatList::link(program, function);
  linkedFunction = function;
}

void tLocalDefs::RunElement(tInstrVar* element, tLocalEnv* frame, tDebugger* debugger) {
  auto* assignment = element->eType() == 36 ? static_cast<tAssign*>(element) : nullptr;
  if (!assignment || !assignment->target || !assignment->value) {
    element->run(frame, debugger);
    return;
  }
  assignment->value->run(frame, debugger);
  assignment->target->linkedRun = 1;
  assignment->target->run(frame, debugger);
  assignment->target->assign(*assignment->value);
  ReplayVariable(frame, assignment->target, assignment->value, true);
}

int tParmDef::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  RunElements(frame, debugger, false);
  if (!frame) return 0;
  const int length = frame->app ? frame->app->getVarNameLen() : 10;
  for (int i = 0; i < Count(); ++i) {
    tInstrVar* element = stats[i];
    if (element->currentLetter() != 'C') continue;
    const tString name = element->get_tString();
    if (name.Len() == 0) continue;
    frame->VarList()->getVar(name.Str(), length, frame, 1);
  }
  return 0;
}
