// The statement run protocol: how run codes travel through lists, loops
// and conditionals, the debugger consultation, the run guard and the
// shared logical constants.
#include <gtest/gtest.h>
#include "error_answer.h"
#include "test_hooks.h"
#include "lib_base/quitexception.h"

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "lib_base/assertexp.h"
#include "vm/env/appbase.h"
#include "vm/nodes/assign.h"
#include "vm/values/codeblock.h"
#include "vm/nodes/blocks.h"
#include "vm/nodes/throw.h"
#include "tests/vm/fake_debugger.h"
#include "vm/env/env.h"
#include "vm/nodes/factory.h"
#include "tests/vm/replay_recording.h"
#include "vm_fixtures.h"
#include "builtin_fixtures.h"

namespace {

// A statement that answers a fixed code and leaves a number in its value.
class Stub : public tInstrVar {
 public:
  using tInstrVar::operator=;
  explicit Stub(int code_, double mark_ = 42, std::function<void()> action_ = nullptr)
      : code(code_), mark(mark_), action(std::move(action_)) {}
  int run(tLocalEnv*, tDebugger*) override {
    ++runs;
    if (action) action();
    *this = mark;
    return code;
  }
  int code;
  double mark;
  std::function<void()> action;
  int runs = 0;
};

// A condition that holds for its first `times` runs.
class Countdown : public tInstrVar {
 public:
  using tInstrVar::operator=;
  explicit Countdown(int times_, char letter_ = 'L') : times(times_), letter(letter_) {}
  int run(tLocalEnv*, tDebugger*) override {
    const bool holds = times-- > 0;
    if (letter == 'L')
      *this = static_cast<unsigned char>(holds ? 1 : 0);
    else
      *this = holds ? 1.0 : 0.0;
    return 0;
  }
  int times;
  char letter;
};

tInstrVar* Number(double x) {
  auto* v = new tInstrVar();
  *v = x;
  return v;
}

tInstrVar* Logical(bool on) {
  auto* v = new tInstrVar();
  *v = static_cast<unsigned char>(on ? 1 : 0);
  return v;
}

// FOR over a plain counter value from `from` to `to` by `step`.
tForStmt* MakeFor(double from, double to, double step, tInstrVar* body, tInstrVar** counter = nullptr) {
  auto* loop = new tForStmt();
  auto* target = new tInstrVar();
  if (counter) *counter = target;
  auto* start = new tAssign(target);
  start->hasValue = 1;
  start->value = Number(from);
  loop->init = start;
  loop->limit = Number(to);
  loop->step = Number(step);
  loop->body = body;
  return loop;
}

class RunProtoTest : public ::testing::Test {
 protected:
  tLocalEnv* frame() { return &app.baseFrame; }
  void InsideTry() {
    app.tryDepth = 1;
    app.protectionMode = 1;
    AnswerErrorsInsideTry(app);
  }
  tPublicEnv app;
};

TEST(SharedConstantsTest, EachIsMadeOnceWhateverTheThreads) {
  std::vector<std::thread> threads;
  std::vector<tInstrVar*> seenTrue(8), seenFalse(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      seenTrue[i] = tNorelFactory::getInstrVarTrue();
      seenFalse[i] = tNorelFactory::getInstrVarFalse();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<tInstrVar*>(seenTrue.begin(), seenTrue.end()).size(), 1u);
  EXPECT_EQ(std::set<tInstrVar*>(seenFalse.begin(), seenFalse.end()).size(), 1u);
  EXPECT_NE(seenTrue[0], seenFalse[0]);
  EXPECT_TRUE(LogicalReading(*seenTrue[0]));
  EXPECT_FALSE(LogicalReading(*seenFalse[0]));
}

TEST(FactoryTest, StatementListsAndCopies) {
  std::unique_ptr<tStatList> three(tNorelFactory::getStatList(3));
  ASSERT_EQ(three->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*three)[i]->Type(), 'U');
  EXPECT_EQ(std::unique_ptr<tStatList>(tNorelFactory::getStatList(0))->Count(), 0);
  tInstrVar source(7u);
  source = tString("abc");
  std::unique_ptr<tInstrVar> copy(tNorelFactory::getInstrVar(source, 0));
  EXPECT_EQ(copy->line, 7);
  EXPECT_STREQ(copy->get_tString().Str(), "abc");
  source = tString("changed");
  EXPECT_STREQ(copy->get_tString().Str(), "abc");
  EXPECT_EQ(std::unique_ptr<tInstrVar>(tNorelFactory::getInstrVarArray())->Type(), 'A');
}

