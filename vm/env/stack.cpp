#include "vm/env/stack.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/memacct.h"
#include "lib_base/threadtype.h"
#include "lib_base/wildcard.h"
#include "lib_base/vektr.h"
#include "vm/nodes/codeblockref.h"
#include "vm/builtins/funcs.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/localenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/values/variablelist.h"

namespace {

constexpr char kStackFile[] = "stack";

tProgram* ProgramOfFunction(tFunction* function) {
  auto* user = dynamic_cast<tInterFunctionAbs*>(function);
  return user ? dynamic_cast<tProgram*>(user->program) : nullptr;
}

// The source (or the given name), ") ", the date and the time of the
// program's stored object.
void AppendSourceStamp(tString& out, tProgram* program, tString* sourceName) {
  out += "(";
  out += sourceName && sourceName->Len() > 0 ? sourceName->Str() : program->srcName.Str();
  out += ") ";
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
  if (program->objectDate != 0) {
    // Half a millisecond more, so that a stamp stored a hair below its
    // second does not show the second before.
    const long double stamp = program->objectDate + 0.5L / 86400000.0L;
    DecodeDate(stamp, year, month, day, false);
    DecodeTime(stamp, hour, minute, second, millis);
  }
  tString stamp;
  stamp.sprintf("%02lu/%02lu/%04lu %02d:%02d:%02d", static_cast<unsigned long>(day),
                static_cast<unsigned long>(month), static_cast<unsigned long>(year), hour, minute, second);
  out += stamp;
}

}  // namespace

void tStackNode::setFunct(tClassInstance* object_, tFunction* function_, int line_, tStatList* args_, int argCount_,
                          tLocalEnv* local_, tLocalEnv* privateFrame_) {
  if (function) function->DecStackRefs();
  if (function_) function_->IncStackRefs();
  function = function_;
  local = local_;
  privateFrame = privateFrame_;
  args = args_;
  argCount = argCount_;
  object = object_;
  line = line_;
}

tString tStackNode::getSourceFilename() {
  tProgram* program = function && function->eType() >= 66 ? ProgramOfFunction(function) : nullptr;
  if (!program) DoAssert(kStackFile, __LINE__, "Cannot get SourceName from Node", 0);
  return program->srcName;
}

int tStackNode::getSourceLine() {
  auto* user = dynamic_cast<tInterFunctionAbs*>(function);
  return user ? user->line : 0;
}

void tStackNode::getDescr(const char* prefix, tString& out, int atLine, tString* sourceName) {
  if (prefix) out += prefix;
  const int type = function ? function->eType() : 0;
  tProgram* program = ProgramOfFunction(function);
  switch (type) {
    case 65:
      if (function->isMethod() && object && object->ClassIntf()) {
        out += "::";
        out += object->ClassIntf()->className;
        out += ":";
      }
      out += function->name() ? function->name() : "";
      break;
    case 67:
      if (program) {
        out += function->name();
        AppendSourceStamp(out, program, sourceName);
      }
      break;
    case 68:
      if (program) {
        auto* method = static_cast<tInterMethod*>(function);
        out += method->cls ? method->cls->className.Str() : "";
        out += ":";
        out += function->name();
        AppendSourceStamp(out, program, sourceName);
      }
      break;
    case 69:
      out += function->name();
      if (program) AppendSourceStamp(out, program, sourceName);
      break;
    default: {
      tString text;
      text.sprintf("Internal Process Step - Type %d", type);
      out += text;
    }
  }
  if (prefix && atLine != 0) {
    tString text;
    text.sprintf(" line : %d", atLine);
    out += text;
  }
  out += "\n";
}

