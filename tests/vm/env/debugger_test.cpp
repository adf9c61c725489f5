// The debugger base without a compiler: the consultation of running nodes,
// the breakpoint lists and their order, a paused thread holding back the
// others, and the coverage collector's counting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/platform.h"
#include "tests/vm/fake_debugger.h"
#include "vm/nodes/begseq.h"
#include "vm/env/codecoverage.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/operators.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

// Logs the node of every consultation.
class LoggingDebugger : public FakeDebugger {
 public:
  int getAction() override {
    nodes.push_back(currentNode);
    apps.push_back(publicEnv);
    return 7;  // an answer the node must not act on
  }
  std::vector<tInstrVar*> nodes;
  std::vector<tPublicEnv*> apps;
};

tInstrVar* Number(double n) {
  auto* c = new tConst();
  *c = n;
  return c;
}

TEST(DebuggerTest, EachReportingNodeConsultsOnceBeforeItsChildren) {
  tPublicEnv app;
  // (5 - 3) - (2 - 1)
  auto* left = new tSub(3u, Number(5), Number(3));
  auto* right = new tSub(4u, Number(2), Number(1));
  tSub top(3u, left, right);

  LoggingDebugger debugger;
  top.run(&app.baseFrame, &debugger);
  EXPECT_EQ(debugger.nodes, (std::vector<tInstrVar*>{&top, left, right}));
  EXPECT_EQ(debugger.apps, std::vector<tPublicEnv*>(3, &app));
  EXPECT_EQ(debugger.currentNode, right);
  EXPECT_EQ(top.get_vekdouble(), 1.0);
  EXPECT_TRUE(debugger.lock.TryEnter());  // left after each consultation
  debugger.lock.Exit();

  // No debugger: nothing is consulted and the nodes still run.
  debugger.nodes.clear();
  top.reset();
  top.run(&app.baseFrame, nullptr);
  EXPECT_TRUE(debugger.nodes.empty());
  EXPECT_EQ(top.get_vekdouble(), 1.0);
}

TEST(DebuggerTest, ANewDebuggerWaitsToStop) {
  FakeDebugger debugger;
  EXPECT_EQ(debugger.action, daStop);
  EXPECT_TRUE(debugger.active);
  EXPECT_FALSE(debugger.evaluating);
  EXPECT_EQ(debugger.publicEnv, nullptr);
  EXPECT_EQ(debugger.setAction(daRun), daRun);
  EXPECT_EQ(debugger.action, daRun);
}

std::vector<std::string> Listed(const tBrkPointList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) {
    out.push_back(std::string(list[i]->source.Str()) + ":" + std::to_string(list[i]->line) + ":" +
                  list[i]->condition.Str());
  }
  return out;
}

TEST(DebuggerTest, LineBreakpointsSortBySourceIgnoringCaseThenUnsignedLine) {
  FakeDebugger debugger;
  debugger.addBreakPoint("main.prgx", 1, nullptr);
  debugger.addBreakPoint("MAIN.PRG", 40, nullptr);
  debugger.addBreakPoint("b.prg", 0xFFFFFFFFu, nullptr);
  debugger.addBreakPoint("main.prg", 5, nullptr);
  debugger.addBreakPoint("B.PRG", 2, nullptr);
  debugger.addBreakPoint("main.prg", 5, nullptr);  // duplicates are kept
  const std::vector<std::string> expected = {"B.PRG:2:",    "b.prg:4294967295:", "main.prg:5:",
                                             "main.prg:5:", "MAIN.PRG:40:",      "main.prgx:1:"};
  EXPECT_EQ(Listed(debugger.lineBreakPoints), expected);
  EXPECT_EQ(debugger.exprBreakPoints.Count(), 0);

  const struct {
    const char* source;
    unsigned line;
    bool found;
    int index;
  } lookups[] = {
      {"Main.Prg", 40, true, 4},  {"b.prg", 2, true, 0},         {"B.prg", 0xFFFFFFFFu, true, 1},
      {"main.prg", 6, false, 4},  {"main.prgy", 0, false, 6},    {"a", 9, false, 0},
      {"MAIN.PRGX", 1, true, 5},  {"main.prg", 4, false, 2},
  };
  for (const auto& c : lookups) {
    int index = -1;
    EXPECT_EQ(debugger.lineBreakPoints.Find(c.source, c.line, index), c.found) << c.source << ":" << c.line;
    EXPECT_EQ(index, c.index) << c.source << ":" << c.line;
    EXPECT_STREQ(debugger.lineBreakPoints.keySource.Str(), c.source);
    EXPECT_EQ(debugger.lineBreakPoints.keyLine, c.line);
  }

  debugger.removeBreakPoint("MAIN.prg", 40, nullptr);
  debugger.removeBreakPoint("nowhere", 1, nullptr);  // changes nothing
  debugger.removeBreakPoint("main.prg", 5, nullptr);  // one of the two
  const std::vector<std::string> left = {"B.PRG:2:", "b.prg:4294967295:", "main.prg:5:", "main.prgx:1:"};
  EXPECT_EQ(Listed(debugger.lineBreakPoints), left);
}