TEST(FactoryTest, ASetKeyBindingKeepsTheBlocksFrameAlive) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr);
  tCodeBlock framed(nullptr);
  framed.setCrEnv(&frame);
  const int before = frame.Refs();
  std::unique_ptr<tSetKeyItem> bound(tNorelFactory::getSetKeyItem(-28, &framed, tString("help")));
  // The item's own reference and its copy's counted binding.
  EXPECT_EQ(frame.Refs(), before + 2);
  EXPECT_EQ(bound->key, -28);
  EXPECT_STREQ(bound->cargo.Str(), "help");
  EXPECT_EQ(bound->block.Type(), 'B');
  // A block without a defining frame touches none.
  tCodeBlock loose(nullptr);
  std::unique_ptr<tSetKeyItem> free(tNorelFactory::getSetKeyItem(13, &loose, tString()));
  EXPECT_EQ(free->block.Type(), 'B');
  EXPECT_EQ(frame.Refs(), before + 2);
}

TEST(FactoryTest, A4GLCallJoinsTheTableUnbound) {
  tFunctionCallArr calls;
  std::unique_ptr<t4GLInterFunctionCall> call(tNorelFactory::get4GLInterFunctionCall(12u, &calls));
  EXPECT_EQ(call->eType(), 2130);
  EXPECT_EQ(call->line, 12);
  ASSERT_EQ(calls.Count(), 1);
  EXPECT_EQ(calls[0], call.get());
  EXPECT_EQ(call->fileName.Len(), 0);
  EXPECT_EQ(call->program, nullptr);
  call.reset();
  EXPECT_EQ(calls.Count(), 0);
}

TEST(LogicalReadingTest, NumbersCountByTheLowestByte) {
  const struct {
    double x;
    bool holds;
  } cases[] = {{1, true}, {-1, true}, {1.9, true}, {0, false}, {0.5, false}, {256, false}, {257, true}};
  for (const auto& c : cases) {
    tInstrVar v;
    v = c.x;
    EXPECT_EQ(LogicalReading(v), c.holds) << c.x;
  }
  tInstrVar text(tString("T"));
  EXPECT_FALSE(LogicalReading(text));
}

// ---- Codes through the containers ---------------------------------------------------

// What each container answers for a code its body (or branch) gave.
TEST_F(RunProtoTest, CodesPassUpAsEachContainerDecides) {
  enum Kind { kList, kFor, kWhile, kForeach, kIf, kIIf };
  const int codes[] = {0, 1, 2, 8, 64, 128, 256, 512, 1024, 2048, 4096};
  // Expected answer per code, in the order of `codes`.
  const struct {
    Kind kind;
    const char* name;
    int expected[11];
  } table[] = {
      {kList, "list", {0, 1, 2, 8, 64, 128, 256, 512, 1024, 2048, 4096}},
      {kFor, "FOR", {0, 1, 0, 0, 64, 0, 0, 0, 0, 0, 4096}},
      {kWhile, "WHILE", {0, 1, 0, 0, 64, 0, 0, 0, 0, 0, 4096}},
      {kForeach, "FOREACH", {0, 1, 2, 8, 64, 128, 256, 0, 0, 0, 0}},
      {kIf, "IF", {0, 1, 2, 8, 64, 128, 256, 512, 1024, 2048, 4096}},
      {kIIf, "IIF", {0, 1, 2, 8, 64, 128, 256, 512, 1024, 2048, 4096}},
  };
  for (const auto& row : table) {
    for (int i = 0; i < 11; ++i) {
      const int code = codes[i];
      auto* stub = new Stub(code);
      std::unique_ptr<tInstrVar> node;
      switch (row.kind) {
        case kList: {
          auto* list = new tStatList();
          list->Add(stub);
          node.reset(list);
          break;
        }
        case kFor:
          node.reset(MakeFor(1, 1, 1, stub));
          break;
        case kWhile:
        case kForeach: {
          auto* loop = row.kind == kWhile ? new tWhileStmt() : new tForeachStmt();
          loop->condition = new Countdown(1);
          loop->Add(stub);
          node.reset(loop);
          break;
        }
        case kIf:
        case kIIf: {
          auto* branch = row.kind == kIf ? static_cast<tBaseIf*>(new tIfStmt()) : new tIIfStmt();
          branch->condition = Logical(true);
          branch->thenPart = stub;
          node.reset(branch);
          break;
        }
      }
      const int answer = node->run(frame(), nullptr);
      EXPECT_EQ(answer, row.expected[i]) << row.name << " code " << code;
      // Who passes 1 or 64 up (IF also 4096, IIF every code) refers to the value.
      const bool refers = code == 1 || code == 64 || (row.kind == kIf && code == 4096) ||
                          row.kind == kIIf || row.kind == kList || row.kind == kWhile || row.kind == kForeach;
      if (refers && answer != 0) {
        EXPECT_EQ(node->get_vekdouble(), 42) << row.name << " code " << code;
      }
    }
  }
}

