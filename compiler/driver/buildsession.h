// The build session the compiler driver compiles through: the build commands
// a remote editor sends to an application server, called here as virtual
// operations of a local session object. The session class lives above the
// compiler (remote/) and registers its factory when it is linked in.
#pragma once

#include "lib_base/memstream.h"
#include "lib_base/stringz.h"
#include "lib_base/tbinarybuffer.h"

class tPublicEnv;

class tBuildSessionAbs {
 public:
  virtual ~tBuildSessionAbs() = default;

  // Finishes the session; called once before deletion.
  virtual void Done() = 0;
  // Whether the commands require a login first.
  virtual void SetReqLogin(bool required) = 0;
  // The session's application environment.
  virtual tPublicEnv* Env() = 0;
  // Gives the environment its repository set when it has none and is not
  // being deleted.
  virtual void EnsureRepositorySet() = 0;

  // ---- Build commands --------------------------------------------------------
  // Each returns 1 when handled. A command this session does not provide
  // warns "Unhandled Message(<name>). Ignoring..." and changes no output.
  virtual int RVEK_DBGSTARTBUILD(tString& environment, long double dateTime, int buildType, int defragRpo,
                                 unsigned char& openOk, tString& message, int& version, int& patchCount);
  virtual int RVEK_DBGENDBUILD(unsigned char abort);
  virtual int RVEK_DBGSETSIGNINFO(tString& signType, tBinaryBuffer& key, tString& digest, tString& hsmModule,
                                  tString& hsmSlot, tString& passPhrase, tString& msg, unsigned char& ok);
  virtual int RVEK_DBGCOMPILE(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                              unsigned char& ok, int& errorLine, tString& messages, int& errorColumn);
  virtual int RVEK_DBGCOMPILE4GL(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                                 TMemoryStream& answer);
  virtual int RVEK_DBGCOMPILEX4GL(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                                  unsigned char& ok, tString& messages);
  virtual int RVEK_DBGCMPBUILDED(tString& name, long double dateTime, int checksum, tBinaryBuffer& source,
                                 unsigned char& ok, int& line, tString& msg, int& column);
  virtual int RVEK_DBGSAVERES(tString& name, long double dateTime, int checksum, tBinaryBuffer& data,
                              unsigned char& ok, tString& msg);

  // ---- Set by the compiler driver ----------------------------------------------
  tString environmentName;
  // Every program the source compile builds is marked 4GL.
  bool fourGLFlag = false;
  // 4GL programs load their include files from `fourGLIncludes`.
  bool useFourGLIncludes = false;
  tString fourGLIncludes;

 protected:
  // The warning of a command this session does not provide; returns 1.
  static int Unhandled(const char* command);
};

// Makes a local build session (build type 1, no environment name); set by
// the session's folder when it is linked in. While it is null the driver has
// no session and its runs fail.
using tBuildSessionFactory = tBuildSessionAbs* (*)();
extern tBuildSessionFactory glbBuildSessionFactory;
