// Execution replay: the recorder of an environment (start, filter, record
// file, value notation, stop with the chunked gzip copy) and the recording
// points the running nodes call.
#include "vm/env/replay.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/hosthooks.h"
#include "lib_base/logtime.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/gzstring.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/env/envfiles.h"
#include "vm/nodes/funcall.h"
#include "vm/builtins/funcs.h"
#include "vm/nodes/function.h"
#include "vm/values/hashmap.h"
#include "vm/server/initglbs.h"
#include "vm/nodes/instrname.h"
#include "vm/values/namedvar.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/env/stack.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"
#include "vm/nodes/vars.h"
#include "vm/env/workarea.h"

namespace {

// Nothing reads the fourth start option; an empty one gets this text.
constexpr const char* kOption4Default = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@#";
// A chunk of the record file that one gzip member holds.
constexpr size_t kChunk = 65535;

tString Upper(const char* text) {
  tString key(text ? text : "");
  key.Upper();
  return key;
}

bool InSet(tHashMap* set, const char* name) {
  if (!set) return false;
  tInstrVar value;
  return set->getValue(Upper(name), value) && value.currentLetter() == 'L' && static_cast<unsigned char>(value);
}

void AddNames(tHashMap*& set, const tStringList& names) {
  if (!set) set = new tHashMap(nullptr);
  for (int i = 0; i < names.GetCount(); ++i) set->addValue(Upper(names.GetString(i)), static_cast<unsigned char>(1));
}

void PrintSet(const char* format, tHashMap* set) {
  if (!set) return;
  tInstrVar json;
  set->toJSON(json);
  vekprintf(format, json.get_tString().Str());
}

void Log(eVekLogLevel level, const char* head, unsigned thread, const char* message, const char* detail = nullptr) {
  tString now;
  GetCurrentDateTime(now);
  if (detail)
    vekLog(level, "\n%s [%s %u] [%s] %s (%s)", head, vekTr("Thread").Str(), thread, now.Str(), vekTr(message).Str(),
           detail);
  else
    vekLog(level, "\n%s [%s %u] [%s] %s", head, vekTr("Thread").Str(), thread, now.Str(), vekTr(message).Str());
}

// The kind of the frame that owns the value (0 without one).
int OwnerKind(tInstrVar* value) {
  rContent* content = value ? value->Content() : nullptr;
  return content && content->frame ? content->frame->kind : 0;
}

// Placeholder: the built-in DEZMO_VarInfo replaces this dump; here scalars
// and arrays with their elements, objects as their header line.
void VarInfo(const tString& name, tInstrVar* value, int maxLevel, int depth, std::vector<void*>& path,
             tString& out) {
  const char letter = value->currentLetter();
  tString line;
  if (letter == 'A') {
    tVarList* array = value->get_tVarList();
    const int count = array ? array->Count() : 0;
    const bool cycle = std::find(path.begin(), path.end(), array) != path.end();
    out += line.sprintf("%s -> ARRAY (%d) [%s]\r\n", name.Str(), count, cycle ? "CLONE" : "...");
    if (cycle) return;
    path.push_back(array);
    for (int i = 0; i < count; ++i) {
      tInstrVar* element = (*array)[i];
      if (!element) continue;
      // Arrays and objects from the maximum level down are left out.
      const char inner = element->currentLetter();
      if ((inner == 'A' || inner == 'O') && maxLevel > 0 && depth + 1 >= maxLevel) continue;
      VarInfo(tString().sprintf("%s[%d]", name.Str(), i + 1), element, maxLevel, depth + 1, path, out);
    }
    path.pop_back();
    return;
  }
  if (letter == 'O') {
    tClassInstance* object = value->get_tClassInstance();
    if (!object) {
      out += line.sprintf("%s -> %c (0) [0]\r\n", name.Str(), letter);
      return;
    }
    const bool cycle = std::find(path.begin(), path.end(), object) != path.end();
    out += line.sprintf("%s -> OBJECT (%d) [%s]\r\n", name.Str(), 0, cycle ? "CLONE" : "...");
    return;
  }
  tString text = convStr(nullptr, value);
  for (int i = 0; i < text.Len(); ++i)
    if (text[i] == '\n') {
      text = tString(text.Str(), 0, static_cast<unsigned long>(i));
      break;
    }
  out += line.sprintf("%s -> %c (%d) [", name.Str(), letter, text.Len());
  out += text;
  out += "]\r\n";
}

bool NamedNodeKind(int type) {
  switch (type) {
    case eFindObject:
    case eVarRefIdConst:
    case eVarRef:
    case eFunctionCall:
    case eInterFunctionCall:
    case eStaticFunctionCall:
    case eMethodCall:
    case eUniArrayElement:
    case eArrayElement:
    case eUniConstArrayElement:
    case eConstRef:
    case eConst:
    case eReference:
      return true;
    default:
      return false;
  }
}

const char* ReferenceMarker(int type) {
  if (type == eStaticFunctionCall || type == eInterFunctionCall || type == eMethodCall) return "[RF]";
  if (type == eConstRef || type == eConst) return "";
  return "[E]";
}

// The compile date of the source as the repositories record it, as
// "d/m/y h:m:s" without padding.
tString SourceDate(tPublicEnv* app, const char* source) {
  long double date = 0;
  if (tManagerRpo* rpo = app->IsDeleting() ? nullptr : app->RepositorySet()) {
    eBuildType build;
    eBinaryType binary;
    int first, second, size;
    eRpoType kind = eRpoNone;
    if (!rpo->GetApoInfo(source, &date, &build, &binary, &first, &second, &size, &kind)) date = 0;
  }
  int year, month, day, hour, minute, second, millis;
  DecodeDateTime(date, year, month, day, hour, minute, second, millis, false);
  return tString().sprintf("%d/%d/%d %d:%d:%d", day, month, year, hour, minute, second);
}

tString InnermostSource(tPublicEnv* app) {
  tStackNode* node = app->callStack->Innermost();
  if (!node || !node->function || node->function->eType() < eInterFunctionAbs) return tString();
  try {
    return node->getSourceFilename();
  } catch (tAssertException* e) {
    delete e;
    return tString();
  }
}

}  // namespace