TEST_F(RunProtoTest, AReturnTravelsThroughNestingByReference) {
  // WHILE { FOR { IF { RETURN value } } }
  auto* ret = new tReturn(5u);
  ret->value = Number(7);
  auto* branch = new tIfStmt();
  branch->condition = Logical(true);
  branch->thenPart = ret;
  auto* body = new tStatList();
  body->Add(branch);
  tWhileStmt loop;
  loop.condition = Logical(true);
  loop.Add(MakeFor(1, 3, 1, body));
  EXPECT_EQ(loop.run(frame(), nullptr), 1);
  EXPECT_EQ(loop.get_vekdouble(), 7);
  // Without a value RETURN answers 1 and NIL.
  tReturn bare(1u);
  EXPECT_EQ(bare.run(frame(), nullptr), 1);
  EXPECT_EQ(bare.Type(), 'U');
}

TEST_F(RunProtoTest, ListsGoOnAfterZeroAndStopOnTheRest) {
  auto* first = new Stub(0, 1);
  auto* exit = new Stub(8, 2);
  auto* never = new Stub(0, 3);
  tStatList list;
  list.Add(first);
  list.Add(exit);
  list.Add(never);
  int index = 0;
  EXPECT_EQ(list.run(frame(), nullptr, index), 8);
  EXPECT_EQ(index, 2);  // 8 leaves the index past the element
  EXPECT_EQ(never->runs, 0);
  EXPECT_EQ(list.get_vekdouble(), 2);
  exit->code = 1;
  index = 0;
  EXPECT_EQ(list.run(frame(), nullptr, index), 1);
  EXPECT_EQ(index, 1);  // 1 leaves it on the element
  tStatList empty;
  EXPECT_EQ(empty.run(frame(), nullptr), 0);
  EXPECT_EQ(empty.Type(), 'U');
}

TEST_F(RunProtoTest, ForeachEndsOnCursorCodesKeepingAReturn) {
  for (int sqlCode : {-400, -349}) {
    app.getSqlErrorCode() = sqlCode;
    tForeachStmt loop;
    loop.condition = new Countdown(5);
    auto* ret = new tReturn(2u);
    ret->value = Number(9);
    loop.Add(ret);
    EXPECT_EQ(loop.run(frame(), nullptr), 1) << sqlCode;
    EXPECT_EQ(loop.get_vekdouble(), 9) << sqlCode;
    tForeachStmt plain;
    plain.condition = new Countdown(5);
    auto* body = new Stub(0);
    plain.Add(body);
    EXPECT_EQ(plain.run(frame(), nullptr), 0);
    EXPECT_EQ(body->runs, 1) << sqlCode;
  }
  app.getSqlErrorCode() = 0;
}

// ---- The debugger -----------------------------------------------------------------------

