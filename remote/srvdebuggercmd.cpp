#include "remote/srvdebuggercmd.h"

#include <cstring>
#include <new>

#include "compiler/repository/appmap.h"
#include "lib_base/assertexp.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "remote/memoryrposet.h"
#include "rudex/rudexcompiler.h"
#include "rudex/t4glprogram.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/nodes/yaccintf.h"

namespace {

using RpoMap = Halvor::RPO::tAppMap;

// The user build: the type a local session starts with.
constexpr int kBuildUser = 1;

// Words whose use like a function a syntax error of the runtime may hide,
// searched in this order (the first that fits wins).
const char* const kReservedWords[] = {
    "CDOW",     "INKEY",     "NAMESPACE", "RLOCK",    "TRANSFORM", "AADD",      "ABS",       "ACTIVATE",
    "AS",       "ASC",       "AT",        "ATTRIBUTES", "BEGIN",   "BOF",       "BREAK",     "CALIAS",
    "CALL",     "CASE",      "CDOW",      "CENTERED", "CFILIAL",   "CHR",       "CLASS",     "CMONTH",
    "COL",      "CTOD",      "DATABASE",  "DATE",     "DAY",       "DEFAULT",   "DELETE",    "DELETED",
    "DEVPOS",   "DO",        "DTOC",      "DTOS",     "ELSE",      "ELSEIF",    "EMPTY",     "END",
    "ENDFOR",   "ENDWHILE",  "ENDCASE",   "ENDDO",    "ENDIF",     "EOF",       "EXP",       "FCOUNT",
    "FIELDNAME", "FILE",     "FLOCK",     "FOR",      "FOUND",     "FROM",      "FUNCTION",  "GET",
    "HTML",     "IF",        "IIF",       "INIT",     "INSTRUCTIONS", "INT",    "LASTREC",   "LEN",
    "LET",      "LOCAL",     "LOCK",      "LOG",      "LOWER",     "LTRIM",     "MAIN",      "MAX",
    "METHOD",   "MIN",       "MONTH",     "NEXT",     "NIL",       "OF",        "ON",        "OTHERWISE",
    "PCOL",     "PCOUNT",    "PIXEL",     "POST",     "PRIVATE",   "PROCEDURE", "PROJECT",   "PROW",
    "PSAY",     "PUBLIC",    "PUT",       "RECCOUNT", "RECNO",     "REPLICATE", "RETURN",    "ROUND",
    "ROW",      "RTRIM",     "SAY",       "SCREEN",   "SECONDS",   "SELECT",    "SEQUENCE",  "SETPOS",
    "SPACE",    "SQRT",      "STATIC",    "STEP",     "STR",       "SUBSTR",    "TIME",      "TO",
    "TRIM",     "TYPE",      "UPPER",     "USER",     "VAL",       "VALTYPE",   "WEB",       "WHILE",
    "WORD",     "YEAR",      "RESTFULL",  "TEMPLATE", "STATICCALL"};
static_assert(sizeof(kReservedWords) / sizeof(kReservedWords[0]) == 125);

// "Request ignored -- <command> -- <reason>", each part translated.
tString Refusal(const char* ignored, const char* command, const char* reason) {
  tString text = vekTr(ignored);
  text += " -- ";
  text += vekTr(command);
  text += " -- ";
  text += vekTr(reason);
  return text;
}

// The text of a buffer: exactly its bytes, NUL-terminated; none gives "".
tString BufferText(const tBinaryBuffer& buffer) {
  if (!buffer.Data() || buffer.Len() <= 0) return tString();
  return tString(reinterpret_cast<const char*>(buffer.Data()), 0, static_cast<unsigned long>(buffer.Len()));
}

// The line the reserved-word analysis estimates for the text before `at`.
int EstimatedLine(const char* text, const char* at) {
  int line = text[0] == '#' ? 0 : 1;
  for (const char* p = text + 1; p < at; ++p)
    if (*p == '\n' && p[1] != '#') ++line;
  // Each file marker of a preprocessed source shifts the count by one.
  for (const char* p = strstr(text, ".GDW\"\n"); p; p = strstr(p + 6, ".GDW\"\n")) ++line;
  return line;
}

}  // namespace

tSrvDebuggerCmd::tSrvDebuggerCmd() : app(2, tPublicEnv::eNorel) { app.setBuildType(kBuildUser); }

tSrvDebuggerCmd::~tSrvDebuggerCmd() {
  Done();
  delete fourGLCompiler;
  delete messageCompiler;
  delete formCompiler;
}

void tSrvDebuggerCmd::Done() {
  if (done) return;
  done = true;
  tCSLocker hold(commandLock);
  EmptyCompiledPrograms();
  app.Done();
}

