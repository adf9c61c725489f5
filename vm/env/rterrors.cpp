// The run-time error flow of an application, its error object and the
// default error report.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <strings.h>

#include "lib_base/hosthooks.h"
#include "lib_base/logtime.h"
#include "lib_base/quitexception.h"
#include "lib_base/servername.h"
#include "lib_base/threadid.h"
#include "lib_base/tinifile.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/nodes/codeblockref.h"
#include "vm/env/debugger.h"
#include "vm/objects/errorobj.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/server/serverlog.h"
#include "vm/env/program.h"
#include "vm/env/staticenv.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/throw.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/macro.h"
#include "vm/values/namedvar.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"
#include "vm/env/workarea.h"

namespace {

// The handler blocks "{ |e| NAME(e) }": a call of the named function with
// the block's first argument, its value the block's result. The macro
// compiler would make the same block from the text.
class tHandlerCallBody : public tCodeBlockRef {
 public:
  explicit tHandlerCallBody(const char* function_) : function(function_) {}
  int eval(tLocalEnv* caller, tLocalEnv*, tArray<tInstrVar>* args, tInstrVar* result, tDebugger*) override {
    auto* list = new tStatList(1u);
    auto* argument = new tInstrVar();
    if (args && args->Count() > 1 && (*args)[1]) argument->assign(*(*args)[1]);
    list->Add(argument);
    tInterFunctionCall call(1u, nullptr, list, nullptr);
    call.SetFuncName(function.c_str());
    const int code = call.run(caller, nullptr);
    if (result) result->assign(call);
    return code;
  }

 private:
  std::string function;
};

bool DebuggerEvaluating(tDebugger* debugger) {
  if (!debugger) return false;
  tCSLocker hold(debugger->lock);
  return debugger->evaluating != 0;
}

bool EqualsNoCase(tInstrVar& value, const char* text) {
  return value.currentLetter() == 'C' && strcasecmp(value.get_tString().Str(), text) == 0;
}

// A logical true, or an object whose truth test answers true.
bool IsTrue(tInstrVar& value) {
  const char letter = value.currentLetter();
  if (letter == 'L' || letter == 'N') return (static_cast<long long>(value.get_vekdouble()) & 0xFF) != 0;
  return false;
}

bool DebuggerFirst(int severity) { return severity == 3 || severity == 5 || severity == 6; }

// What one cached macro counts for in the memory reports: its text's buffer
// and a fixed share for the entry.
unsigned CachedMacroSize(tMacroEle& entry) { return static_cast<unsigned>(entry.key.Capacity()) + 40; }

}  // namespace

void tPublicEnv::ResetResultValue() { resultValue.ValueType('U'); }

tError* tPublicEnv::getErroClass() {
  if (tClassInstance* object = errorVar.currentLetter() == 'O' ? errorVar.get_tClassInstance() : nullptr)
    if (auto* error = dynamic_cast<tError*>(object)) return error;
  tClassInterface* intf = nullptr;
  intf = baseFrame.cls(glbErrorClassName, 1);
  auto* error = new tError(intf, nullptr);
  error->Init();
  errorVar.assignObj(error);
  return error;
}

void tPublicEnv::fillErrorClasss(int severity, double genCode, const char* description, double line,
                                 const char* subsystem, const char* operation, const char*, double subCode, double) {
  tError* error = getErroClass();
  *error->Property(tError::kSeverity) = static_cast<double>(severity);
  *error->Property(tError::kGenCode) = genCode;
  *error->Property(tError::kDescription) = tString(description ? description : "");
  *error->Property(tError::kSubCode) = subCode;
  *error->Property(tError::kSubSystem) = tString(subsystem ? subsystem : "");
  *error->Property(tError::kOperation) = tString(operation ? operation : "");
  *error->Property(tError::kFilename) = tString("");
  error->setErrorSourceLine(line);
  *error->Property(tError::kErrorStack) = getExceptionStack(description, line);
  error->app = this;
}