class CountingDebugger : public FakeDebugger {
 public:
  int getAction() override {
    ++consulted;
    // The lock is held while the debugger decides.
    std::thread other([&] {
      heldDuring = !lock.TryEnter();
      if (!heldDuring) lock.Exit();
    });
    other.join();
    if (throwing) throw 5;
    return 0;
  }
  bool LockFree() {
    bool free = false;
    std::thread other([&] {
      free = lock.TryEnter();
      if (free) lock.Exit();
    });
    other.join();
    return free;
  }
  int consulted = 0;
  bool heldDuring = false;
  bool throwing = false;
};

TEST_F(RunProtoTest, EachHookedStatementConsultsTheDebuggerOnce) {
  const struct {
    const char* name;
    std::function<tInstrVar*()> make;
    int consultations;
  } cases[] = {
      {"RETURN", [] { return new tReturn(1u); }, 1},
      {"label", [] { return new tLabelNorelStmt(1u); }, 1},
      {"GOTO", [] { return new tGotoNorelStmt(1u); }, 1},
      {"IF", [] {
         auto* branch = new tIfStmt();
         branch->condition = Logical(false);
         return branch;
       }, 1},
      {"WHILE", [] {
         auto* loop = new tWhileStmt();
         loop->condition = Logical(false);
         return loop;
       }, 1},
      {"EXIT", [] { return new tExit(1u); }, 2},
      {"LOOP", [] { return new tLoop(1u); }, 2},
      {"FOREACH", [] {
         auto* loop = new tForeachStmt();
         loop->condition = Logical(false);
         return loop;
       }, 0},
  };
  for (const auto& c : cases) {
    CountingDebugger debugger;
    std::unique_ptr<tInstrVar> node(c.make());
    node->run(frame(), &debugger);
    EXPECT_EQ(debugger.consulted, c.consultations) << c.name;
    if (c.consultations > 0) {
      EXPECT_TRUE(debugger.heldDuring) << c.name;
      EXPECT_EQ(debugger.publicEnv, &app) << c.name;
    }
    EXPECT_TRUE(debugger.LockFree()) << c.name;
  }
  // BREAK and THROW also consult twice before they leave.
  for (bool isThrow : {false, true}) {
    CountingDebugger debugger;
    std::unique_ptr<tBreak> node(isThrow ? new tNorelThrow(1u) : new tBreak(1u));
    // Outside TRY a THROW ends the run with its error.
    bool left = false;
    try {
      node->run(frame(), &debugger);
    } catch (tBreak&) {
      left = true;
    } catch (tQuitException* e) {
      delete e;
      app.quitting = 0;
      left = true;
    }
    EXPECT_TRUE(left) << isThrow;
    EXPECT_EQ(debugger.consulted, 2) << isThrow;
  }
}

TEST_F(RunProtoTest, TheLockIsLetGoWhenTheDebuggerThrows) {
  CountingDebugger debugger;
  debugger.throwing = true;
  tReturn node(1u);
  EXPECT_THROW(node.run(frame(), &debugger), int);
  EXPECT_TRUE(debugger.LockFree());
}

TEST_F(RunProtoTest, ABodyWithoutListConsultsBeforeEveryIteration) {
  CountingDebugger debugger;
  std::unique_ptr<tForStmt> loop(MakeFor(1, 3, 1, new Stub(0)));
  loop->run(frame(), &debugger);
  // The FOR, its start assignment, then once per iteration.
  EXPECT_EQ(debugger.consulted, 5);
}

// ---- The run guard -----------------------------------------------------------------------

TEST_F(RunProtoTest, AnAssertionBecomesError56) {
  for (unsigned char quiet : {0, 1}) {
    AnswerErrors(app);  // the error comes back
    auto* body = new Stub(0, 0, [quiet] { DoAssert("src.cpp", 12, "broken", quiet); });
    std::unique_ptr<tForStmt> loop(MakeFor(1, 2, 1, body));
    loop->body->line = 4;
    EXPECT_EQ(loop->run(frame(), nullptr), 0);
    EXPECT_EQ(body->runs, 2);  // the loop went on
    EXPECT_EQ(app.lastError.genCode, 56);
    EXPECT_EQ(app.lastError.severity, quiet ? 2 : 3);
    EXPECT_EQ(app.lastError.line, 4);
    EXPECT_STREQ(app.lastError.description.Str(), "broken in file src.cpp at line 12\n");
  }
  // An assertion without text; inside TRY the guarded node answers 4096.
  InsideTry();
  tIfStmt branch(6u);
  branch.condition = Logical(true);
  branch.thenPart = new Stub(0, 0, [] { DoAssert("f.cpp", 3, nullptr, 0); });
  EXPECT_EQ(branch.run(frame(), nullptr), 4096);
  EXPECT_STREQ(app.lastError.description.Str(), "assert failed in file f.cpp at line 3\n");
  EXPECT_EQ(app.lastError.line, 6);
}