TEST(DebuggerTest, BreakpointsWithoutSourceAreWatchExpressions) {
  FakeDebugger debugger;
  debugger.addBreakPoint("", 3, nullptr);  // neither a source nor a condition
  debugger.addBreakPoint(nullptr, 3, nullptr);
  EXPECT_EQ(debugger.lineBreakPoints.Count() + debugger.exprBreakPoints.Count(), 0);

  // Before any node consulted there is no frame: the conditions are kept
  // as texts and compiled on their first run.
  debugger.addBreakPoint("", 2, "x > 1");
  debugger.addBreakPoint(nullptr, 1, "X > 1");
  debugger.addBreakPoint("", 3, "y");
  debugger.addBreakPoint("", 4, "");
  EXPECT_EQ(debugger.lineBreakPoints.Count(), 0);
  EXPECT_EQ(Listed(debugger.exprBreakPoints), (std::vector<std::string>{":1:X > 1", ":2:x > 1", ":3:y", ":4:"}));
  for (int i = 0; i < debugger.exprBreakPoints.Count(); ++i)
    EXPECT_EQ(debugger.exprBreakPoints[i]->conditionCode.Count(), 0);

  // The first match by text, ignoring case; the source and line play no part.
  debugger.removeBreakPoint("", 99, "x > 1");
  EXPECT_EQ(Listed(debugger.exprBreakPoints), (std::vector<std::string>{":2:x > 1", ":3:y", ":4:"}));
  debugger.removeBreakPoint(nullptr, 0, "Y");
  debugger.removeBreakPoint(nullptr, 0, "z");
  debugger.removeBreakPoint(nullptr, 0, nullptr);
  EXPECT_EQ(Listed(debugger.exprBreakPoints), (std::vector<std::string>{":2:x > 1", ":4:"}));
  EXPECT_TRUE(debugger.exprBreakPoints.Remove(""));
  EXPECT_FALSE(debugger.exprBreakPoints.Remove("y"));
  EXPECT_FALSE(debugger.lineBreakPoints.Remove("x > 1"));
}

TEST(DebuggerTest, WithoutAnApplicationEvalRunsNothing) {
  FakeDebugger debugger;
  tBeginSequence result(0u);
  result.Add(Number(1));
  static_cast<tInstrVar&>(result) = 5.0;  // a previous evaluation's value
  debugger.eval("1 + 1", result, nullptr);
  EXPECT_EQ(result.Count(), 0);
  EXPECT_EQ(result.currentLetter(), 'U');
  EXPECT_FALSE(debugger.evaluating);
}

TEST(DebuggerTest, ItsDestructionClearsTheMainDebuggerOnlyWhenItIsIt) {
  FakeDebugger kept;
  {
    FakeDebugger other;
    VEKMainDebugger = &kept;
  }
  EXPECT_EQ(VEKMainDebugger, &kept);
  {
    auto* main = new FakeDebugger();
    VEKMainDebugger = main;
    delete main;
  }
  EXPECT_EQ(VEKMainDebugger, nullptr);
}

