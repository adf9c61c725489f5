#include "vm/nodes/codeblockref.h"

#include <cctype>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/vektr.h"
#include "vm/builtins/funcs.h"
#include "vm/values/codeblock.h"
#include "vm/env/codeblockenv.h"
#include "vm/env/connerror.h"
#include "vm/env/env.h"
#include "vm/nodes/ivstream.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/nodes/runproto.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"

namespace {

constexpr char kFile[] = "codeblockref";

// Evaluation at this depth or more is refused: a runaway recursion ends
// in a run-time error instead of the process stack.
constexpr int kEvalDepthLimit = 201;
constexpr int kScanDepthLimit = 200;

[[noreturn]] void Refuse(const char* text) { DoAssert(kFile, __LINE__, vekTr(text).Str(), 0); }

// The program's count of running code, held for one evaluation.
class InUse {
 public:
  explicit InUse(tProgramAbs* program) : counted(dynamic_cast<tProgram*>(program)) {
    if (counted) ++counted->runningCount;
  }
  ~InUse() {
    if (counted) --counted->runningCount;
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  tProgram* counted;
};

bool IsList(tInstrVar* node) { return node && (node->eType() == 2 || node->eType() == 93); }

// The node a flag decision looks at: a one-element list stands for its element.
tInstrVar* Essential(tInstrVar* body) {
  if (IsList(body)) {
    auto* list = static_cast<tStatList*>(body);
    if (list->Count() == 1) return (*list)[0];
  }
  return body;
}

void Replay(tPublicEnv* app, const tString& line) { ReplayWrite(app, line); }

bool Replaying(tPublicEnv* app) { return app && app->getDEZMOReplayProfiler() && app->getDEZMOReplayProfiler(0, ""); }

tString Notation(tPublicEnv* app, tLocalEnv* frame, tInstrVar* value) {
  tString text;
  app->DEZMOReplay_getVarValue(value, frame, text, nullptr);
  return text;
}

}  // namespace

tCodeBlockRef::tCodeBlockRef(tInstrVar* expression) { setBody(expression); }

tCodeBlockRef::~tCodeBlockRef() {
  delete selfEnv;
  selfEnv = nullptr;
  if (auto* owner = dynamic_cast<tProgram*>(program)) {
    tArray<tCodeBlockRef>& list = owner->codeBlocks;
    for (int i = list.Count() - 1; i >= 0; --i) {
      if (list.Items()[i] != this) continue;
      list.Items()[i] = list.Items()[list.Count() - 1];
      list.RemoveLast();
      break;
    }
  }
  program = nullptr;
}

void tCodeBlockRef::ChooseResult() {
  resultNode = body;
  if (IsList(body)) {
    auto* list = static_cast<tStatList*>(body);
    resultNode = list->Count() > 0 ? (*list)[list->Count() - 1] : nullptr;
  }
}

void tCodeBlockRef::setBody(tInstrVar* node) {
  body = node;
  if (!body) return;
  line = body->line;
  body->link(program, this);
  ChooseResult();
}

void tCodeBlockRef::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInterFunctionAbs::load(stream);
  source = stream->ReadVEKSymTab(nullptr, 0);
  if (!body) return;
  const int kind = Essential(body) ? Essential(body)->eType() : 0;
  if (kind == 0 || kind == 26) {
    general = 0;
    emptyBody = 1;
  } else if (kind == 25 || kind == 121) {
    general = 0;
  }
  body->link(dynamic_cast<tProgramAbs*>(stream->curProgram), this);
  ChooseResult();
}

void tCodeBlockRef::IncStackRefs() {
  ++refs;
  ++runningCount;
}

void tCodeBlockRef::DecStackRefs() {
  --runningCount;
  if (--refs > 0) return;
  if (!selfEnv || !selfEnv->app) Refuse("Invalid tCodeBlockRef::selfEnv on DecStackRefs()");
  selfEnv->app->codeBlocksToDelete.Add(this);
}

// ---- Frames ----

