#include "vm/nodes/statlist.h"
#include "error_answer.h"
#include "lib_base/quitexception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "tests/vm/fake_debugger.h"
#include "vm/env/env.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/stacklinker.h"
#include "vm_fixtures.h"

namespace {

using Trace = std::vector<std::string>;

// A scripted member: records its name when it runs and answers its codes in
// turn (the last one from then on). It may raise an assertion, act as a
// label of either language, leave a pending GOTO label in the environment,
// or pose as another node type.
class Step : public tInstrVar {
 public:
  Step(Trace* trace_, std::string name_, std::vector<int> codes_ = {0}, int line_ = 0)
      : trace(trace_), name(std::move(name_)), codes(std::move(codes_)) {
    line = line_;
  }
  using tInstrVar::operator=;
  int eType() override { return type; }
  int run(tLocalEnv* frame, tDebugger* debugger) override {
    trace->push_back(name);
    seenDebugger = debugger;
    seenRunFlag = linkedRun;
    if (raise) DoAssert("stub.cpp", 77, *raise ? raise : nullptr, quiet);
    if (pending && frame->app) frame->app->pendingGoto = pending;
    const int code = codes[std::min(runs, static_cast<int>(codes.size()) - 1)];
    ++runs;
    if (resumes) resumeAfterJump = code == 64 ? 1 : 0;
    return code;
  }
  void stackLink(tStackLinker* linker) override {
    if (label) linker->saveSymbolTree(tString(label));
  }
  tInstrVar* clone() override {
    auto* copy = new Step(trace, name + "'", codes, line);
    copy->type = type;
    return copy;
  }
  tInstrVar* walkNode(eWalkOp, void*) override {
    if (!replacement) return this;
    tInstrVar* next = replacement;
    replacement = nullptr;
    delete this;
    return next;
  }
  bool transNorel(tLocalEnv*, tSrcFile& target) override {
    *target.line(line) += name.c_str();
    return true;
  }
  bool translate(tLocalEnv*, eLanguage language, const char* prefix, tString& out) override {
    if (static_cast<int>(language) == 10 && prefix) out += prefix;
    out += name.c_str();
    return true;
  }

  Trace* trace;
  std::string name;
  std::vector<int> codes;
  int type = 0;
  int runs = 0;
  const char* raise = nullptr;
  unsigned char quiet = 0;
  const char* label = nullptr;
  const char* pending = nullptr;
  bool resumes = false;
  tInstrVar* replacement = nullptr;  // what a walk turns the step into
  tDebugger* seenDebugger = nullptr;
  unsigned char seenRunFlag = 0;
};

class StatListTest : public HookedTest {
 protected:
  StatListTest() : frame(nullptr, &app, nullptr) { AnswerErrors(app); }

  Step* Member(const std::string& name, std::vector<int> codes = {0}) {
    auto* step = new Step(&trace, name, std::move(codes));
    *step = tString(name.c_str());
    return step;
  }
  Step* Goto(const char* target) {
    auto* step = Member(std::string("GOTO ") + target, {64});
    *step = tString(target);
    return step;
  }
  Step* Label(const char* name, int type = 107) {
    Step* step = Member(name);
    step->label = name;
    step->type = type;
    return step;
  }
  static tStatList* List(std::initializer_list<tInstrVar*> members) {
    auto* list = new tStatList();
    for (tInstrVar* m : members) list->Add(m);
    return list;
  }
  // The label paths as a stored program holds them: read back, each pops its
  // outermost position first, and the linker has no stack of its own.
  static void AsStored(tStatList& list) {
    ASSERT_NE(list.linker, nullptr);
    delete list.linker->current;
    list.linker->current = nullptr;
    for (int i = 0; i < list.linker->paths.Count(); ++i) {
      tStackSymbolTree* path = list.linker->paths[i];
      auto* stored = new tStackTree(static_cast<int>(path->path->count));
      for (int k = static_cast<int>(path->path->count) - 1; k >= 0; --k) stored->push(path->path->positions[k]);
      delete path->path;
      path->path = stored;
    }
  }
  static std::string Text(tInstrVar& value) { return value.get_tString().Str(); }