tString tPublicEnv::getExceptionStack(const char* description, double line) {
  tString out(204800);
  tString text, stamp, user(UserName()), computer(ComputerName());
  user.Trim();
  computer.Trim();
  GetCurrentDateTime(stamp);
  text.sprintf("\nTHREAD ERROR ([%lu], %s, %s)   %s\n", static_cast<unsigned long>(ThreadID()), user.Str(),
               computer.Str(), stamp.Str());
  out = text;
  if (description) out += description;
  if (line == 0) line = getRunningSourceLine();
  if (tStackNode* innermost = callStack->Innermost()) {
    innermost->getDescr(" on ", out, static_cast<int>(line), nullptr);
    out += "\n[";
    out += getDisplayPrefix();
    out += " build: ";
    out += GetQBBuild();
    out += "]\n";
    getStackA09(out, callStack->Depth(), -1);
  }
  return out;
}

// Calls a handler block with the error object: its result lands in
// `target`. A handler that raises clears the processing flag on its way out.
static void CallHandler(tPublicEnv& app, tCodeBlock& block, tError* error, tInstrVar* target, double line,
                        bool setLine) {
  if (!block.compiled) return;
  tArray<tInstrVar> args;
  auto* self = new tInstrVar();
  self->setCB(&block);
  auto* object = new tInstrVar();
  object->assignObj(error);
  args.Add(self);
  args.Add(object);
  if (setLine) app.getRunningSourceLine() = static_cast<unsigned>(static_cast<int>(line));
  try {
    block.compiled->eval(app.getCurrentEnv() ? app.getCurrentEnv() : &app.baseFrame, block.crEnv, &args, target,
                         nullptr);
  } catch (...) {
    delete self;
    delete object;
    app.processingError = 0;
    throw;
  }
  delete self;
  delete object;
}

// The block "{ |e| NAME(e) }" made in the outermost frame.
static void CallNamedHandler(tPublicEnv& app, const char* function, tError* error, tInstrVar* target, double line) {
  tCodeBlock block(&app.baseFrame);
  block.setBody(new tHandlerCallBody(function));
  CallHandler(app, block, error, target, line, true);
  block.cbUnlink();
}

static bool RepositoryHas(tPublicEnv& app, const char* function) {
  tManagerRpo* set = app.RepositorySet();
  return set && set->FindFunctionSource(function, -1, nullptr) != nullptr;
}

