// Execution replay of compiled programs, as compiled and as saved and read
// back: the step, call, value, return and scope lines a run leaves, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/engine_host.h"
#include "vm/env/env.h"
#include "vm/nodes/function.h"
#include "vm/env/publicenv.h"

namespace {

// The lines recorded between REPLAYON() and REPLAYOFF().
std::string& Recorded() {
  static std::string text;
  return text;
}

class ReplayOn : public tFunction {
 public:
  const char* name() override { return "REPLAYON"; }
  void execute(tPublicEnv* app, tLocalEnv*, tStatList*, tInstrVar* result) override {
    Recorded().clear();
    app->DEZMOReplayStart(nullptr, nullptr, nullptr, nullptr);
    result->setNil();
  }
};

// Takes what the record file holds and ends the recording without the
// stop's copy.
class ReplayOff : public tFunction {
 public:
  const char* name() override { return "REPLAYOFF"; }
  void execute(tPublicEnv* app, tLocalEnv*, tStatList*, tInstrVar* result) override {
    if (app->replayFile) fclose(app->replayFile);
    app->replayFile = nullptr;
    app->setDEZMOReplayProfiler(0);
    const std::string name = app->DEZMOReplayFileName().Str();
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Recorded() = text.str();
    std::remove(name.c_str());
    result->setNil();
  }
};

void RegisterReplay(tPublicEnv* app) {
  static ReplayOn* on = new ReplayOn;
  static ReplayOff* off = new ReplayOff;
  app->baseFrame.func(on, 0);
  app->baseFrame.func(off, 0);
}

// "~" stands for a line break.

// Step lines with their time and date replaced by "T" and "D"; the date
// must have its "d/m/y h:m:s" form.
std::string Stable(const std::string& lines) {
  static const std::regex step("<\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d>-([^\\r]*)-(\\d+)-\\d+/\\d+/\\d+ \\d+:\\d+:\\d+\\r\\n");
  return std::regex_replace(lines, step, "<T>-$1-$2-D\r\n");
}

class ReplayHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterReplay; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }
};

TEST_F(ReplayHostTest, ARunLeavesItsLinesInOrder) {
  const char* source =
      "FUNCTION ADD(a, b)~LOCAL s := a + b~RETURN s~"
      "FUNCTION T()~LOCAL n := 1~REPLAYON()~n := ADD(n, 2)~n += 1~REPLAYOFF()~RETURN n";
  const std::string expected =
      "<T>-src/t.gdw-7-D\r\n"
      "<Push>ADD\r\n<V>A (N) (4) = 1\r\n<V>B (N) (4) = 2\r\n"
      "<T>-src/t.gdw-2-D\r\n<V>S (N) (4) = 3\r\n"
      "<T>-src/t.gdw-3-D\r\n<RETURN> 3\r\n"
      "<Pop>ADD\r\n<OutScope>A (N) (4)\r\n<OutScope>B (N) (4)\r\n<OutScope>S (N) (4)\r\n"
      "<V>N (N) (4) = 3\r\n"
      "<T>-src/t.gdw-8-D\r\n<V>N (N) (4) = 4\r\n"
      "<T>-src/t.gdw-9-D\r\n";
  for (bool reloaded : {false, true}) {
    SCOPED_TRACE(reloaded ? "reloaded" : "compiled");
    EngineHost host(reloaded);
    EXPECT_EQ(host.Run(SourceLines(source), "src/t.gdw", "T"), "4");
    EXPECT_EQ(Stable(Recorded()), expected);
  }
}

}  // namespace