void tCodeBlockRef::EnterFrame(tLocalEnv* creation, tPublicEnv* app, tDBEnv* db) {
  if (selfEnv && depth > 1) {
    auto* nested = new tCodeBlockEnv(nullptr, app, db);
    nested->setPreviousLocalEnv(selfEnv);
    selfEnv = nested;
  } else if (!selfEnv) {
    selfEnv = new tCodeBlockEnv(nullptr, app, db);
  } else {
    selfEnv->app = app;
    selfEnv->dbEnv = db;
  }
  selfEnv->creation = creation;
  selfEnv->program = program;
}

void tCodeBlockRef::LeaveFrame() {
  if (!selfEnv) return;
  if (tLocalEnv* previous = selfEnv->getPreviousLocalEnv()) {
    delete selfEnv;
    selfEnv = static_cast<tCodeBlockEnv*>(previous);
  } else {
    selfEnv->resetVars(0);
  }
}

// ---- Evaluation ----

int tCodeBlockRef::eval(tLocalEnv* caller, tLocalEnv* creation, tArray<tInstrVar>* args, tInstrVar* result,
                        tDebugger* debugger) {
  InUse inUse(program);
  if (!body) return 0;
  tLocalEnv* source = caller ? caller : creation;
  tPublicEnv* app = source ? source->app : nullptr;
  if (!app) Refuse("Invalid tCodeBlockRef::eval without PublicEnv()");
  if (!debugger && !app->getMustDone()) debugger = app->Debugger();
  if (depth >= kEvalDepthLimit) Refuse("Stack depth overflow in CodeBlock");
  if (depth < 0) Refuse("Stack depth underflow in CodeBlock");
  ++depth;

  const int resultLine = result ? result->line : 0;
  bool entered = false;
  bool pushed = false;
  int passed = 0;
  // Every way out restores the depth, the value level and the frame.
  auto unwind = [&] {
    if (depth > 1) body->deleteValue();
    --depth;
    if (pushed) app->callStack->pop(this, resultLine);
    if (entered) LeaveFrame();
  };

  int code = 0;
  try {
    if (depth == 1)
      body->reset();
    else
      body->newValue();
    EnterFrame(creation, app, source->dbEnv);
    entered = true;
    passed = std::max(0, createParmVars(selfEnv, args, 1));
    const bool replay = Replaying(app);
    if (replay) {
      if (passed > 0) {
        tClassInstance* object = (*args)[1] ? (*args)[1]->get_tClassInstance() : nullptr;
        Replay(app, tString().sprintf("<Push0x%p>(CB)%s\r\n", static_cast<void*>(object), name()));
      } else {
        Replay(app, tString().sprintf("<Push>(CB)%s\r\n", name()));
      }
      for (int i = 0; i < Count() && i < passed; ++i) {
        tParmDefDet* parm = Get(i);
        if (parm->name.Len() == 0) continue;
        tNamedVar* var = selfEnv->VarList()->getVar(parm->hash, parm->name.Str(), 255, selfEnv, 1, nullptr);
        const tString value = Notation(app, selfEnv, (*args)[i + 1]);
        tString text = tString().sprintf("<V>%s (%c) (%d) = ", parm->name.Str(), var->currentLetter(),
                                         static_cast<int>(selfEnv->kind));
        if (strncmp(value.Str(), "<I>", 3) == 0) text = tString();
        Replay(app, text + value + tString("\r\n"));
      }
    }
    app->callStack->push(nullptr, this, resultLine, nullptr, passed, selfEnv, nullptr);
    pushed = true;
    selfEnv->owner(caller ? caller : app->getCurrentEnv());
    if (auto* call = dynamic_cast<tInterFunctionCall*>(body)) call->fromCodeBlock = 1;

    try {
      code = body->run(selfEnv, debugger);
    } catch (tAssertException* e) {
      char number[16];
      snprintf(number, sizeof number, "%u", e->line);
      tString message;
      message.sprintf("%s %s %s %s %s\n",
                      e->message && *e->message ? e->message : vekTr("assert failed").Str(), vekTr("in file").Str(),
                      e->file ? e->file : "", vekTr("at line").Str(), number);
      const int severity = e->quiet ? 2 : 3;
      const double line = e->line;
      delete e;
      tLocalEnv* report = caller ? caller : &app->baseFrame;
      report->RecoverableException(severity, 56, message.Str(), line);
      code = 0;
    } catch (tConnnErrorException* e) {
      if (e->kind == 16 || !app->ShowSyncErrorStack()) throw;
      tString message;
      message.sprintf("%s %s %s %s %i", e->message.Str(), vekTr("in file").Str(), e->file ? e->file : "NULL",
                      vekTr("line").Str(), e->line);
      delete e;
      ShowException(app, message.Str(), 3, body->line, 1);
      code = 0;
    }
  } catch (...) {
    unwind();
    throw;
  }

  if (result) {
    if (resultNode)
      result->assign(*resultNode);
    else
      result->setNil();
  }
  if (depth > 1) body->deleteValue();
  --depth;
  app->callStack->pop(this, resultLine);
  if (Replaying(app)) {
    for (int i = 0; i < Count() && i < passed; ++i) {
      tParmDefDet* parm = Get(i);
      tNamedVar* var = parm->name.Len() ? selfEnv->Find(parm->hash, parm->name.Str(), 255, nullptr) : nullptr;
      Replay(app, tString().sprintf("<OutScope>%s (%c) (%d)\r\n", parm->name.Str(),
                                    var ? var->currentLetter() : 'U', static_cast<int>(selfEnv->kind)));
    }
    Replay(app, tString().sprintf("<Pop>(CB)%s\r\n", name()));
  }
  LeaveFrame();
  return code;
}