tInstrVar* tPublicEnv::RecoverableException(int severity, double genCode, const char* description, double line,
                                            const char* subsystem, const char* operation, const char* extraText,
                                            double subCode, double extra) {
  ++errorCount;
  lastError.severity = severity;
  lastError.genCode = genCode;
  lastError.description = description ? description : "";
  lastError.line = line;
  lastError.operation = operation ? operation : "";
  dbSearchDisabled = 0;
  tError* error = getErroClass();
  const unsigned thread = ThreadID();
  const char* shown = description ? description : "";

  if (GetNoError()) {
    processingError = 1;
    fillErrorClasss(severity, genCode, description, line, subsystem, operation, extraText, subCode, extra);
    if (getCurrentEnv() && !IsDeleting() && RepositoryHas(*this, "ABL.getNoErrorABL")) {
      tInstrVar scratch;
      CallNamedHandler(*this, "ABL.getNoErrorABL", error, &scratch, line);
      processingError = 0;
      return &resultValue;
    }
    // Without its handler the mode does not turn this error into a nested one.
    processingError = 0;
  }
  if (IsWheneverErrorContinue()) {
    ResetResultValue();
    return &resultValue;
  }
  if (countRtError > 0) {
    if (severity >= 3)
      vekLog(vlWarn, "\n[WARN ][SERVER] [Thread %u] %s DisableRtError %s - (%i) %s\n", thread,
             vekTr("High Severity Error inside").Str(), vekTr("block").Str(), severity, shown);
    ResetResultValue();
    throw new tRtException(severity, genCode, description);
  }
  if (IsDeleting() || IsQuitting()) {
    vekLog(vlWarn,
           IsDeleting() ? "\n[WARN ][SERVER] [Thread %u] %s PublicEnv::DONE - (%i) %s\n"
                        : "\n[WARN ][SERVER] [Thread %u] %s tPublicEnv::QUIT - (%i) %s\n",
           thread, vekTr("Unexpected Error on").Str(), severity, shown);
    ResetResultValue();
    return &resultValue;
  }
  tDebugger* dbg = Debugger();
  if (processingError) {
    if (strstr(shown, "Memory Allocation Failure")) {
      tString stamp;
      GetCurrentDateTime(stamp);
      vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s\n", stamp.Str(), vekTr("[Thread ").Str(), thread,
             vekTr("] APPLICATION SHUTDOWN DUE UNRECOVERABLE MEMORY ALLOCATION FAILURE").Str());
      TerminateAll(1);
    }
    tString text(shown);
    text += "\n( PREVIOUS ERROR : ";
    const tString previous = error->getErrorDescription();
    text += previous.Len() > 0 ? previous : tString("NOT REGISTERED");
    text += " )\n";
    if (dbg && !DebuggerEvaluating(dbg)) {
      dbg->RecoverableException(this, severity, genCode, text.Str(), line);
    } else {
      showException(text.Str(), severity, line, 0, nullptr);
    }
    quitting = 1;
    throw new tQuitException();
  }
  if (dbg && DebuggerEvaluating(dbg)) return &resultValue;
  if (DebuggerFirst(severity) && dbg) {
    dbg->RecoverableException(this, severity, genCode, shown, line);
    return &resultValue;
  }

  processingError = 1;
  fillErrorClasss(severity, genCode, description, line, subsystem, operation, extraText, subCode, extra);
  if (InsideTry()) {
    // Inside TRY the CATCH takes the error, whether or not RTErrHandler
    // exists; a THROW raises its own exception after this returns.
    processingError = 0;
    errorPending = 1;
    if (severity != 7) throw new tNorelThrow(static_cast<unsigned>(line));
    return &resultValue;
  }
  if (getCurrentEnv() && RepositoryHas(*this, "RTErrHandler")) {
    ResetResultValue();
    if (!getRudexApp()) CallNamedHandler(*this, "RtErrHandler", error, &resultValue, line);
    if (IsTrue(resultValue)) {
      processingError = 0;
      return &resultValue;
    }
  }
  const bool blocksApply = !DebuggerFirst(severity) && !IsDeleting();
  const bool errorBlockSet = errorBlockSlot.compiled != nullptr;
  const bool sysBlockSet = sysBlockSlot.compiled != nullptr;
  if (errorBlockSet && blocksApply) {
    ResetResultValue();
    CallHandler(*this, errorBlockSlot, error, &resultValue, line, true);
  } else if (!errorBlockSet && getCurrentEnv() && sysBlockSet && blocksApply) {
    ResetResultValue();
    CallHandler(*this, sysBlockSlot, error, &resultValue, line, false);
  }
  const bool asksDefault =
      EqualsNoCase(resultValue, "NODIALOGDEFERRORPROC") || EqualsNoCase(resultValue, "DEFAULTERRORPROC");
  if (!asksDefault && (errorBlockSet || sysBlockSet) && blocksApply) {
    processingError = 0;
    return &resultValue;
  }
  if (dbg && !DebuggerEvaluating(dbg)) {
    dbg->RecoverableException(this, severity, genCode, shown, line);
    processingError = 0;
    return &resultValue;
  }
  showException(shown, severity, line, EqualsNoCase(resultValue, "NODIALOGDEFERRORPROC") ? 1 : 0, nullptr);
  processingError = 0;
  return &resultValue;
}

tInstrVar* tPublicEnv::UnRecoverableException(int, double genCode, const char* description, double line,
                                              const char*, const char*, const char*, double, double) {
  tDebugger* dbg = Debugger();
  if (dbg && DebuggerEvaluating(dbg)) {
    dbg->UnRecoverableException(3, genCode, description, line);
    return &resultValue;
  }
  return RecoverableException(3, 56, description, 0, nullptr, nullptr, nullptr, 0, 0);
}

void tPublicEnv::setCBKeyBlock(tInstrVar& value) {
  tCodeBlock* block = value.currentLetter() == 'B' ? value.get_tCodeBlock() : nullptr;
  if (block)
    keyBlock.setCB(block);
  else
    keyBlock.ValueType('U');
}