  tPublicEnv app;
  tLocalEnv frame;
  Trace trace;
};

TEST_F(StatListTest, CompletionCodesStopTheListAndPlaceTheIndex) {
  struct Case {
    int code;
    int index;  // where the list leaves its index
  };
  const Case cases[] = {{0, 3},   {1, 1},    {2, 2},    {8, 2},    {128, 1},  {132, 1},   {256, 2},
                        {512, 1}, {1024, 1}, {1536, 2}, {2048, 2}, {4096, 1}, {0x181, 1}, {0x200 | 0x7F, 2}};
  for (const Case& c : cases) {
    trace.clear();
    std::unique_ptr<tStatList> list(List({Member("s1"), Member("s2", {c.code}), Member("s3")}));
    int index = 0;
    EXPECT_EQ(list->run(&frame, nullptr, index), c.code) << c.code;
    EXPECT_EQ(index, c.index) << c.code;
    const bool stopped = c.code != 0;
    EXPECT_EQ(trace, stopped ? Trace({"s1", "s2"}) : Trace({"s1", "s2", "s3"})) << c.code;
    EXPECT_EQ(Text(*list), stopped ? "s2" : "s3") << c.code;
  }
}

TEST_F(StatListTest, RunningStartsAtTheIndexAndCountsStatements) {
  std::unique_ptr<tStatList> empty(new tStatList());
  empty->tInstrVar::operator=(tString("old"));
  EXPECT_EQ(empty->run(&frame, nullptr), 0);
  EXPECT_EQ(empty->Type(), 'U');
  EXPECT_EQ(app.statementCount, 0u);

  std::unique_ptr<tStatList> list(List({Member("s1"), Member("s2"), Member("s3")}));
  int index = 1;
  EXPECT_EQ(list->run(&frame, nullptr, index), 0);
  EXPECT_EQ(trace, Trace({"s2", "s3"}));
  EXPECT_EQ(app.statementCount, 2u);
  EXPECT_EQ(list->run(&frame, nullptr), 0);
  EXPECT_EQ(app.statementCount, 5u);
}

TEST_F(StatListTest, MembersGetTheEnvironmentsDebuggerAndTheListsRunFlag) {
  FakeDebugger attached;
  FakeDebugger passed;
  app.Debugger(&attached);
  Step* step = Member("s");
  std::unique_ptr<tStatList> list(List({step}));
  list->linkedRun = 1;
  list->run(&frame, &passed);
  EXPECT_EQ(step->seenDebugger, &attached);
  EXPECT_EQ(step->seenRunFlag, 1);
}

TEST_F(StatListTest, ANullFrameIsAQuietAssertion) {
  std::unique_ptr<tStatList> list(List({Member("s")}));
  auto e = CatchAssert([&] { list->run(nullptr, nullptr); });
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->message, "ENV == NULL");
  EXPECT_EQ(e->quiet, 1);
  EXPECT_TRUE(trace.empty());
}

TEST_F(StatListTest, AnAssertionInAMemberBecomesError56AndTheListGoesOn) {
  struct Case {
    const char* message;
    unsigned char quiet;
    int severity;
    const char* text;
  };
  const Case cases[] = {{"boom", 0, 3, "boom in file stub.cpp at line 77\n"},
                        {"hushed", 1, 2, "hushed in file stub.cpp at line 77\n"},
                        {"", 0, 3, "assert failed in file stub.cpp at line 77\n"}};
  for (const Case& c : cases) {
    trace.clear();
    Step* failing = Member("bad");
    failing->raise = c.message;
    failing->quiet = c.quiet;
    failing->line = 41;
    std::unique_ptr<tStatList> list(List({Member("s1"), failing, Member("s3")}));
    EXPECT_EQ(list->run(&frame, nullptr), 0);
    EXPECT_EQ(trace, Trace({"s1", "bad", "s3"}));
    EXPECT_EQ(app.lastError.genCode, 56);
    EXPECT_EQ(app.lastError.severity, c.severity);
    EXPECT_STREQ(app.lastError.description.Str(), c.text);
    EXPECT_EQ(app.lastError.line, 41);
  }
}

