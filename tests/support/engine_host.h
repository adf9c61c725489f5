// The engine test host: compiles a Norel text and runs one of its functions
// as a server would, printing what came out.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class tProtocolAbs;
class tPublicEnv;
class tIntFunctionList;

// A source written on one line for a test table: each `separator` becomes a
// line end, and the text ends with one.
inline std::string SourceLines(std::string text, char separator = '~') {
  for (char& c : text)
    if (c == separator) c = '\n';
  return text + "\n";
}

class EngineHost {
 public:
  // With `reloaded`, each compiled program is saved through the
  // compiled-object stream and read back into a fresh application (load-time
  // rewrites on) before it runs.
  explicit EngineHost(bool reloaded = false);
  // With a server INI file: the host writes one of its own (the section
  // "HOST" of its applications with their ROOTPATH, then `ini`), makes it
  // the server's INI file while it lives, and its applications, named
  // "HOST", read their settings there.
  EngineHost(bool reloaded, const std::string& ini);
  // The repositories that the server INI file `ini` names for the
  // environment (INI section) `env`.
  struct Repository {
    std::string ini;
    std::string env;
  };
  // With a repository, each compiled program is stored there by a build and
  // read back through a fresh application's repository set before it runs.
  // The host makes `ini` the server's INI file while it lives.
  explicit EngineHost(const Repository& repository);
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Compiles `source` under `sourceName` (".gdw" or ".yelk" decides the
  // dialect) and runs `function` with the numeric arguments. The result:
  // warnings as lines, then the value as text (arrays as {e1, e2}),
  // "error <code>: <description>" for a run-time error the program did not
  // handle, "unhandled BREAK <value>" (or THROW) for one that no sequence or
  // TRY took, "assertion <file>:<line> <message>" for an engine assertion
  // that left the run, "connection error <code>: <text>" for a thin-client
  // connection error, "quit" for a run that ended without an error,
  // "compile error <line>:<column> <message>"; reloaded also "save error
  // <code>: <description>" for a run-time error that ended the save (a
  // folded call); with a repository also "build failed: <reason>" or
  // "load failed: <reason>".
  std::string Run(const std::string& source, const std::string& sourceName, const std::string& function,
                  const std::vector<double>& args = {});
  // Runs `function` of the program stored as `sourceName` in the host's
  // repository, loaded by a fresh application through its repository set.
  // The result as Run's, or "load failed: <reason>".
  std::string RunStored(const std::string& sourceName, const std::string& function,
                        const std::vector<double>& args = {});

  // Called with every application the host makes (the compiling one and the
  // one a reloaded program runs in), so that a test can register built-ins
  // of its own where the compiler and the reader look them up.
  static void (*prepareApp)(tPublicEnv* app);

  // The thin client of every application the host makes from now on (none:
  // the applications have no session, and asking for one is an assertion).
  void SetClient(tProtocolAbs* client);

  // A reloaded host only: compiles `source` and files it in the repository
  // under `sourceName` with its functions, so that programs run later find
  // them there. "" or "compile error ...".
  std::string Store(const std::string& source, const std::string& sourceName);

  // The error log the host's applications wrote ("" while there is none).
  std::string ErrorLog() const;

 private:
  void Start(bool reloaded, const std::string* ini);

  struct State;
  State* state;
};

// The process-wide built-in list, for as long as one lives, holding only
// what the given family registration routines add, each called with its id
// base from the family table (vm/server/builtinreg.h).
class HostFamilies {
 public:
  explicit HostFamilies(std::initializer_list<void (*)(int)> routines);
  ~HostFamilies();
  HostFamilies(const HostFamilies&) = delete;
  HostFamilies& operator=(const HostFamilies&) = delete;

 private:
  tIntFunctionList* saved;
};