// ---- The default report -----------------------------------------------------------------------

tString tPublicEnv::ErrorLogPath() {
  tString root, start;
  if (ini) {
    ini->ReadString(EnvServer(), "ROOTPATH", "", root);
    ini->ReadString(EnvServer(), "STARTPATH", "", start);
  }
  tString path(root);
  if (path.Len() > 0 && path[path.Len() - 1] != '/') path += "/";
  const char* s = start.Str();
  if (*s == '/') ++s;
  path += s;
  if (*s && s[strlen(s) - 1] != '/') path += "/";
  path += "error.log";
  return path;
}

tString tPublicEnv::getExceptionEnv(bool memoryDetails) {
  tString out(204800);
  stackMemInfo summary;
  stackMemInfo* totals = memoryDetails ? &summary : nullptr;
  tString vars;
  out += "Publicas\n";
  baseFrame.getVars(vars, memoryDetails ? 1 : 0, totals);
  out += vars;
  out += "\n";
  for (int i = 0; i < callStack->Count(); ++i) {
    tStackNode& node = (*callStack)[i];
    out += "STACK ";
    node.getDescr("", out, 0, nullptr);
    out += "\n";
    for (tLocalEnv* frame : {node.local, node.privateFrame}) {
      if (!frame) continue;
      vars = tString();
      frame->getVars(vars, memoryDetails ? 1 : 0, totals);
      out += vars;
    }
    out += "\n";
  }
  if (memoryDetails) {
    for (int i = 0; i < programs.Count(); ++i) {
      tProgram* program = programs[i];
      vars = tString();
      if (tLocalEnv* statics = program ? program->staticEnv() : nullptr)
        statics->getVars(vars, 1, totals);
      if (vars.Len() == 0) continue;
      out += "Static variables from ";
      out += program->SrcName(nullptr);
      out += "\n";
      out += vars;
    }
    GetExtraInfo(out, &summary);
  }
  return out;
}

void tPublicEnv::GetExtraInfo(tString& text, stackMemInfo* summary) {
  tString line;
  text += "\n------------------------ ADITIONAL MEMORY INFO - RUNNING ENV ----------\n";
  unsigned constSize = 0;
  const int constCount = constList ? constList->Count() : 0;
  for (int i = 0; i < constCount; ++i)
    if (tInstrVar* value = (*constList)[i]) value->getSizeInfo(constSize);
  line.sprintf("Constant List Count ..... %8d Size %10u Bytes\n", constCount, constSize);
  text += line;
  unsigned macroSize = 0;
  const int macroCount = macroArray ? macroArray->Count() : 0;
  for (int i = 0; i < macroCount; ++i) macroSize += CachedMacroSize(*(*macroArray)[i]);
  line.sprintf("Macro Array Cache Count . %8d Size %10u Bytes\n", macroCount, macroSize);
  text += line;
  line.sprintf("Program List Count ...... %8d\n", programs.Count());
  text += line;
  if (summary) {
    static const char* const labels[10] = {"Unscoped .......", "Public .........", "Private ........",
                                           "Static .........", "Local ..........", "DB .............",
                                           "Class ..........", "Local CodeBlock ", "Local Macro ....",
                                           "Local Macro ...."};
    text += "\n------------------------ SUMMARY MEMORY INFO - VARIABLES --------------\n";
    for (int kind = 0; kind < 10; ++kind) {
      line.sprintf("%s %8d Size %10u Bytes\n", labels[kind], static_cast<int>(summary->kinds[kind].count),
                   summary->kinds[kind].size);
      text += line;
    }
  }
  text += "-----------------------------------------------------------------------\n";
}

tString tPublicEnv::getMemoryStack() {
  tString out("\n------------------------ MEMORY STACK ---------------------------------\n");
  for (int i = callStack->Depth(); i >= 0; --i) {
    const int line = i == callStack->Depth() ? static_cast<int>(getRunningSourceLine()) : (*callStack)[i + 1].line;
    (*callStack)[i].getDescr("CALL ", out, line, nullptr);
  }
  out += "-----------------------------------------------------------------------\n";
  return out;
}