class ThreadLog {
 public:
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> hold(mutex);
    entries.push_back(entry);
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> hold(mutex);
    return entries;
  }

 private:
  std::mutex mutex;
  std::vector<std::string> entries;
};

// The first thread to consult pauses inside getAction until released, as
// the server debugger does while its user looks at the program.
class PausingDebugger : public FakeDebugger {
 public:
  explicit PausingDebugger(ThreadLog& log_) : log(log_) {}
  int getAction() override {
    const bool first = !pausedOnce.exchange(true);
    log.Add(first ? "first paused" : "second consulted");
    if (first) {
      std::unique_lock<std::mutex> hold(mutex);
      paused = true;
      changed.notify_all();
      changed.wait(hold, [this] { return released; });
      log.Add("first released");
    }
    return 0;
  }
  void WaitPaused() {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [this] { return paused; });
  }
  void Release() {
    std::lock_guard<std::mutex> hold(mutex);
    released = true;
    changed.notify_all();
  }

  ThreadLog& log;
  std::atomic<bool> pausedOnce{false};
  std::mutex mutex;
  std::condition_variable changed;
  bool paused = false;
  bool released = false;
};

TEST(DebuggerTest, AThreadPausedInGetActionHoldsBackTheOthers) {
  tPublicEnv app;
  ThreadLog log;
  PausingDebugger debugger(log);
  tSub first(1u, Number(5), Number(3));
  tSub second(2u, Number(2), Number(1));

  std::thread paused([&] { first.run(&app.baseFrame, &debugger); });
  debugger.WaitPaused();
  std::atomic<bool> arrived{false};
  std::thread other([&] {
    arrived = true;
    second.run(&app.baseFrame, &debugger);
    log.Add("second ran");
  });
  while (!arrived) std::this_thread::yield();
  // Give the second thread every chance to get past the debugger.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(log.Entries(), std::vector<std::string>{"first paused"});
  bool lockFree = true;
  std::thread probe([&] {
    lockFree = debugger.lock.TryEnter();
    if (lockFree) debugger.lock.Exit();
  });
  probe.join();
  EXPECT_FALSE(lockFree);

  debugger.Release();
  paused.join();
  other.join();
  EXPECT_EQ(log.Entries(),
            (std::vector<std::string>{"first paused", "first released", "second consulted", "second ran"}));
  EXPECT_EQ(second.get_vekdouble(), 1.0);
}

// ---- Coverage -------------------------------------------------------------------------------

TEST(CoverageTest, VisitsCountOncePerArrivalOnALine) {
  const struct {
    const char* what;
    std::vector<int> lines;
    std::vector<int32_t> hits;
  } cases[] = {
      {"the first visit of line 12 makes 13 counters", {12}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"a line counts again only after another line", {7, 7, 8, 7}, {0, 0, 0, 0, 0, 0, 0, 2, 1}},
      {"a one-line loop counts once", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {0, 0, 0, 1}},
      {"a lower line after a higher one", {4, 2, 4}, {0, 0, 1, 0, 2}},
  };
  for (const auto& c : cases) {
    tPrgCoverageInfo info("MAIN.PRG");
    for (int line : c.lines) info.Add(line);
    EXPECT_EQ(info.hits, c.hits) << c.what;
    EXPECT_EQ(info.lastLine, c.lines.back()) << c.what;
  }
}