// ---- The recorder -----------------------------------------------------------------------

tString tPublicEnv::DEZMOReplayFileName() { return tString().sprintf("./dezmoreplay%u.log", ThreadID()); }

void tPublicEnv::DropReplaySets() {
  delete replaySrcExcludes;
  delete replaySrcIncludes;
  delete replayFuncIncludes;
  replaySrcExcludes = replaySrcIncludes = replayFuncIncludes = nullptr;
}

int tPublicEnv::DEZMOReplayStart(tStringList* sources, tStringList* excludes, tStringList* functions,
                                 tStringList* options) {
  setDEZMOReplayProfiler(1);
  replayPending = tString();
  vekLog(vlWarn, "\n[WARN ][SERVER] [Thread %u] DEZMOReplay profiler enabled", ThreadID());

  const int given = options ? options->GetCount() : 0;
  replayOutName = given > 0 ? tString(options->GetString(0)) : tString("replaykit.trplay");
  replayMaxArrayLevel = given > 1 ? tString(options->GetString(1)).atoi() : 0;
  replayNestedObjects = given > 2 ? static_cast<unsigned char>(tString(options->GetString(2)).atoi()) : 0;
  if (given > 3) replayOption4 = options->GetString(3);
  if (replayOption4.Len() == 0) replayOption4 = kOption4Default;

  tManagerRpo* rpo = nullptr;
  auto matches = [&](const char* mask, bool functionNames, tStringList& out) {
    if (!rpo && !IsDeleting()) rpo = RepositorySet();
    if (!rpo) return;
    if (functionNames)
      rpo->GetFuncNames(mask, out);
    else
      rpo->GetSrcNames(mask, out);
  };
  for (int i = 0; sources && i < sources->GetCount(); ++i) {
    const char* entry = sources->GetString(i);
    if (strcmp(entry, "*") == 0) {
      delete replaySrcIncludes;
      replaySrcIncludes = nullptr;
      break;
    }
    tStringList names;
    matches(entry, false, names);
    AddNames(replaySrcIncludes, names);
  }
  for (int i = 0; excludes && i < excludes->GetCount(); ++i) {
    const char* entry = excludes->GetString(i);
    if (replaySrcIncludes && replaySrcIncludes->PropertyCount() > 0 && InSet(replaySrcIncludes, entry)) {
      replaySrcIncludes->delValue(Upper(entry));
      continue;
    }
    tStringList names;
    matches(entry, false, names);
    AddNames(replaySrcExcludes, names);
  }
  for (int i = 0; functions && i < functions->GetCount(); ++i) {
    const char* entry = functions->GetString(i);
    if (strcmp(entry, "*") == 0) break;
    tStringList names;
    matches(entry, true, names);
    AddNames(replayFuncIncludes, names);
  }
  PrintSet("\nSourceIncludes:\n%s", replaySrcIncludes);
  PrintSet("\nSourceExcludes:\n%s", replaySrcExcludes);
  PrintSet("\nFunctionIncludes:\n%s", replayFuncIncludes);

  tCSLocker hold(replayLock);
  if (replayFile) fclose(replayFile);
  replayFile = fopen(DEZMOReplayFileName().Str(), "wb");
  return 1;
}