TEST_F(StatListTest, AnUnhandledError56LeavesTheList) {
  StopAnsweringErrors(app);
  Step* failing = Member("bad");
  failing->raise = "boom";
  std::unique_ptr<tStatList> list(List({failing, Member("after")}));
  try {
    list->run(&frame, nullptr);
    ADD_FAILURE() << "the error did not leave the list";
  } catch (tQuitException* e) {
    EXPECT_EQ(app.lastError.genCode, 56);
    delete e;
  }
  EXPECT_EQ(trace, Trace({"bad"}));
}

TEST_F(StatListTest, AGotoWithoutLinkerOrWithAnUnknownLabelGoesUp) {
  std::unique_ptr<tStatList> bare(List({Member("a"), Goto("NOWHERE"), Member("b")}));
  int index = 0;
  EXPECT_EQ(bare->run(&frame, nullptr, index), 64);
  EXPECT_EQ(Text(*bare), "NOWHERE");
  EXPECT_EQ(trace, Trace({"a", "GOTO NOWHERE"}));

  trace.clear();
  tStatList* inner = List({Goto("NOWHERE"), Member("b")});
  std::unique_ptr<tStatList> outer(List({Label("HERE"), inner, Member("c")}));
  inner->doStackLink();
  outer->doStackLink();
  EXPECT_EQ(inner->linker, nullptr);
  AsStored(*outer);
  EXPECT_EQ(outer->run(&frame, nullptr), 64);
  EXPECT_EQ(Text(*inner), "NOWHERE");
  EXPECT_EQ(Text(*outer), "NOWHERE");
  EXPECT_EQ(trace, Trace({"HERE", "GOTO NOWHERE"}));
}

TEST_F(StatListTest, LabelPathsNumberTheMembersOutermostFirst) {
  tStatList* inner = List({Member("c"), Label("DEEP"), Member("d")});
  std::unique_ptr<tStatList> body(List({Member("a"), Label("TOP"), inner}));
  body->doStackLink();
  ASSERT_NE(body->linker, nullptr);
  ASSERT_EQ(body->linker->paths.Count(), 2);
  tStackTree* top = body->linker->getSymbolTree(tString("top"))->path;
  ASSERT_EQ(top->count, 1u);
  EXPECT_EQ(top->positions[0], 1);
  tStackTree* deep = body->linker->getSymbolTree(tString("DEEP"))->path;
  ASSERT_EQ(deep->count, 2u);
  EXPECT_EQ(deep->positions[0], 2);
  EXPECT_EQ(deep->positions[1], 1);

  std::unique_ptr<tStatList> plain(List({Member("a"), Member("b")}));
  plain->doStackLink();
  EXPECT_EQ(plain->linker, nullptr);
}

TEST_F(StatListTest, AJumpIntoANestedListRunsItsRest) {
  // The nested list runs from the label onward; then the outer list goes on
  // after the nested one (the members between the GOTO and it are skipped).
  struct Case {
    bool tail;
    Trace expected;
  };
  const Case cases[] = {{false, {"a", "GOTO L", "L", "d"}}, {true, {"a", "GOTO L", "L", "d", "e"}}};
  for (const Case& c : cases) {
    trace.clear();
    tStatList* inner = List({Member("c"), Label("L"), Member("d")});
    std::unique_ptr<tStatList> body(List({Member("a"), Goto("L"), Member("b"), inner}));
    if (c.tail) body->Add(Member("e"));
    body->doStackLink();
    AsStored(*body);
    EXPECT_EQ(body->run(&frame, nullptr), 0);
    EXPECT_EQ(trace, c.expected);
  }
}