void tSrvDebuggerCmd::EnsureRepositorySet() {
  if (app.serverName.Len() == 0) app.serverName = environmentName;
  if (!app.rpoManager && !app.IsDeleting()) app.rpoManager = new tMemoryRpoSet(app.EnvServer());
}

void tSrvDebuggerCmd::EmptyCompiledPrograms() {
  while (compiledPrograms.Count() > 0) delete compiledPrograms.Remove(compiledPrograms.Count() - 1);
}

RpoMap* tSrvDebuggerCmd::CompilingMap() {
  ::tManagerRpo* set = app.RepositorySet();
  return set ? dynamic_cast<RpoMap*>(set->getMapbyType(set->CurrentCompilingType())) : nullptr;
}

void tSrvDebuggerCmd::FailedProgram(bool deleteStored) {
  RpoMap* map = CompilingMap();
  if (!map) return;
  map->addBadPrg(sourceName.Str(), BUILD_FULL);
  if (deleteStored) {
    tInstrVarStream stream(&app, 256);
    stream.deleteBtv(sourceName.Str());
  }
  tString errors;
  map->removePrg(sourceName.Str(), errors);
}

int tSrvDebuggerCmd::RVEK_DBGSTARTBUILD(tString& environment, long double, int buildType, int, unsigned char& openOk,
                                        tString& message, int& version, int& patchCount) {
  environmentName = environment;
  if (IsReqLogin() && !IsLoggedIn()) {
    openOk = 0;
    message = vekTr("the user must be logged in before start build");
    version = patchCount = 0;
    return 1;
  }
  tCSLocker hold(commandLock);
  ++commandCount;
  if (building) {
    openOk = 0;
    message = Refusal("Request ignored", "RVEK_DBGSTARTBUILD", "Already building") + " ...";
    version = patchCount = 0;
    vekLog(vlError, "\n[ERROR][SERVER] %s\n", message.Str());
    return 1;
  }
  vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s\n", vekTr("[Thread ").Str(), vekThreadId(), vekTr("] Start Build.").Str());
  EmptyCompiledPrograms();
  app.setBuildType(buildType);
  building = true;
  openOk = 1;
  return 1;
}

int tSrvDebuggerCmd::RVEK_DBGENDBUILD(unsigned char) {
  tCSLocker hold(commandLock);
  ++commandCount;
  building = false;
  return 1;
}

