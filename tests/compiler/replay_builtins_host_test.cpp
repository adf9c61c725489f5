// The replay built-in and the array built-ins under replay, in compiled
// programs: a program switches its own recording on and off, and the array
// built-ins leave their lines in the trace.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "host_builtin.h"
#include "lib_base/diskman.h"
#include "tests/support/engine_host.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/replay_trace.h"
#include "vm/server/builtinreg.h"
#include "vm/env/publicenv.h"

namespace {

// The folder of the server files of the host's applications.
std::string& ServerRoot() {
  static std::string root;
  return root;
}

// REPLAYOPTIONS(): the recording's options as one text.
void PrepareApp(tPublicEnv* app) {
  app->fileSystem = std::make_unique<tDiskManLocal>("", ServerRoot().c_str());
  static HostBuiltin* options = new HostBuiltin("REPLAYOPTIONS", [](tPublicEnv* a, tStatList*, tInstrVar* r) {
    *r = tString().sprintf("%s %d %d %s", a->replayOutName.Str(), a->replayMaxArrayLevel, a->replayNestedObjects,
                           a->replayOption4.Str());
  });
  app->baseFrame.func(options, 0);
}

// Step lines with their time and date replaced by "T" and "D".
std::string Stable(const std::string& lines) {
  static const std::regex step("<\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d>-([^\\r]*)-(\\d+)-\\d+/\\d+/\\d+ \\d+:\\d+:\\d+\\r\\n");
  return std::regex_replace(lines, step, "<T>-$1-$2-D\r\n");
}

// The process-wide built-ins as a server registers them, in a list of the
// test's own.
class ReplayBuiltinsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = glbIntFuncLst;
    glbIntFuncLst = new tIntFunctionList(64);
    glbAddArrFunctions(0x2000);
    glbAddMiscFunctions(0x0500);
    ServerRoot() = root.path();
    EngineHost::prepareApp = PrepareApp;
  }
  void TearDown() override {
    EngineHost::prepareApp = nullptr;
    delete glbIntFuncLst;
    glbIntFuncLst = saved;
  }

  // What the stop left on the server, inflated.
  std::string Trace() {
    std::string plain;
    int chunks = 0;
    EXPECT_TRUE(InflateTrace(testsupport::ReadFile(root / "dezmoreplay.trplay"), plain, chunks));
    return Stable(plain);
  }

  tIntFunctionList* saved = nullptr;
  testsupport::TempDir root;
};

// "~" stands for a line break.

TEST_F(ReplayBuiltinsHostTest, AProgramRecordsItselfBetweenStartAndStop) {
  const char* source =
      "FUNCTION T()~LOCAL n := 0, r := {}~"
      "AADD(r, DEZMOReplay(.T., NIL, NIL, NIL, \"run.trplay\", 2, .T., \"opt\"))~"
      "AADD(r, DEZMOReplay(.T., NIL, NIL, NIL, \"again.trplay\"))~"
      "n := 7~AADD(r, REPLAYOPTIONS())~"
      "AADD(r, DEZMOReplay(.F.))~"
      "AADD(r, DEZMOReplay(.F.))~"
      "AADD(r, DEZMOReplay(.T.))~"
      "AADD(r, DEZMOReplay(.T., NIL, NIL, NIL, 5))~"
      "RETURN r";
  for (bool reloaded : {false, true}) {
    SCOPED_TRACE(reloaded ? "reloaded" : "compiled");
    EngineHost host(reloaded);
    // Started (1), already on (0), stopped without a client to copy to
    // (-2), stopped while off (-1), no file name twice (-1).
    EXPECT_EQ(host.Run(SourceLines(source), "src/t.gdw", "T"), "{1, 0, run.trplay 2 1 opt, -2, -1, -1, -1}");
    EXPECT_EQ(Trace(),
              "<AADD>R (A) (4) = 1\r\n"
              "<T>-src/t.gdw-4-D\r\n<AADD>R (A) (4) = 0\r\n"
              "<T>-src/t.gdw-5-D\r\n<V>N (N) (4) = 7\r\n"
              "<T>-src/t.gdw-6-D\r\n<AADD>R (A) (4) = \"run.trplay 2 1 opt\"\r\n"
              "<T>-src/t.gdw-7-D\r\n");
  }
}