void tStackNode::getFrom(tString& out) {
  const int type = function ? function->eType() : 0;
  tProgram* program = ProgramOfFunction(function);
  switch (type) {
    case 69:
      out += "#CODEBLOCK#";
      if (!program) {
        out += " (#DYNAMIC#)";
      } else {
        out += " (";
        out += program->srcName;
        out += ")";
      }
      break;
    case 68: {
      auto* method = static_cast<tInterMethod*>(function);
      if (object && object->ClassIntf() && object->ClassIntf()->className.Len() > 0)
        out += object->ClassIntf()->className;
      else if (!object && method->cls)
        out += method->cls->className;
      else
        out += vekTr("unknown");
      out += ":";
      out += function->name();
      if (!program) {
        out += " (#UNKNOW_IMC#)";
      } else {
        out += " (";
        out += program->srcName;
        out += ")";
      }
      break;
    }
    case 67:
      out += function->name();
      out += " (";
      out += program ? program->srcName.Str() : "#UNKNOW_IFC#";
      out += ")";
      break;
    default: {
      tString text;
      text.sprintf("#INTERNAL_%d#", type);
      out += text;
    }
  }
}

void tStackNode::getParms(tString& out) {
  const int type = function ? function->eType() : 0;
  if (type < 67 || type > 69 || !local) return;
  auto* user = static_cast<tInterFunctionAbs*>(function);
  tVariableList* vars = local->VarList();
  for (int k = 0; k < user->Count(); ++k) {
    tParmDefDet* parm = (*user)[k];
    if (!parm) continue;
    tNamedVar* found = nullptr;
    for (tNamedVar* var = vars->buckets[tVariableList::hashfunc(parm->name.Str())]; var && !found; var = var->next)
      if (var->varName && strncmp(var->varName, parm->name.Str(), 10) == 0) found = var;
    if (!found) continue;
    tString line;
    line.sprintf("  Param %d: %s%s(%c) : %s\n", k + 1, found->Borrowed() ? "@" : "", parm->name.Str(),
                 found->currentLetter(), convStr(local, found).Str());
    out += line;
  }
}

void tCallStack::push(tClassInstance* object, tFunction* function, int line, tStatList* args, int argCount,
                      tLocalEnv* local, tLocalEnv* privateFrame) {
  if (!function) DoAssert(kStackFile, __LINE__, "trying to push a null function", 0);
  if (depth >= kMaxDepth) DoAssert(kStackFile, __LINE__, "stack push overflow", 0);
  // One reserve serves the usual depths without growing.
  if (nodes.capacity() == 0) nodes.reserve(64);
  ++depth;
  if (static_cast<size_t>(depth) == nodes.size()) nodes.emplace_back();
  nodes[static_cast<size_t>(depth)].setFunct(object, function, line, args, argCount, local, privateFrame);
  FindLastProgram();
}

void tCallStack::pop(tFunction* function, int line) {
  if (depth < 0 || nodes[static_cast<size_t>(depth)].function != function ||
      nodes[static_cast<size_t>(depth)].line != line)
    DoAssert(kStackFile, __LINE__, "invalid function on Pop", 0);
  nodes[static_cast<size_t>(depth)].setFunct(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr);
  --depth;
  FindLastProgram();
}

void tCallStack::FindLastProgram() {
  lastProgram = nullptr;
  for (int i = depth; i >= 0; --i) {
    tFunction* function = nodes[static_cast<size_t>(i)].function;
    const int type = function ? function->eType() : 0;
    if (type < 66 || type > 68) continue;
    lastProgram = ProgramOfFunction(function);
    return;
  }
}

// ---- The environment's services on its stack -------------------------------------------

tString tPublicEnv::getSourceFilename() {
  tStackNode* innermost = callStack->Innermost();
  return innermost ? innermost->getSourceFilename() : tString();
}

int tPublicEnv::getSourceLine() {
  tStackNode* innermost = callStack->Innermost();
  return innermost ? innermost->getSourceLine() : 0;
}

void tPublicEnv::getStackA09(tString& out, int from, int count) {
  if (from > callStack->Depth()) from = callStack->Depth();
  for (int p = from; p >= 1 && count != 0; --p, --count)
    (*callStack)[p - 1].getDescr("Called from ", out, (*callStack)[p].line, nullptr);
}