tString tSrvDebuggerCmd::DisplayName(tProgram* program) {
  tYaccClassAbs* parser = app.getYaccClass();
  if (parser && parser->currentSourceName() && *parser->currentSourceName()) return parser->currentSourceName();
  // The program's name is its source name with extension, without folders.
  const char* name = program->SrcName(nullptr);
  const char* slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

bool tSrvDebuggerCmd::CompileProgram(tProgram* program, const char* text, int& line, int& column,
                                     tString& message) {
  return program->compile(text, &app, line, column, message, 0, 0, 0);
}

tString tSrvDebuggerCmd::ReservedWordMessage(tString& text, int errorLine) {
  text.Upper();
  const tString copy = text;
  const char* base = copy.Str();
  for (const char* word : kReservedWords) {
    const char* at = strstr(base, word);
    if (!at || at == base) continue;
    const char* after = at + strlen(word);
    while (*after == ' ') ++after;
    if (!*after) continue;
    if (*after != '(' || at[-1] != ' ') continue;
    const int line = EstimatedLine(base, at);
    if (line >= errorLine - 2 && line <= errorLine + 2) {
      tString message;
      message.sprintf("C2003 %s (%s)", vekTr("Syntax Error - Use of reserved language word").Str(), word);
      return message;
    }
  }
  return "C2003 Syntax Error";
}

int tSrvDebuggerCmd::RVEK_DBGCOMPILE(tString& name, long double, int, tBinaryBuffer& source, unsigned char& ok,
                                     int& errorLine, tString& messages, int& errorColumn) {
  tCSLocker hold(commandLock);
  if (IsReqLogin() && !IsLoggedIn()) {
    ok = 0;
    errorLine = errorColumn = 0;
    messages = vekTr("the user must be logged in before compile");
    return 1;
  }
  ++commandCount;
  EnsureRepositorySet();
  if (!building) {
    messages = Refusal("Request ignored", "RVEK_DBGCOMPILE", "Build not started.");
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%s", messages.Str(), "\n");
    ok = 0;
    return 1;
  }
  vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s%s\n", vekTr("[Thread ").Str(), vekThreadId(), vekTr("] Compiling ").Str(),
         name.Str());
  // Receiving the source.
  try {
    name.Upper();
    sourceName = name;
    sourceText = BufferText(source);
  } catch (tAssertException* e) {
    delete e;
    ok = 0;
    errorLine = errorColumn = 0;
    messages = vekTr("Fail in the source transmission.");
    vekLog(vlError, "\n[ERROR][SERVER] %s\n", messages.Str());
    return 1;
  } catch (...) {
    ok = 0;
    errorLine = errorColumn = 0;
    messages = vekTr("Fail in the source transmission.");
    vekLog(vlError, "\n[ERROR][SERVER] %s\n", messages.Str());
    return 1;
  }

  tYaccClassAbs* parser = app.getYaccClass();
  tProgram* program = nullptr;
  try {
    program = new tProgram(sourceName.Str(), &app);
    program->fourGLFlag = fourGLFlag ? 1 : 0;
    tString message;
    EmptyCompiledPrograms();
    if (parser) parser->setMessagesSuppressed(false);
    // Only what this compile collects counts.
    app.errorsCollected = 0;
    int line = 0, column = 0;
    const bool compiled = CompileProgram(program, sourceText.Str(), line, column, message);
    if (!compiled) {
      ok = 0;
      errorLine = line;
      if (message.Len() > 0 && strncmp(message.Str(), "SS", 2) == 0) message = ReservedWordMessage(sourceText, line);
      const tString display = DisplayName(program);
      tString answer;
      if (app.errorsCollected && app.compileErrorText.Len() > 0) {
        answer = display;
        answer += message;
      } else {
        if (display.Len()) answer += display;
        answer += "(";
        answer += itostrz(errorLine);
        answer += ")   ";
        if (message.Len()) answer += message;
      }
      messages = answer;
      if (messages.Len()) vekLog(vlError, "\n[ERROR][SERVER] %s\n", messages.Str());
      errorColumn = column;
      delete program;
      program = nullptr;
    } else {
      compiledPrograms.Add(program);
      program = nullptr;
      ok = 1;
      errorLine = errorColumn = 0;
      const int warnings = parser ? parser->warningCount() : 0;
      if (warnings > 0) {
        tString answer;
        for (int i = 0; i < warnings; ++i) {
          answer += "\r\n";
          answer += DisplayName(compiledPrograms[compiledPrograms.Count() - 1]);
          answer += parser->warning(i);
        }
        messages = answer;
      }
      if (messages.Len()) vekLog(vlError, "\n[ERROR][SERVER] %s %s\n", "Warning messages", messages.Str());
    }
  } catch (tAssertException* e) {
    delete program;
    EmptyCompiledPrograms();
    tString text;
    text.sprintf("%s (%s) %s %s %s %u", vekTr("Fail in the source compilation").Str(),
                 e->message && *e->message ? e->message : "assert failed", vekTr("at file").Str(),
                 e->file ? e->file : "", vekTr("line").Str(), e->line);
    delete e;
    ok = 0;
    errorLine = errorColumn = 0;
    messages = text;
    vekLog(vlError, "\n[ERROR][SERVER] %s\n", messages.Str());
    FailedProgram(false);
  } catch (...) {
    delete program;
    EmptyCompiledPrograms();
    ok = 0;
    errorLine = errorColumn = 0;
    messages = vekTr("Fail in the source compilation.");
    vekLog(vlError, "\n[ERROR][SERVER] %s\n", messages.Str());
  }
  if (parser) parser->setMessagesSuppressed(true);
  return 1;
}