namespace {

// A new row appended to an array value.
tVarList* NewRow(tInstrVar& result) {
  if (result.currentLetter() != 'A' || !result.get_tVarList()) result.ValueType('A');
  tInstrVar* row = result.get_tVarList()->newEle();
  row->ValueType('A');
  return row->get_tVarList();
}

void Put(tVarList* row, const char* text) { *row->newEle() = tString(text ? text : ""); }
void Put(tVarList* row, double number) { *row->newEle() = number; }

const char* TypeName(char letter) {
  switch (letter) {
    case 'O': return "Objeto";
    case 'C': return "String";
    case 'A': return "Array";
    case 'B': return "Codeblock";
    default: return "Outros";
  }
}

}  // namespace

void tPublicEnv::generateMemoryInfo(tLocalEnv* frame, tInstrVar& rows, tStackNode* element, const char* scope,
                                    unsigned threadId, const char* programName) {
  tVariableList* list = frame ? frame->getVarListPointer() : nullptr;
  if (!list) return;
  tString program, function;
  if (element) {
    auto* user = dynamic_cast<tInterFunctionAbs*>(element->function);
    auto* owner = user ? dynamic_cast<tProgram*>(user->program) : nullptr;
    program = owner ? owner->srcName : tString("-");
    const char* name = element->function ? element->function->name() : nullptr;
    function = name ? name : "";
  } else {
    program = programName ? programName : "?";
    function = "?";
  }
  for (int i = 0; i < list->Count(); ++i) {
    tNamedVar* var = (*list)[i];
    if (!var) continue;
    unsigned size = 0;
    var->getSizeInfo(size);
    tVarList* row = NewRow(rows);
    Put(row, static_cast<double>(threadId));
    Put(row, scope);
    Put(row, TypeName(var->currentLetter()));
    Put(row, program.Str());
    Put(row, function.Str());
    Put(row, var->varName);
    Put(row, static_cast<double>(size));
  }
}

void tPublicEnv::printMemoryUsePerThread(tInstrVar& result, unsigned threadId) {
  for (int i = callStack->Depth(); i >= 0; --i)
    if ((*callStack)[i].local) generateMemoryInfo((*callStack)[i].local, result, &(*callStack)[i], "LOCAL", threadId, nullptr);
  for (int i = callStack->Depth(); i >= 0; --i)
    if ((*callStack)[i].privateFrame)
      generateMemoryInfo((*callStack)[i].privateFrame, result, &(*callStack)[i], "PRIVATE", threadId, nullptr);
  for (int i = 0; i < programs.Count(); ++i)
    if (tProgram* program = programs[i])
      generateMemoryInfo(program->staticEnv(), result, nullptr, "STATIC", threadId, program->srcName.Str());
  // No environment joins another yet: the MODULAR rows of a joined one are absent.
  generateMemoryInfo(&baseFrame, result, nullptr, "PUBLIC", threadId, nullptr);
  for (int i = 0; macroArray && i < macroArray->Count(); ++i) {
    tVarList* row = NewRow(result);
    for (const char* column : {"-", "Macro", "-", "-", "-"}) Put(row, column);
    Put(row, static_cast<double>(CachedMacroSize(*(*macroArray)[i])));
  }
  for (int i = 0; i < programs.Count(); ++i) {
    tProgram* program = programs[i];
    tStaticEnv* statics = program ? program->staticEnv() : nullptr;
    tClassInterfaceList* classList = statics ? &statics->ClassList() : nullptr;
    for (int c = 0; classList && c < classList->Count(); ++c) {
      tClassInterface* cls = (*classList)[c];
      if (!cls || cls->native || !cls->program) continue;
      tVarList* row = NewRow(result);
      Put(row, static_cast<double>(threadId));
      Put(row, "?");
      Put(row, "ClassInterface");
      Put(row, "?");
      Put(row, "?");
      Put(row, cls->className.Str());
      Put(row, static_cast<double>((cls->methods.Count() + cls->members.Count()) * 72));
    }
  }
}