bool tPublicEnv::getDEZMOReplayProfiler(unsigned char force, const char* source) {
  if (!getDEZMOReplayProfiler()) return false;
  if (force) return true;
  tString name(source ? source : "");
  if (name.Len() == 0) {
    if (tProgram* program = callStack->__lastProgram()) name = program->srcName;
  }
  if (replaySrcIncludes) {
    if (!InSet(replaySrcIncludes, name.Str())) return false;
    if (!replayFuncIncludes) return true;
    tStackNode* node = callStack->Innermost();
    if (!node || !node->function) return true;
    return InSet(replayFuncIncludes, node->function->name());
  }
  return !replaySrcExcludes || !InSet(replaySrcExcludes, name.Str());
}

void tPublicEnv::vekPrintDEZMOReplayLog(const char* format, ...) {
  if (replayPending.Len() > 0) {
    const tString pending = replayPending;
    replayPending = tString();
    vekPrintDEZMOReplayLog("%s", pending.Str());
  }
  tCSLocker hold(replayLock);
  if (!replayFile) return;
  va_list args;
  va_start(args, format);
  vfprintf(replayFile, format, args);
  va_end(args);
  fflush(replayFile);
}

void tPublicEnv::vekPrintDEZMOReplayLogTimeStamp(const char* text, int line) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  char stamp[32];
  snprintf(stamp, sizeof stamp, "%02d:%02d:%02d:%03u", local.tm_hour, local.tm_min, local.tm_sec,
           static_cast<unsigned>(now.tv_usec / 1000));
  const tString source = InnermostSource(this);
  vekPrintDEZMOReplayLog("<%s>-%s-%d-%s\r\n", stamp, source.Str(), line, text ? text : "");
}

void tPublicEnv::DEZMOReplay_getVarName(tInstrVar* var, tLocalEnv* frame, tString& out) {
  if (!var) return;
  const tString name = var->vName(frame);
  if (name.Len() > 0)
    out += name;
  else if (var->currentLetter() == 'C')
    out += var->get_tString();
}

void tPublicEnv::DEZMOReplay_getVarValue(tInstrVar* value, tLocalEnv* frame, tString& out, tString* name) {
  if (!value) return;
  tString noName;
  int type = value->eType();
  if (type == eDirectFunctionCall) {
    auto* call = static_cast<tDirectFunctionCall*>(value);
    const tString called = Upper(call->function ? call->function->name() : "");
    if (strcmp(called.Str(), "ARRAY") == 0) {
      out = "<ARR";
      if (tStatList* args = call->args) {
        for (int i = 0; i < args->Count(); ++i) {
          tInstrVar* arg = (*args)[i];
          if (!arg || arg->currentLetter() == 'U') break;
          tString inner;
          DEZMOReplay_getVarValue(arg, frame, inner, nullptr);
          out += "[";
          out += inner;
          out += "]";
        }
      }
      out += ">";
      return;
    }
    for (const char* quiet : {"AADD", "ASIZE", "ADEL", "AINS", "AFILL", "ASORT"})
      if (strcmp(called.Str(), quiet) == 0) return;
    if (!name) name = &noName;
  }
  // An unbound local reference stands for the frame's variable of its name.
  if (type == eLocalVarRefIdConst && frame && value->currentLetter() == 'U') {
    auto* ref = static_cast<tVarRefIdConst*>(value);
    if (ref->varName) {
      const int length = frame->app ? frame->app->getVarNameLen() : 10;
      value = frame->VarList()->getVar(static_cast<int>(ref->hash), ref->varName, length, frame, 0, ref->keyPtr);
      type = value->eType();
    }
  }
  const char letter = value->currentLetter();
  if (letter == 'A' || letter == 'O') {
    if (!name || name->Len() == 0 || NamedNodeKind(type)) {
      out = ReferenceMarker(type);
      DEZMOReplay_getVarName(value, frame, out);
    } else {
      out = tString();
      if (type == eCreateDynObj && letter == 'O')
        out.sprintf("<OMI>0x%p\r\n", static_cast<void*>(value->get_tClassInstance()));
      tString dump;
      std::vector<void*> path;
      VarInfo(*name, value, replayMaxArrayLevel, -1, path, dump);
      out += "<I>";
      out += dump;
      *name = tString();
    }
  } else if (letter == 'B') {
    tCodeBlock* block = value->get_tCodeBlock();
    out = block && block->compiled ? convStr(nullptr, value) : tString("{||}");
  } else if (type == eReference) {
    out = "[E]";
    DEZMOReplay_getVarName(value, frame, out);
  } else {
    out = convStr(&baseFrame, value);
  }
  if (letter == 'C' && strncmp(out.Str(), "[E]", 3) != 0 && out.Str()[0] != '@') out = tString("\"") + out + "\"";
  if (strncmp(out.Str(), "[E]", 3) == 0) out = tString().sprintf("%s (%c) (%d)", out.Str(), letter, OwnerKind(value));
}

