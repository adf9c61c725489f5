// The compiler driver's tests: a build session double that records every
// command the driver sends (answering as scripted), and a fixture that runs
// the driver over a command line in a temporary folder holding the standard
// headers the pre-compile step needs.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/driver/buildsession.h"
#include "compiler/driver/norelc.h"
#include "lib_base/parsercmdline.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/env/publicenv.h"

namespace norelctest {

// Records each command as one line; compiles succeed unless scripted.
class RecordingSession : public tBuildSessionAbs {
 public:
  struct Script {
    bool startOk = true;
    std::string startError;
    // Per upper-case source name: the compile's success and message.
    std::map<std::string, std::pair<bool, std::string>> outcomes;
  };

  // Every command of every session the factory made, in order.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  static Script& script() {
    static Script s;
    return s;
  }
  // The bytes of the last source or resource handed over.
  static inline std::string lastSource;
  static int& made() {
    static int count = 0;
    return count;
  }
  static tBuildSessionAbs* Make() {
    ++made();
    return new RecordingSession();
  }

  void Done() override { Log().push_back("Done"); }
  void SetReqLogin(bool required) override { Log().push_back(std::string("SetReqLogin ") + (required ? "1" : "0")); }
  tPublicEnv* Env() override { return &env; }
  void EnsureRepositorySet() override { Log().push_back("EnsureRepositorySet"); }

  int RVEK_DBGSTARTBUILD(tString& environment, long double, int buildType, int, unsigned char& openOk,
                         tString& message, int&, int&) override {
    Log().push_back("STARTBUILD " + std::string(environment.Str()) + " " + std::to_string(buildType));
    openOk = script().startOk;
    if (!script().startError.empty()) message = script().startError.c_str();
    return 1;
  }
  int RVEK_DBGENDBUILD(unsigned char abort) override {
    Log().push_back("ENDBUILD " + std::to_string(abort));
    return 1;
  }
  int RVEK_DBGCOMPILE(tString& name, long double date, int, tBinaryBuffer& source, unsigned char& ok, int&,
                      tString& messages, int&) override {
    return Compile("COMPILE", name, date, source, ok, messages);
  }
  int RVEK_DBGCOMPILEX4GL(tString& name, long double date, int, tBinaryBuffer& source, unsigned char& ok,
                          tString& messages) override {
    return Compile("COMPILEX4GL includes=" + std::string(fourGLIncludes.Str()), name, date, source, ok, messages);
  }
  int RVEK_DBGCMPBUILDED(tString& name, long double date, int, tBinaryBuffer& source, unsigned char& ok, int&,
                         tString& messages, int&) override {
    return Compile("CMPBUILDED", name, date, source, ok, messages);
  }
  int RVEK_DBGSAVERES(tString& name, long double date, int, tBinaryBuffer& source, unsigned char& ok,
                      tString& messages) override {
    return Compile("SAVERES", name, date, source, ok, messages);
  }

 private:
  int Compile(const std::string& command, tString& name, long double date, tBinaryBuffer& source, unsigned char& ok,
              tString& messages) {
    std::string upper = name.Str();
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    Log().push_back(command + " " + name.Str() + (date == 0 ? " date=0" : " dated"));
    lastSource.assign(reinterpret_cast<const char*>(source.Data()), static_cast<size_t>(source.Len()));
    auto found = script().outcomes.find(upper);
    ok = found == script().outcomes.end() || found->second.first;
    if (found != script().outcomes.end()) messages = found->second.second.c_str();
    return 1;
  }

  tPublicEnv env;
};

std::vector<std::string> Lines(const tStringList& list);

// A driver run over a command line; "{dir}" in an argument stands for the
// fixture's folder.
class DriverTest : public HookedTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The driver over the arguments (the program name is added).
  tNorelc& Driver(const std::vector<std::string>& arguments);
  int Run(const std::vector<std::string>& arguments, const char* content = nullptr);
  // Every print of the run joined.
  static std::string Printed();
  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }

  testsupport::TempDir dir;
  std::vector<std::string> words;
  std::vector<char*> argv;
  std::unique_ptr<ParserCommandLine> commandLine;
  std::unique_ptr<tNorelc> driver;
};

}  // namespace norelctest