void tPublicEnv::recLockPerThread(tInstrVar& result) {
  tDBEnv* db = baseFrame.dbEnv;
  if (!db || !db->index) return;
  for (int i = 0; i < db->index->Count(); ++i) {
    tWorkArea* area = (*db->index)[i];
    tFile* file = area ? area->Table() : nullptr;
    if (!file) continue;
    for (unsigned long record : file->getLockList()) {
      tVarList* row = NewRow(result);
      Put(row, static_cast<double>(ThreadID()));
      Put(row, file->FileName().Str());
      Put(row, static_cast<double>(record));
    }
  }
}

void tPublicEnv::showException(const char* description, int severity, double line, unsigned char noDialog,
                               tString* output) {
  if (reportGuard) return;
  reportGuard = 1;
  struct Guard {
    unsigned char& flag;
    ~Guard() { flag = 0; }
  } guard{reportGuard};

  const bool withVariables = !DebuggerFirst(severity);
  tString body(10240), user(10240);
  body = description ? description : "";
  getStack(&body, &user, line, withVariables ? 1 : 0);
  if (!initialised) user = body;
  if (ThreadType() == 22) {
    processingError = 0;
    throw new tRemoteException(user.Str());
  }
  tString report(body.Len() + 1024);
  tString head, userName(UserName()), computer(ComputerName());
  userName.Trim();
  computer.Trim();
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  head.sprintf("\nTHREAD ERROR ([%u], %s, %s)   %02d/%02d/%04d   %02d:%02d:%02d\n", ThreadID(), userName.Str(),
               computer.Str(), local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
               local.tm_sec);
  report = head;
  report += body;
  tString full(report.Len() + user.Len() + 16);
  full = report;
  full += "\n";
  full += vekTr("Stack : ");
  full += "\n";
  full += user;
  if (output) {
    *output = full;
    return;
  }
  vekprintf("\n/*-------------------------------------------------------%s"
            "-------------------------------------------------------*/\n",
            full.Str());
  const tString logPath = ErrorLogPath();
  LogError(logPath.Str(), full.Str(), false, errorMaxSize);
  if (severity <= 0) return;
  user += "\n\nMore details at ";
  user += logPath;
  user += " on server";
  if (remoteType() != -1 && !noDialog) {
    tProtocolHandler* handler = getProtocolHandler();
    if (handler && handler->Connected()) {
      handler->noinactiveerror(1);
      handler->setInactiveTimeout(endMsgTime ? endMsgTime : 5);
      MessageBox(user.Str(), "Error", 8208, false);
    }
  }
  processingError = 0;
  quitting = 1;
  throw new tQuitException();
}

int tPublicEnv::MessageBox(const char* text, const char* caption, int style, bool restoreTimeout) {
  tProtocolHandler* handler = getProtocolHandler();
  if (!handler) return -1;
  int answer = -1;
  LockStack("SVEK_MESSAGEBOX");
  try {
    handler->SVEK_MESSAGEBOX(text, caption, style, answer);
  } catch (...) {
    UnlockStack();
    throw;
  }
  UnlockStack();
  if (restoreTimeout) handler->setInactiveTimeout(endMsgTime);
  return answer;
}

// ---- User messages ------------------------------------------------------------------------------

void tPublicEnv::SendUserMsg(const char* text) {
  if (!text) return;
  tCSLocker hold(userMsgLock);
  if (userMsgs.Exists(text)) return;
  if (userMsgs.GetCount() >= 5) userMsgs.DeleteString(0);
  userMsgs.AddString(text);
}

void tPublicEnv::ClearUserMsgList() {
  tCSLocker hold(userMsgLock);
  userMsgs.ClearList();
}

void tPublicEnv::ProcessUserMsg() {
  tStringList taken;
  {
    tCSLocker hold(userMsgLock);
    if (userMsgs.GetCount() == 0) return;
    taken = userMsgs;
    userMsgs.ClearList();
  }
  for (int i = 0; i < taken.GetCount(); ++i) {
    currentUserMsg = taken.GetString(i);
    if (remoteType() != -1) MessageBox(currentUserMsg.Str(), "Message from the Administrator", 8208, false);
    currentUserMsg = tString();
  }
}
