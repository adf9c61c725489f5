// tSrvDebuggerCmd: one build-command session. An application server makes one
// per remote editor connection; the compiler driver makes a local one for a
// run. Each build command is a virtual operation; the commands of one
// session run one at a time under its recursive command lock, so a command
// may call another of the same session on the same thread.
//
// Here the session is local: it has no connection, and its environment's
// repository set lives in memory (see EnsureRepositorySet).
#pragma once

#include "compiler/driver/buildsession.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"
#include "vm/env/application.h"
#include "vm/env/proglist.h"

class RudexCompiler;
class RudexMsgCompiler;
class RudexFormCompiler;
class tProgram;
namespace Halvor::RPO {
class tAppMap;
}

class tSrvDebuggerCmd : public tBuildSessionAbs {
 public:
  // Build type 1 (user), no environment name.
  tSrvDebuggerCmd();
  ~tSrvDebuggerCmd() override;
  tSrvDebuggerCmd(const tSrvDebuggerCmd&) = delete;
  tSrvDebuggerCmd& operator=(const tSrvDebuggerCmd&) = delete;

  void Done() override;
  void SetReqLogin(bool required) override { reqLogin = required; }
  bool IsReqLogin() const { return reqLogin; }
  // A local session has no user to log in.
  virtual bool IsLoggedIn() { return false; }
  tPublicEnv* Env() override { return &app; }
  // A set of one repository map kept in memory: nothing the session compiles
  // reaches a repository file. The environment takes the session's
  // environment name when it has none.
  void EnsureRepositorySet() override;

  int RVEK_DBGSTARTBUILD(tString& environment, long double dateTime, int buildType, int defragRpo,
                         unsigned char& openOk, tString& message, int& version, int& patchCount) override;
  int RVEK_DBGENDBUILD(unsigned char abort) override;
  int RVEK_DBGCOMPILE(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                      unsigned char& ok, int& errorLine, tString& messages, int& errorColumn) override;
  int RVEK_DBGCOMPILE4GL(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                         TMemoryStream& answer) override;
  int RVEK_DBGCOMPILEX4GL(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                          unsigned char& ok, tString& messages) override;

  // The text a syntax error of the runtime ("SS...") becomes: names a
  // reserved word used like a function within two lines of `errorLine`.
  // Upper-cases `text` in place.
  static tString ReservedWordMessage(tString& text, int errorLine);

  tCriticalSection commandLock;
  int commandCount = 0;
  bool building = false;
  // The program of the last successful compile, at most one (owned).
  tProgramList compiledPrograms;
  tString sourceName;
  tString sourceText;
  RudexCompiler* fourGLCompiler = nullptr;      // owned
  RudexMsgCompiler* messageCompiler = nullptr;  // owned
  RudexFormCompiler* formCompiler = nullptr;    // owned

 protected:
  // The compile of one program: the environment's parser over `text`. False
  // when it stopped; `line`, `column` and `message` tell why. A separate step
  // so that a session can see what a failing compile does.
  virtual bool CompileProgram(tProgram* program, const char* text, int& line, int& column, tString& message);

  tApplication app;

 private:
  void EmptyCompiledPrograms();
  // The file name the parser's current line belongs to, else the program's.
  tString DisplayName(tProgram* program);
  // The repository map of the kind being compiled (may be none).
  Halvor::RPO::tAppMap* CompilingMap();
  // Adds the source to the map's failed programs and drops its entries.
  void FailedProgram(bool deleteStored);
  bool reqLogin = false;
  bool done = false;
};

// Sets the compiler driver's session factory to this session.
void RegisterLocalBuildSession();