TEST_F(StatListTest, AJumpToA4GLLabelRunsWhatFollowsItAndEndsTheList) {
  std::unique_ptr<tStatList> body(List({Member("a"), Goto("L"), Member("skipped"), Label("L", 2090), Member("c")}));
  body->doStackLink();
  AsStored(*body);
  int index = 0;
  EXPECT_EQ(body->run(&frame, nullptr, index), 0);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(trace, Trace({"a", "GOTO L", "L", "c"}));
}

TEST_F(StatListTest, StoredPositionsSkipLocalDeclarationsAndJumpsMapThemBack) {
  Step* locals = Member("LOCAL");
  locals->type = 6;
  std::unique_ptr<tStatList> body(
      List({locals, Member("a"), Goto("L"), Member("skipped"), Label("L", 2090), Member("c")}));
  body->doStackLink();
  // The stored numbering leaves the declaration out: the label is at 3.
  EXPECT_EQ(body->linker->getSymbolTree(tString("L"))->path->positions[0], 3);
  AsStored(*body);
  EXPECT_EQ(body->run(&frame, nullptr), 0);
  EXPECT_EQ(trace, Trace({"LOCAL", "a", "GOTO L", "L", "c"}));
}

TEST_F(StatListTest, APendingLabelOfTheEnvironmentIsResolvedAndCleared) {
  Step* jump = Member("4GL GOTO", {64});
  jump->ValueType('N');
  jump->pending = "L";
  std::unique_ptr<tStatList> body(List({jump, Member("skipped"), Label("L", 2090), Member("c")}));
  body->doStackLink();
  AsStored(*body);
  EXPECT_EQ(body->run(&frame, nullptr), 0);
  EXPECT_EQ(trace, Trace({"4GL GOTO", "L", "c"}));
  EXPECT_EQ(app.pendingGoto.Len(), 0);
}

TEST_F(StatListTest, ALoopLeftByAJumpResumesOnceItHasLanded) {
  // A loop that jumps again when it resumes lands again.
  const struct {
    std::vector<int> codes;
    Trace expected;
  } cases[] = {{{64, 0}, {"loop", "L", "loop", "L", "x"}},
               {{64, 64, 0}, {"loop", "L", "loop", "L", "loop", "L", "x"}}};
  for (const auto& c : cases) {
    trace.clear();
    Step* loop = Member("loop", c.codes);
    *loop = tString("L");
    loop->resumes = true;
    std::unique_ptr<tStatList> body(List({loop, Label("L"), Member("x")}));
    body->doStackLink();
    AsStored(*body);
    EXPECT_EQ(body->run(&frame, nullptr), 0);
    EXPECT_EQ(trace, c.expected);
  }
}

TEST_F(StatListTest, AnUnknownLabelReachedAfterLandingGoesUpInsteadOfLandingAgain) {
  std::unique_ptr<tStatList> body(List({Goto("L"), Label("L", 2090), Goto("ELSEWHERE")}));
  body->doStackLink();
  AsStored(*body);
  EXPECT_EQ(body->run(&frame, nullptr), 64);
  EXPECT_EQ(Text(*body), "ELSEWHERE");
  EXPECT_EQ(trace, Trace({"GOTO L", "L", "GOTO ELSEWHERE"}));
}