TEST_F(ReplayBuiltinsHostTest, ArrayBuiltinsWriteTheirLines) {
  const char* source =
      "FUNCTION T()~LOCAL a := {3, 1}~"
      "DEZMOReplay(.T., NIL, NIL, NIL, \"x\")~"
      "AADD(a, 2)~ASORT(a)~ADEL(a, 1)~AINS(a, 2)~AFILL(a, 9, 2, 1)~ASIZE(a, 2)~"
      "DEZMOReplay(.F.)~RETURN a";
  auto dump = [](std::initializer_list<const char*> elements) {
    std::string text = "<I>A (A) (4) -> ARRAY (" + std::to_string(elements.size()) + ") [...]\r\n";
    int i = 0;
    for (const char* element : elements) text += "A (A) (4)[" + std::to_string(++i) + "] -> " + element + "\r\n";
    return text + "\r\n";
  };
  for (bool reloaded : {false, true}) {
    SCOPED_TRACE(reloaded ? "reloaded" : "compiled");
    EngineHost host(reloaded);
    EXPECT_EQ(host.Run(SourceLines(source), "src/t.gdw", "T"), "{2, 9}");
    EXPECT_EQ(Trace(), "<T>-src/t.gdw-4-D\r\n<AADD>A (A) (4) = 2\r\n"
                       "<T>-src/t.gdw-5-D\r\n" + dump({"N (1) [1]", "N (1) [2]", "N (1) [3]"}) +
                       "<T>-src/t.gdw-6-D\r\n" + dump({"N (1) [2]", "N (1) [3]", "U (3) [NIL]"}) +
                       "<T>-src/t.gdw-7-D\r\n" + dump({"N (1) [2]", "U (3) [NIL]", "N (1) [3]"}) +
                       "<T>-src/t.gdw-8-D\r\n" + dump({"N (1) [2]", "N (1) [9]", "N (1) [3]"}) +
                       "<T>-src/t.gdw-9-D\r\n" + dump({"N (1) [2]", "N (1) [9]"}) +
                       "<T>-src/t.gdw-10-D\r\n");
  }
}

// The array operations themselves, with recording off.
TEST_F(ReplayBuiltinsHostTest, ArrayBuiltinsChangeTheArray) {
  struct Case {
    const char* body;
    const char* result;
  } cases[] = {
      {"AADD(a, 4)~RETURN a", "{3, 1, 2, 4}"},
      {"RETURN AADD(a, 4)", "4"},
      {"ASORT(a)~RETURN a", "{1, 2, 3}"},
      {"ASORT(a, 2)~RETURN a", "{3, 1, 2}"},
      {"ASORT(a, 1, 2)~RETURN a", "{1, 3, 2}"},
      {"ASORT(a, 1, 3, {|x, y| x > y})~RETURN a", "{3, 2, 1}"},
      {"ADEL(a, 1)~RETURN a", "{1, 2, NIL}"},
      {"ADEL(a, 4)~RETURN a", "{3, 1, 2}"},
      {"AINS(a, 1)~RETURN a", "{NIL, 3, 1}"},
      {"AINS(a, 0)~RETURN a", "{3, 1, 2}"},
      {"AFILL(a, 0)~RETURN a", "{0, 0, 0}"},
      {"AFILL(a, 0, 2)~RETURN a", "{3, 0, 0}"},
      {"AFILL(a, 0, 2, 1)~RETURN a", "{3, 0, 2}"},
      {"ASIZE(a, 4)~RETURN a", "{3, 1, 2, NIL}"},
      {"ASIZE(a, 1)~RETURN a", "{3}"},
      {"RETURN ASIZE(a, 0)", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EngineHost host;
    EXPECT_EQ(host.Run(SourceLines(std::string("FUNCTION T()~LOCAL a := {3, 1, 2}~") + c.body), "src/t.gdw", "T"),
              c.result);
  }
}

}  // namespace