namespace {

const char* LocalFilesName(int kind) {
  // Kind 0 also means "not configured", so it names nothing.
  static const char* const names[] = {"", "ADSSERVER", "CTREE", "CTREESERVER", "SQLITE", "SQLITECLI"};
  return kind >= 0 && kind <= 5 ? names[kind] : "";
}

// "[remark: ...]" and, with memory accounting and a thread, the thread's
// stack and memory lines in the given formats.
void AppendRemarkAndMemory(tPublicEnv& env, tString& out, const char* stackFormat) {
  tString remark, text;
  env.GetRemark(remark);
  text.sprintf("[remark: %s]\n", remark.Str());
  out += text;
  if (!vekGetMemUsedActived() || env.ThreadType() < 0) return;
  text.sprintf(stackFormat, env.ThreadStackSize());
  out += text;
  const long long used = vekgetusedmem();
  // The base library keeps no peak per thread: the memory in use stands for it.
  text.sprintf("[memory: %lld bytes]\n[peak memory: %lld bytes]\n", used, used);
  out += text;
}

}  // namespace

void tPublicEnv::getStack(tString* out, tString* copy, double line, unsigned char withVariables) {
  if (!initialised || !out) return;
  if (tStackNode* innermost = callStack->Innermost()) innermost->getDescr(" on ", *out, static_cast<int>(line), nullptr);
  *out += "\n[build: ";
  *out += GetQBBuild();
  *out += "]\n[environment: ";
  *out += EnvServer();
  *out += "]\n";
  tString text;
  text.sprintf("[thread: %u]\n", vekThreadId());
  *out += text;
  tString rivud;
  if (ini) ini->ReadString(EnvServer(), "RIVUD", "", rivud);
  *out += "[rivud: ";
  *out += rivud;
  *out += "]\n[localfiles: ";
  *out += LocalFilesName(LocalFiles());
  *out += "]\n";
  AppendRemarkAndMemory(*this, *out, "[stack: %lu bytes]\n");
  if (ThreadType() >= 0) {
    *out += "[threadtype: ";
    *out += ThreadTypeStr(static_cast<eThreadType>(ThreadType()));
    *out += "]\n";
  }
  getStackA09(*out, callStack->Depth(), -1);
  if (copy) *copy = *out;
  if (withVariables && (!ini || ini->ReadBool("GENERAL", "ShowFullLog", true))) {
    *out += "\n\nVariables in use\n";
    *out += getExceptionEnv(getThreadMemLimit() + getThreadMemWarning() > 0);
  }
}

void tPublicEnv::GetEnvStack(tString& out, unsigned line) {
  tString text;
  text.sprintf("[thread: %u]\n", ThreadID());
  out += text;
  out += "[environment: ";
  out += EnvServer();
  out += "]\n";
  AppendRemarkAndMemory(*this, out, "[stack: %lu bytes]\n");
  _GetEnvStack(out, line);
}

void tPublicEnv::_GetEnvStack(tString& out, unsigned line) {
  if (line == 0) line = runningFnLine;
  tStackNode* innermost = callStack->Innermost();
  if (!innermost) return;
  innermost->getDescr("Called from ", out, static_cast<int>(line), nullptr);
  getStackA09(out, callStack->Depth(), -1);
}

void tPublicEnv::GetCalledFrom(tString& out, int depth) {
  tStackNode* innermost = callStack->Innermost();
  if (!innermost) return;
  if (runningFn) {
    out += runningFn->name() ? runningFn->name() : "";
    out += "()";
  }
  innermost->getDescr(" on ", out, static_cast<int>(runningFnLine), nullptr);
  if (depth > 0) getStackA09(out, callStack->Depth(), depth);
}

void tPublicEnv::LockStack(const char* owner) {
  stackLocked = 1;
  stackLockOwner = owner ? owner : "NULL";
}

void tPublicEnv::UnlockStack() {
  stackLocked = 0;
  stackLockOwner = tString();
}

namespace {

bool MatchesAny(const char* name, const tStringList& patterns) {
  if (!name) return false;
  tString wanted(name);
  wanted.Trim();
  wanted.Upper();
  if (wanted.Len() == 0) return false;
  for (int i = 0; i < patterns.GetCount(); ++i)
    if (Match(wanted.Str(), patterns.GetString(i))) return true;
  return false;
}

}  // namespace

bool tPublicEnv::isTraceLocks(const char* alias, const char* table) {
  return settings.traceLocks || MatchesAny(alias, traceLockAliases) || MatchesAny(table, traceLockTables);
}