TEST_F(StatListTest, AddKeepsTheLowestLineOfAListThatHasOne) {
  struct Case {
    int listLine;
    std::vector<int> memberLines;
    int expected;
  };
  const Case cases[] = {{10, {0}, 0}, {10, {12}, 10}, {10, {7, 12}, 7}, {0, {12}, 0}, {10, {0, 5}, 0}};
  for (const Case& c : cases) {
    tStatList list(static_cast<unsigned>(c.listLine));
    for (int memberLine : c.memberLines) list.Add(new tInstrVar(memberLine));
    EXPECT_EQ(list.line, c.expected) << c.listLine;
  }
  tStatList list(10u);
  list.Add(static_cast<tInstrVar*>(nullptr));
  EXPECT_EQ(list.Count(), 0);

  tStatList values(3);
  EXPECT_EQ(values.Count(), 3);
  EXPECT_EQ(values[2]->Type(), 'U');
}

TEST_F(StatListTest, InsertSplicesPlainListsAndRefusesTheEnd) {
  std::unique_ptr<tStatList> list(List({Member("a"), Member("b")}));
  for (int bad : {2, -1}) {
    std::unique_ptr<Step> refused(Member("x"));
    auto e = CatchAssert([&] { list->Insert(bad, refused.get()); });
    ASSERT_NE(e, nullptr) << bad;
    EXPECT_EQ(std::string(e->file).rfind("list", 0), 0u);
    EXPECT_EQ(list->Count(), 2);
  }

  list->line = 20;
  auto* three = new tStatList(5u);
  for (const char* name : {"x", "y", "z"}) three->Add(Member(name));
  list->Insert(1, three);
  ASSERT_EQ(list->Count(), 5);
  const char* expected[] = {"a", "x", "y", "z", "b"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<Step*>((*list)[i])->name, expected[i]);
  EXPECT_EQ(list->line, 20);

  tWhileStmt* loop = new tWhileStmt();
  list->Insert(0, loop);
  EXPECT_EQ((*list)[0], loop);
}

TEST_F(StatListTest, MoveInstrEmptiesTheSourceWithoutDeletingItsMembers) {
  std::unique_ptr<tStatList> target(List({Member("a")}));
  std::unique_ptr<tStatList> source(List({Member("b"), Member("c")}));
  tInstrVar* b = (*source)[0];
  target->moveInstr(source.get());
  EXPECT_EQ(source->Count(), 0);
  ASSERT_EQ(target->Count(), 3);
  EXPECT_EQ((*target)[1], b);
  target->deleteInstr();
  EXPECT_EQ(target->Count(), 0);
}

TEST_F(StatListTest, CloneGivesAPlainListOfClones) {
  tBeginSequence sequence(8u);
  sequence.Add(Member("a"));
  sequence.Add(Member("b"));
  sequence.doStackLink();
  sequence.linker = new tStackLinker();
  std::unique_ptr<tInstrVar> copy(sequence.clone());
  auto* list = dynamic_cast<tStatList*>(copy.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->eType(), 2);
  EXPECT_EQ(list->linker, nullptr);
  EXPECT_EQ(list->line, 0);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(static_cast<Step*>((*list)[1])->name, "b'");
  EXPECT_NE((*list)[1], sequence[1]);
}

TEST_F(StatListTest, SizeCountsMemberValuesOnly) {
  unsigned total = 0;
  tStatList empty;
  empty.getSizeInfo(total);
  EXPECT_EQ(total, 0u);

  auto* nested = List({Member("deep")});
  std::unique_ptr<tStatList> list(List({nested}));
  unsigned nestedValue = 0;
  nested->tInstrVar::getSizeInfo(nestedValue);
  list->getSizeInfo(total);
  EXPECT_EQ(total, nestedValue + 128);
}

TEST_F(StatListTest, LinesComeFromTheFirstMemberOrAreForcedOnAll) {
  std::unique_ptr<tStatList> list(List({new tInstrVar(0), new tInstrVar(9)}));
  list->line = 4;
  EXPECT_EQ(list->RealSourceLine(), 4);
  std::unique_ptr<tStatList> led(List({new tInstrVar(6), new tInstrVar(9)}));
  EXPECT_EQ(led->RealSourceLine(), 6);
  led->ForceSourceLine(30);
  EXPECT_EQ(led->line, 30);
  EXPECT_EQ((*led)[1]->line, 30);
}