TEST_F(RunProtoTest, AnIfConditionOfAnotherTypeIsReported) {
  AnswerErrors(app);
  tIfStmt branch(2u);
  branch.condition = new tInstrVar(tString("text"));
  auto* then = new Stub(0);
  branch.thenPart = then;
  EXPECT_EQ(branch.run(frame(), nullptr), 0);
  EXPECT_EQ(then->runs, 0);
  EXPECT_EQ(app.lastError.genCode, 56);
  EXPECT_EQ(app.lastError.severity, 2);
}

TEST_F(RunProtoTest, ConnectionErrors) {
  // Disconnection by inactivity passes the guard.
  tIfStmt branch(3u);
  branch.condition = Logical(true);
  branch.thenPart = new Stub(0, 0, [] { throw new tConnnErrorException(16, "Disconnection by inactivity"); });
  try {
    branch.run(frame(), nullptr);
    ADD_FAILURE() << "passed silently";
  } catch (tConnnErrorException* e) {
    EXPECT_EQ(e->kind, 16);
    delete e;
  }
  // Others are reported when the application shows sync errors: the
  // report ends the application.
  app.getGlobalShowSyncErrorStack() = 1;
  static_cast<Stub*>(branch.thenPart)->action = [] { throw new tConnnErrorException(5, "lost", nullptr, 77); };
  testhooks::Clear();
  tQuitException* quit = nullptr;
  try {
    branch.run(frame(), nullptr);
  } catch (tQuitException* e) {
    quit = e;
  }
  ASSERT_NE(quit, nullptr);
  delete quit;
  std::string printed;
  for (const std::string& p : testhooks::Prints()) printed += p;
  EXPECT_NE(printed.find("lost in file NULL line 77"), std::string::npos) << printed;
  EXPECT_TRUE(app.IsQuitting());
  app.getGlobalShowSyncErrorStack() = 0;
  EXPECT_ANY_THROW({
    try {
      branch.run(frame(), nullptr);
    } catch (tConnnErrorException* e) {
      delete e;
      throw;
    }
  });
}

// ---- Conditions of the loops and conditionals -------------------------------------------

TEST_F(RunProtoTest, ConditionTruthByNode) {
  enum Node { kIf, kIIf, kWhile };
  const struct {
    Node node;
    std::function<tInstrVar*()> make;
    const char* name;
    bool thenRuns;
  } cases[] = {
      {kIf, [] { return Number(256); }, "IF 256", false},
      {kIf, [] { return Number(1.9); }, "IF 1.9", true},
      {kIf, [] { return Number(-1); }, "IF -1", true},
      {kIf, [] { return new tInstrVar(); }, "IF NIL", false},
      {kIf, [] { return Logical(true); }, "IF .T.", true},
      {kIIf, [] { return new tInstrVar(); }, "IIF NIL", false},
      {kIIf, [] { return Number(2); }, "IIF 2", true},
      {kWhile, [] { return Number(256); }, "WHILE 256", true},
      {kWhile, [] { return Number(0); }, "WHILE 0", false},
  };
  for (const auto& c : cases) {
    auto* then = new Stub(c.node == kWhile ? 8 : 0);
    auto* other = new Stub(0);
    std::unique_ptr<tInstrVar> node;
    if (c.node == kWhile) {
      auto* loop = new tWhileStmt();
      loop->condition = c.make();
      loop->Add(then);
      delete other;
      other = nullptr;
      node.reset(loop);
    } else {
      auto* branch = c.node == kIf ? static_cast<tBaseIf*>(new tIfStmt()) : new tIIfStmt();
      branch->condition = c.make();
      branch->thenPart = then;
      branch->elsePart = other;
      node.reset(branch);
    }
    node->run(frame(), nullptr);
    EXPECT_EQ(then->runs, c.thenRuns ? 1 : 0) << c.name;
    if (other) {
      EXPECT_EQ(other->runs, c.thenRuns ? 0 : 1) << c.name;
    }
  }
}