TEST(CoverageTest, RecordsAreSortedByNameIgnoringCase) {
  tPrgCoverageInfoArr programs;
  tPrgCoverageInfo* main = programs.Element("main.prg");
  EXPECT_EQ(programs.Element("MAIN.PRG"), main);
  programs.Element("zeta.prg");
  programs.Element("Alpha.prg");
  programs.Element(nullptr);
  auto* duplicate = new tPrgCoverageInfo("Zeta.PRG");
  EXPECT_NE(programs.Add(duplicate), duplicate);  // the existing record answers
  delete duplicate;
  EXPECT_EQ(programs.Add(nullptr), nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < programs.Count(); ++i) names.push_back(programs[i]->name.Str());
  EXPECT_EQ(names, (std::vector<std::string>{"", "Alpha.prg", "main.prg", "zeta.prg"}));
  EXPECT_EQ(main->lastLine, -1);
  EXPECT_TRUE(main->hits.empty());
}

// A collector consulted by nodes of a function of the program "Main.prg".
class CollectorTest : public ::testing::Test {
 public:
  CollectorTest() {
    program.SrcName("Main.prg");
    other.SrcName("MAIN.PRG");
    function.program = &program;
    otherFunction.program = &other;
  }
  ~CollectorTest() override {
    while (app.callStack->Count() > 0) app.callStack->pop(app.callStack->Innermost()->function, 0);
    function.program = nullptr;
    otherFunction.program = nullptr;
  }
  void Enter(tFunction* f) { app.callStack->push(nullptr, f, 0, nullptr, 0, nullptr, nullptr); }
  void Reach(int line) {
    tConst node(static_cast<unsigned>(line));
    DebuggerStep(&coverage, &app.baseFrame, &node);
  }
  std::vector<int32_t> Hits(const char* name) {
    for (int i = 0; i < coverage.programs.Count(); ++i)
      if (_stricmp(coverage.programs[i]->name.Str(), name) == 0) return coverage.programs[i]->hits;
    return {};
  }

  tPublicEnv app;
  tProgram program{&app};
  tProgram other{&app};
  tInterFunction function;
  tInterFunction otherFunction;
  tCodeCoverage coverage;
};

TEST_F(CollectorTest, ConsultationsCountTheRunningProgramsLines) {
  Enter(&function);
  for (int line : {7, 7, 8, 7}) Reach(line);
  EXPECT_EQ(Hits("main.prg"), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 2, 1}));
  EXPECT_EQ(coverage.currentLine, 7);
  // A program whose name differs only in case shares the record.
  Enter(&otherFunction);
  Reach(8);
  EXPECT_EQ(coverage.programs.Count(), 1);
  EXPECT_EQ(Hits("main.prg"), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 2, 2}));
}

TEST_F(CollectorTest, NothingIsRecordedWithoutALineAProgramOrWhileDisabled) {
  const struct {
    const char* what;
    std::function<void(CollectorTest&)> setUp;
    int line;
  } cases[] = {
      {"line 0", [](CollectorTest& t) { t.Enter(&t.function); }, 0},
      {"a negative line", [](CollectorTest& t) { t.Enter(&t.function); }, -3},
      {"disabled", [](CollectorTest& t) {
         t.Enter(&t.function);
         t.coverage.enabled = false;
       }, 5},
      {"an empty call stack", [](CollectorTest&) {}, 5},
      {"a function of no program", [](CollectorTest& t) {
         t.function.program = nullptr;
         t.Enter(&t.function);
       }, 5},
      {"a program without a source name", [](CollectorTest& t) {
         t.program.SrcName("");
         t.Enter(&t.function);
       }, 5},
  };
  for (const auto& c : cases) {
    coverage.enabled = true;
    function.program = &program;
    program.SrcName("Main.prg");
    c.setUp(*this);
    Reach(c.line);
    EXPECT_EQ(coverage.programs.Count(), 0) << c.what;
    while (app.callStack->Count() > 0) app.callStack->pop(app.callStack->Innermost()->function, 0);
  }
}

TEST_F(CollectorTest, TheApplicationsCollectorIsTheAttachedDebuggerOfKindOne) {
  FakeDebugger interactive;
  app.Debugger(&interactive);
  EXPECT_EQ(app.getCoverage(), nullptr);
  app.Debugger(&coverage);
  EXPECT_EQ(app.getCoverage(), &coverage);
  app.Debugger(nullptr);
}

}  // namespace