void tPublicEnv::DEZMOReplay_EvaluateVar(tInstrVar* target, tInstrVar* value, tLocalEnv* frame, tString& out) {
  tString name;
  DEZMOReplay_getVarName(target, frame, name);
  out = tString();
  if (name.Len() == 0) return;
  if (value && target && value != target) {
    rContent* a = target->Content();
    rContent* b = value->Content();
    const bool shared = a && b && ((a->type == 'A' && b->type == 'A' && a->data.arr == b->data.arr) ||
                                   (a->type == 'O' && b->type == 'O' && a->data.p == b->data.p));
    if (shared && (a->data.p != nullptr)) {
      out.sprintf("<V>%s = [E]%s\r\n", name.Str(), name.Str());
      return;
    }
  }
  name += tString().sprintf(" (%c) (%d)", target->currentLetter(), OwnerKind(target));
  tString text;
  DEZMOReplay_getVarValue(value, frame, text, &name);
  // A named array or object comes back as its dump alone.
  if (name.Len() > 0) {
    out = "<V>";
    out += name;
    out += " = ";
  }
  out += text;
}

void tPublicEnv::DEZMOReplay_Table(tWorkArea* area, tString& out) {
  out = tString();
  tVariableList* fields = area ? area->getVarListPointer() : nullptr;
  for (int i = 0; fields && i < fields->Count(); ++i) {
    tNamedVar* field = (*fields)[i];
    tString line;
    DEZMOReplay_EvaluateVar(field, field, &baseFrame, line);
    out += "(";
    out += area->Alias();
    out += ")->";
    out += line;
    out += "\r\n";
  }
  if (out.Len() > 2) out.Remove(out.Len() - 2, 2);
}

int tPublicEnv::DEZMOReplayStop() {
  if (!getDEZMOReplayProfiler()) return -1;
  {
    tCSLocker hold(replayLock);
    if (replayFile) fclose(replayFile);
    replayFile = nullptr;
  }
  setDEZMOReplayProfiler(0);
  DropReplaySets();
  const unsigned thread = ThreadID();
  Log(vlWarn, "[WARN ][SERVER]", thread, "Starting compressing of DEZMOReplay profile file");

  const bool browser = remoteType() == 5;
  const tString destination =
      browser && replayOutName.Len() > 0 ? replayOutName : tString("/dezmoreplay.trplay");
  tString expanded;
  ExpandPath(destination.Str(), expanded, ldAuto, true);
  const tString record = DEZMOReplayFileName();
  if (FILE* out = fopen(expanded.Str(), "wb")) {
    FILE* in = fopen(record.Str(), "rb");
    std::vector<char> buffer(kChunk + 1);
    while (in && !feof(in)) {
      const size_t got = fread(buffer.data(), 1, kChunk, in);
      buffer[got] = 0;
      tString packed;
      unsigned size = 0;
      if (!GzCompString(tString(buffer.data()), packed, size)) break;
      fprintf(out, "%04X", size);
      fwrite(packed.Str(), 1, size, out);
    }
    if (in) fclose(in);
    fclose(out);
  }
  Log(vlWarn, "[WARN ][SERVER]", thread, "Compressed successfull, starting copy of DEZMOReplay profile file");

  // A client that cannot be reached raises the exchange assertion: that is
  // a failed copy too, and the record file still goes.
  bool copied = false;
  try {
    copied = browser ? FileCopyWeb(destination.Str(), true, false) == 0
                     : FileCopyOne(expanded.Str(), replayOutName.Str(), true, true, ldServer, ldClient, true);
  } catch (tAssertException* e) {
    delete e;
  }
  if (!(glbs && glbs->keepReplayLogFile())) FileDelete(record.Str(), ldServer, false);
  if (!copied) {
    Log(vlWarn, "[WARN ][SERVER]", thread, "Error copying DEZMOReplay profile file", expanded.Str());
    return -2;
  }
  FileDelete(expanded.Str(), ldServer, false);
  Log(vlInfo, "[INFO ][SERVER]", thread, "DEZMO replay profile file copyied successfully");
  return 0;
}