int tSrvDebuggerCmd::RVEK_DBGCOMPILE4GL(tString& name, long double dateTime, int checksum, tBinaryBuffer& source,
                                        TMemoryStream& answer) {
  tCSLocker hold(commandLock);
  ++commandCount;
  if (!building) {
    const tString text = Refusal("Request ignored", "RVEK_DBGCOMPILE4GL", "Build not started.");
    answer.WriteVEKBoolean(0, -1);
    answer.WriteVEKString(text, -1);
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%s", text.Str(), "\n");
    return 1;
  }
  vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s%s\n", vekTr("[Thread ").Str(), vekThreadId(), vekTr("] Compiling ").Str(),
         name.Str());
  tString work;
  try {
    name.Upper();
    sourceName = name;
    const char* bytes = reinterpret_cast<const char*>(source.Data());
    const int length = bytes ? source.Len() : 0;
    int start = 0;
    while (start < length && bytes[start] == ' ') ++start;
    if (start >= length || bytes[start] == '\0') {
      answer.WriteVEKBoolean(0, -1);
      answer.WriteVEKString(vekTr("The program file is empty."), -1);
      vekprintf("\n%s %s\n", vekTr("Ignoring empty source").Str(), name.Str());
      return 1;
    }
    // The text runs to the buffer's first zero byte.
    const void* zero = memchr(bytes + start, 0, static_cast<size_t>(length - start));
    const int end = zero ? static_cast<int>(static_cast<const char*>(zero) - bytes) : length;
    work = tString(bytes + start, 0, static_cast<unsigned long>(end - start));
    work += "\r\n\r\n";
  } catch (tAssertException* e) {
    delete e;
    answer.WriteVEKBoolean(0, -1);
    answer.WriteVEKString(vekTr("Fail in the source transmission."), -1);
    answer.WriteVEKInt(0, -1);
    return 1;
  } catch (...) {
    answer.WriteVEKBoolean(0, -1);
    answer.WriteVEKString(vekTr("Fail in the source transmission."), -1);
    answer.WriteVEKInt(0, -1);
    return 1;
  }

  t4GLProgram* program = nullptr;
  try {
    EnsureRepositorySet();
    sourceName.RTrim();
    program = new t4GLProgram(sourceName.Str(), &app);
    program->fourGLFlag = 1;
    tString error;
    EmptyCompiledPrograms();
    const char* afterFirst = sourceName.Len() > 1 ? sourceName.Str() + 1 : "";
    RudexCompilerBase* compiler = nullptr;
    if (strstr(afterFirst, ".4GL")) {
      if (!fourGLCompiler) fourGLCompiler = new RudexCompiler(program, &app, 0);
      if (useFourGLIncludes) {
        fourGLCompiler->includeFolders = fourGLIncludes;
        fourGLCompiler->includeLoader = load4GLInclude;
      } else {
        fourGLCompiler->includeLoader = nullptr;
      }
      compiler = fourGLCompiler;
    } else if (strstr(afterFirst, ".MSG")) {
      if (!messageCompiler) messageCompiler = new RudexMsgCompiler(program, &app);
      compiler = messageCompiler;
    } else if (strstr(afterFirst, ".PER")) {
      if (!formCompiler) formCompiler = new RudexFormCompiler(program, &app);
      compiler = formCompiler;
    }
    if (compiler) {
      compiler->Init(program);
      if (compiler->compileStr(sourceName.Str(), work.Str(), error, 0)) {
        answer.WriteVEKBoolean(1, -1);
        answer.WriteVEKInt(0, -1);
      } else {
        vekprintf("%s%s", error.Str(), "\n");
        answer.WriteVEKBoolean(0, -1);
        answer.WriteVEKString(error, -1);
      }
    } else {
      unsigned char ok = 0;
      int line = 0, column = 0;
      // The Norel compile keeps its own program; this one is not needed.
      RVEK_DBGCOMPILE(sourceName, dateTime, checksum, source, ok, line, error, column);
      answer.WriteVEKBoolean(ok != 0, -1);
      answer.WriteVEKString(error, -1);
      if (!ok) vekprintf("%s%s", error.Str(), "\n");
    }
    delete program;
  } catch (tAssertException* e) {
    delete program;
    tString text;
    text.sprintf("%s\n%s %s %s %u\n",
                 e->message && *e->message ? e->message : vekTr("*** ASSERT FAILED ***").Str(),
                 vekTr("Called from").Str(), e->file ? e->file : "", vekTr("line").Str(), e->line);
    delete e;
    answer.WriteVEKBoolean(0, -1);
    answer.WriteVEKString(text, -1);
    FailedProgram(true);
    vekprintf("%s%s%s%s\n", vekTr("*** RVEK_DBGCOMPILE4GL : Source ").Str(), sourceName.Str(), vekTr(" Error ").Str(),
              text.Str());
  } catch (...) {
    delete program;
    answer.WriteVEKBoolean(0, -1);
    answer.WriteVEKString(vekTr("Fail in the source compilation."), -1);
    FailedProgram(true);
    vekprintf("%s%s%s\n", vekTr("*** RVEK_DBGCOMPILE4GL : Source ").Str(), sourceName.Str(),
              vekTr(" Error (Fail in the source compilation.)").Str());
  }
  return 1;
}

int tSrvDebuggerCmd::RVEK_DBGCOMPILEX4GL(tString& name, long double dateTime, int checksum, tBinaryBuffer& source,
                                         unsigned char& ok, tString& messages) {
  tCSLocker hold(commandLock);
  ++commandCount;
  TMemoryStream answer;
  RVEK_DBGCOMPILE4GL(name, dateTime, checksum, source, answer);
  if (answer.Position() > 0) {
    answer.Position(0);
    ok = answer.ReadVEKBoolean(-1, false) ? 1 : 0;
    messages = answer.ReadVEKString(-1, false);
  }
  return 1;
}

void RegisterLocalBuildSession() {
  glbBuildSessionFactory = []() -> tBuildSessionAbs* { return new (std::nothrow) tSrvDebuggerCmd(); };
}