TEST_F(RunProtoTest, TypeMismatchesOfLoopsAndIif) {
  const struct {
    const char* name;
    std::function<tInstrVar*()> make;
  } cases[] = {
      {"WHILE", [] {
         auto* loop = new tWhileStmt(8u);
         loop->condition = new tInstrVar(tString("x"));
         return loop;
       }},
      {"FOREACH", [] {
         auto* loop = new tForeachStmt(8u);
         loop->condition = Number(1);
         return loop;
       }},
      {"IIF", [] {
         auto* branch = new tIIfStmt(8u);
         branch->condition = new tInstrVar(tString("x"));
         return branch;
       }},
  };
  for (const auto& c : cases) {
    std::unique_ptr<tInstrVar> node(c.make());
    // Outside TRY the error ends the run.
    app.tryDepth = 0;
    StopAnsweringErrors(app);
    const RaisedError raised = CatchRunError(frame(), [&] { node->run(frame(), nullptr); });
    EXPECT_EQ(raised.message, "type mismatch") << c.name;
    EXPECT_EQ(raised.code, 33) << c.name;
    // Inside TRY, with the error handed back, the node answers 4096.
    InsideTry();
    EXPECT_EQ(node->run(frame(), nullptr), 4096) << c.name;
    EXPECT_EQ(app.lastError.line, 8) << c.name;
  }
}

}  // namespace

namespace {

TEST_F(RunProtoTest, AForWithoutStartAssignmentIsRefusedAtLink) {
  tForStmt loop(1u);
  loop.init = new tInstrVar();
  loop.limit = Number(1);
  loop.step = Number(1);
  loop.body = new tStatList();
  EXPECT_EQ(AssertText([&] { loop.link(nullptr, nullptr); }), "invalid for loop");
}

TEST_F(RunProtoTest, ReplayLinesOfReturnAndCounters) {
  ReplayRecording recording(app);
  tReturn ret(1u);
  ret.value = Number(5);
  ret.run(frame(), nullptr);
  EXPECT_EQ(recording.Lines(), "<RETURN> 5\r\n");
}

TEST_F(RunProtoTest, ForCounts) {
  const struct {
    double from, to, step;
    int runs;
    double after;
  } cases[] = {
      {1, 3, 1, 3, 4}, {1, 0, 1, 0, 1}, {3, 1, -1, 3, 0}, {0, 1, 0.1, 11, 1.1},
  };
  for (const auto& c : cases) {
    auto* body = new Stub(0);
    tInstrVar* counter = nullptr;
    std::unique_ptr<tForStmt> loop(MakeFor(c.from, c.to, c.step, body, &counter));
    EXPECT_EQ(loop->run(frame(), nullptr), 0);
    EXPECT_EQ(body->runs, c.runs) << c.from << " to " << c.to << " step " << c.step;
    EXPECT_NEAR(counter->get_vekdouble(), c.after, 1e-9) << c.from << " to " << c.to;
  }
  // A body that moves the counter past the limit ends the loop.
  tInstrVar* counter = nullptr;
  Stub* body = new Stub(0);
  std::unique_ptr<tForStmt> loop(MakeFor(1, 10, 1, body, &counter));
  body->action = [&counter] { *counter = 20.0; };
  loop->run(frame(), nullptr);
  EXPECT_EQ(body->runs, 1);
  EXPECT_EQ(counter->get_vekdouble(), 21);
  // A date counter stays a date.
  tInstrVar* day = nullptr;
  auto* dated = MakeFor(0, 0, 1, new Stub(0), &day);
  *static_cast<tAssign*>(dated->init)->value = static_cast<long double>(100);
  *dated->limit = static_cast<long double>(102);
  std::unique_ptr<tForStmt> owner(dated);
  dated->run(frame(), nullptr);
  EXPECT_EQ(day->Type(), 'D');
  EXPECT_EQ(static_cast<double>(static_cast<long double>(*day)), 103);
}

}  // namespace