TEST_F(StatListTest, PrintedStatementsShareTheirLine) {
  struct Case {
    bool inlineList;
    const char* expected;
  };
  for (const Case& c : {Case{false, "a; b\nc\n"}, Case{true, "a, b\nc\n"}}) {
    Step* a = Member("a");
    Step* b = Member("b");
    Step* cStep = Member("c");
    a->line = 1;
    b->line = 1;
    cStep->line = 2;
    std::unique_ptr<tStatList> list(List({a, b, cStep}));
    tSrcFile file;
    frame.exprListFlag = c.inlineList ? 1 : 0;
    EXPECT_TRUE(list->transNorel(&frame, file));
    EXPECT_EQ(frame.exprListFlag, 0);
    EXPECT_STREQ(file.sprintf().Str(), c.expected);
  }

  Step* ret = Member("RETURN");
  ret->type = 72;
  ret->line = 1;
  Step* dead = Member("dead");
  dead->line = 2;
  std::unique_ptr<tStatList> body(List({ret, dead}));
  body->bodyPrint = 1;
  tSrcFile file;
  body->transNorel(&frame, file);
  EXPECT_STREQ(file.sprintf().Str(), "RETURN\n");
}

TEST_F(StatListTest, TranslationWrapsOrSeparatesTheMembers) {
  std::unique_ptr<tStatList> list(List({Member("a"), Member("b")}));
  tString braces;
  EXPECT_TRUE(list->translate(&frame, static_cast<eLanguage>(10), "  ", braces));
  EXPECT_STREQ(braces.Str(), "  {\n    a    b  }\n");

  tString separated;
  EXPECT_TRUE(list->translate(&frame, static_cast<eLanguage>(3), ";", separated));
  EXPECT_STREQ(separated.Str(), "a;b");

  tString nothing;
  tStatList empty;
  EXPECT_TRUE(empty.translate(&frame, static_cast<eLanguage>(10), "  ", nothing));
  EXPECT_STREQ(nothing.Str(), "");
}

TEST_F(StatListTest, WalksReplaceMembersInPlaceOrBuildANewList) {
  Step* first = Member("a");
  first->replacement = Member("A");
  std::unique_ptr<tStatList> list(List({first, Member("b")}));
  EXPECT_EQ(list->walkNode(static_cast<eWalkOp>(2), nullptr), list.get());
  EXPECT_EQ(static_cast<Step*>((*list)[0])->name, "A");
  EXPECT_EQ(static_cast<Step*>((*list)[1])->name, "b");

  Step* later = Member("c");
  later->line = 14;
  std::unique_ptr<tStatList> numbered(List({later}));
  numbered->line = 12;
  std::unique_ptr<tInstrVar> walked(numbered->walkNode(static_cast<eWalkOp>(4), nullptr));
  auto* built = dynamic_cast<tStatList*>(walked.get());
  ASSERT_NE(built, nullptr);
  EXPECT_NE(built, numbered.get());
  EXPECT_EQ(built->line, 12);
  ASSERT_EQ(built->Count(), 1);
  EXPECT_EQ((*built)[0], (*numbered)[0]);
  // Both lists hold the member now; only one may delete it.
  built->stats.tArray<tInstrVar>::Destroy();
}

TEST_F(StatListTest, NewAndDeleteValueReachTheListAndItsMembers) {
  Step* member = Member("m");
  std::unique_ptr<tStatList> list(List({member}));
  list->tInstrVar::operator=(tString("list"));
  list->newValue();
  EXPECT_EQ(list->Type(), 'U');
  EXPECT_EQ(member->Type(), 'U');
  list->deleteValue();
  EXPECT_EQ(Text(*list), "list");
  EXPECT_EQ(Text(*member), "m");
}

}  // namespace