// ---- Array scan ----

int tCodeBlockRef::ascan(tLocalEnv* caller, tLocalEnv* creation, tVarList* list, int start, int count,
                         tInstrVar* result, tDebugger* debugger, tArray<tInstrVar>* args) {
  *result = 0.0;
  if (!list || list->Count() == 0) return 0;
  if (!general) {
    if (body && LogicalReading(*body)) *result = 1.0;
    return 0;
  }
  if (!body) return 0;
  InUse inUse(program);
  tStatList local;
  tLocalEnv* source = caller ? caller : creation;
  tPublicEnv* app = source ? source->app : nullptr;
  tDBEnv* db = source ? source->dbEnv : nullptr;
  if (depth >= kScanDepthLimit) Refuse("Stack depth overflow in CodeBlock reference");
  if (depth <= -2) Refuse("Stack depth underflow in CodeBlock reference");
  ++depth;
  bool entered = false;
  auto unwind = [&] {
    if (depth > 1) body->deleteValue();
    --depth;
    if (entered) LeaveFrame();
  };
  try {
    if (depth == 1)
      body->reset();
    else
      body->newValue();
    EnterFrame(creation, app, db);
    entered = true;
    selfEnv->owner(caller ? caller : (app ? app->getCurrentEnv() : nullptr));
    if (args) {
      createParmVars(selfEnv, args, 1);
      body->run(selfEnv, debugger);
      if (LogicalReading(*body)) *result = 1.0;
    } else {
      local.Add(new tInstrVar);
      while (count != 0 && start < list->Count()) {
        local[0]->assign(*list->Get(start));
        createParmVars(selfEnv, &local.stats, 0);
        body->run(selfEnv, debugger);
        ++start;
        if (LogicalReading(*body)) {
          *result = static_cast<double>(start);
          break;
        }
        if (--count == 0) break;
      }
    }
  } catch (...) {
    unwind();
    throw;
  }
  unwind();
  return 0;
}

// ---- Printing ----

bool tCodeBlockRef::transNorel(tLocalEnv* frame, tSrcFile& target) {
  const char* text = source ? source : "";
  const char* first = strchr(text, '|');
  const char* second = first ? strchr(first + 1, '|') : nullptr;
  tString head;
  if (second) {
    head.GetSubStr(tString(text), 0, static_cast<int>(second - text) + 1);
    for (int i = 0; i < head.Len(); ++i) head[i] = static_cast<char>(toupper(static_cast<unsigned char>(head[i])));
  }
  *target.line(line > 0 ? line : -1) += head;
  if (body) body->transNorel(frame, target);
  *target.line(target.lastLine() > 0 ? target.lastLine() : -1) += "}";
  return true;
}