// ---- Recording points ---------------------------------------------------------------------

bool ReplayActive(tLocalEnv* frame) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  return app && app->getDEZMOReplayProfiler() && app->getDEZMOReplayProfiler(0, "");
}

void ReplayVariable(tLocalEnv* frame, tInstrVar* target, tInstrVar* value, bool evenEmpty) {
  if (!target || !ReplayActive(frame)) return;
  tString line;
  frame->app->DEZMOReplay_EvaluateVar(target, value, frame, line);
  if (line.Len() > 0 || evenEmpty) frame->app->vekPrintDEZMOReplayLog("%s\r\n", line.Str());
}

void ReplayArrayAdd(tLocalEnv* frame, tInstrVar* array, tInstrVar* element) {
  if (!array || !ReplayActive(frame)) return;
  tPublicEnv* app = frame->app;
  tString name, text;
  app->DEZMOReplay_getVarName(array, frame, name);
  app->DEZMOReplay_getVarValue(element, frame, text, nullptr);
  app->vekPrintDEZMOReplayLog("<AADD>%s (%c) (%d) = %s\r\n", name.Str(), array->currentLetter(), OwnerKind(array),
                              text.Str());
}

void ReplayReturn(tLocalEnv* frame, tInstrVar* value) {
  if (!ReplayActive(frame)) return;
  tString text;
  frame->app->DEZMOReplay_getVarValue(value, frame, text, nullptr);
  frame->app->vekPrintDEZMOReplayLog("<RETURN> %s\r\n", text.Str());
}

void ReplayTimeStamp(tLocalEnv* frame, int line) {
  if (!ReplayActive(frame)) return;
  tPublicEnv* app = frame->app;
  const tString source = InnermostSource(app);
  app->vekPrintDEZMOReplayLogTimeStamp(SourceDate(app, source.Str()).Str(), line ? line : app->getSourceLine());
}

void ReplayStatement(tLocalEnv* frame, int line) {
  if (!ReplayActive(frame)) return;
  tPublicEnv* app = frame->app;
  if (app->getSourceLine() == 0 || InnermostSource(app).Len() == 0) return;
  ReplayTimeStamp(frame, line);
}

void ReplayTerm(tLocalEnv* frame, tInstrVar* term) {
  // Only a term that is a variable has a line; a constant or an expression
  // writes nothing.
  if (!term || (!dynamic_cast<tCreateVarAbs*>(term) && term->eType() != eMemVar)) return;
  ReplayVariable(frame, term, term);
}

void ReplayWrite(tPublicEnv* app, const tString& text) {
  if (app && text.Len() > 0) app->vekPrintDEZMOReplayLog("%s", text.Str());
}

void ReplayOutScope(tPublicEnv* app, tLocalEnv* frame, int kind) {
  tVariableList* vars = frame ? frame->getVarListPointer() : nullptr;
  for (int i = 0; vars && i < vars->Count(); ++i) {
    tNamedVar* var = (*vars)[i];
    app->vekPrintDEZMOReplayLog("<OutScope>%s (%c) (%d)\r\n", var->varName ? var->varName : "", var->currentLetter(),
                                kind);
  }
}

void ReplayCallEntry(tPublicEnv* app, const tString& entry, const tString& arguments) {
  if (app->getDEZMOReplayProfiler(0, "")) {
    app->vekPrintDEZMOReplayLog("%s%s", entry.Str(), arguments.Str());
    return;
  }
  app->replayPending += entry;
}

void ReplayCallExit(tPublicEnv* app, const char* name, const tString& exitLine) {
  tString& pending = app->replayPending;
  if (pending.Len() == 0 || !strstr(pending.Str(), name ? name : "")) {
    app->vekPrintDEZMOReplayLog("%s", exitLine.Str());
    return;
  }
  const tString entry = tString("<Push>") + (name ? name : "") + "\r\n";
  const char* last = nullptr;
  for (const char* at = strstr(pending.Str(), entry.Str()); at; at = strstr(at + 1, entry.Str())) last = at;
  if (last) pending.Remove(static_cast<int>(last - pending.Str()), entry.Len());
}
