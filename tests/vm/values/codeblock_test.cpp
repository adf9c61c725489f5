// Compiled blocks and block values where counts must be seen: how long a
// creation frame lives, weak and counted bindings, the array scan, the
// recursion and stack-reference guards, replay lines and printing back.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/vm/replay_recording.h"
#include "vm/values/codeblock.h"
#include "vm/env/codeblockenv.h"
#include "vm/nodes/codeblockref.h"
#include "vm/env/connerror.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ivstream.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

class CodeBlockTest : public HookedTest {};

// A local frame that counts its deletions.
class CountedFrame : public tLocalEnv {
 public:
  CountedFrame(tPublicEnv* app, int& deaths_) : tLocalEnv(nullptr, app, nullptr), deaths(deaths_) {}
  ~CountedFrame() override { ++deaths; }
  int& deaths;
};

tNamedVar* Declare(tLocalEnv& frame, const char* name) { return frame.VarList()->getVar(name, 10, &frame, 1); }

// A body that reads one variable through the frame it runs in and sets its
// own value to whether it equals `wanted`.
class Equals : public tInstrVar {
 public:
  using tInstrVar::operator=;
  Equals(const char* name_, double wanted_) : name(name_), wanted(wanted_) {}
  int run(tLocalEnv* frame, tDebugger*) override {
    ++runs;
    tNamedVar* var = frame->vars(tVariableList::hashfunc(name), name, 0, nullptr);
    *this = static_cast<unsigned char>(var && var->currentLetter() == 'N' && var->get_vekdouble() == wanted);
    return 0;
  }
  const char* name;
  double wanted;
  int runs = 0;
};

// A body that runs a function.
template <class F>
class Runs : public tInstrVar {
 public:
  explicit Runs(F f_) : f(f_) {}
  int run(tLocalEnv* frame, tDebugger*) override { return f(frame); }
  F f;
};

tCodeBlockRef* Compiled(tInstrVar* body, std::initializer_list<const char*> parameters = {}) {
  auto* compiled = new tCodeBlockRef(body);
  for (const char* p : parameters) compiled->Add(new tParmDefDet(p, 'U', nullptr));
  return compiled;
}

TEST_F(CodeBlockTest, TheCreationFrameLivesWhileCountedBindingsHoldIt) {
  tPublicEnv app;
  int deaths = 0;
  auto* frame = new CountedFrame(&app, deaths);
  frame->IncRefs();  // the running call's
  *Declare(*frame, "N") = 5.0;

  auto* literal = new tCodeBlock(nullptr);
  literal->setBody(Compiled(new tVarRefIdConst("N")));
  literal->setCrEnv(frame);
  EXPECT_EQ(frame->Refs(), 2);
  // Binding the same frame again takes nothing more.
  literal->setCrEnv(frame);
  EXPECT_EQ(frame->Refs(), 2);

  tCodeBlock copy(nullptr);
  copy = literal;
  EXPECT_EQ(frame->Refs(), 3);
  EXPECT_EQ(literal->compiled->refs, 2);
  // A copy made in its own creation frame binds weakly.
  tCodeBlock own(frame);
  own = literal;
  EXPECT_EQ(frame->Refs(), 3);
  EXPECT_EQ(frame->bound.Count(), 3);
  EXPECT_EQ(frame->holders.Count(), 2);
  own = nullptr;
  EXPECT_EQ(own.app, nullptr);

  // The function returns: its frame is parked, the blocks still read it.
  frame->DecRefs();
  app.LocalEnvManager()->Add(frame);
  EXPECT_EQ(copy.eval(nullptr, nullptr, nullptr)->get_vekdouble(), 5);
  *frame->Find(tVariableList::hashfunc("N"), "N", 10, nullptr) = 6.0;
  EXPECT_EQ(copy.eval(nullptr, nullptr, nullptr)->get_vekdouble(), 6);

  delete literal;
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(frame->Refs(), 1);
  copy = nullptr;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(app.LocalEnvManager()->Count(), 0);
}

// Blocks read back from a stream with a constant or NIL body skip the
// frame: they never take a counted binding.
TEST_F(CodeBlockTest, ConstantAndEmptyBodiesBindNothing) {
  const struct {
    tInstrVar* body;
    unsigned char general, empty;
    const char* shown;
  } cases[] = {
      {new tConst(1, eConstNumber, "5"), 0, 0, "5"},
      {new tNil(1, 0, "NIL"), 0, 1, ""},  // nil shows as nothing
      {new tStatList(new tConst(1, eConstNumber, "7")), 0, 0, "7"},
      {new tVarRefIdConst("N", 1), 1, 0, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    tPublicEnv app;
    tLocalEnv frame(nullptr, &app, nullptr);
    frame.IncRefs();
    *Declare(frame, "N") = 3.0;
    std::unique_ptr<tCodeBlockRef> written(Compiled(c.body));
    written->source = "{|| x}";
    tInstrVarStream stream;
    written->save(&stream);
    stream.Position(0);
    stream.currentLine = 0;
    auto* read = dynamic_cast<tCodeBlockRef*>(stream.ReadNode());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->general, c.general);
    EXPECT_EQ(read->emptyBody, c.empty);
    EXPECT_STREQ(read->name(), "{|| x}");
    tCodeBlock block(nullptr);
    block.setBody(read);
    block.setCrEnv(&frame);
    EXPECT_EQ(frame.Refs(), c.general ? 2 : 1);
    tString shown;
    tPublicEnv::cValToChar(*block.eval(&frame, nullptr, nullptr), shown, nullptr);
    EXPECT_STREQ(shown.Str(), c.shown);
    block.setCrEnv(nullptr);
    frame.DecRefs();
  }
}

tVarList* Numbers(tInstrVar& holder, std::initializer_list<double> values) {
  holder.ValueType('A');
  tVarList* list = holder.get_tVarList();
  for (double v : values) *list->newEle() = v;
  return list;
}

TEST_F(CodeBlockTest, ArrayScanStartAndCount) {
  const struct {
    std::initializer_list<double> values;
    int start, count;
    double found;
    int runs;
  } cases[] = {
      {{1, 2, 3}, 0, 0, 0, 0},  {{1, 2, 3}, 0, -1, 2, 2}, {{1, 2, 3}, 0, 1, 0, 1}, {{1, 2, 3}, 0, 2, 2, 2},
      {{2, 2}, 1, -1, 2, 1},    {{1, 2, 3}, 2, -1, 0, 1}, {{1, 2, 3}, 5, -1, 0, 0}, {{}, 0, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
    tPublicEnv app;
    tLocalEnv caller(nullptr, &app, nullptr);
    auto* test = new Equals("X", 2);
    std::unique_ptr<tCodeBlockRef> block(Compiled(test, {"X"}));
    tInstrVar holder, result;
    tVarList* list = Numbers(holder, c.values);
    EXPECT_EQ(block->ascan(&caller, nullptr, list, c.start, c.count, &result, nullptr, nullptr), 0);
    EXPECT_EQ(result.get_vekdouble(), c.found);
    EXPECT_EQ(test->runs, c.runs);
    EXPECT_EQ(block->depth, 0);
  }
}

TEST_F(CodeBlockTest, ArrayScanConstantBodiesAndDepthGuard) {
  tPublicEnv app;
  tLocalEnv caller(nullptr, &app, nullptr);
  tInstrVar holder, result;
  tVarList* list = Numbers(holder, {1});

  auto* yes = new tConst(1, eConstLogical, "T");
  std::unique_ptr<tCodeBlockRef> constant(Compiled(yes));
  constant->general = 0;
  constant->ascan(&caller, nullptr, list, 0, -1, &result, nullptr, nullptr);
  EXPECT_EQ(result.get_vekdouble(), 1);

  std::unique_ptr<tCodeBlockRef> deep(Compiled(new Equals("X", 1), {"X"}));
  deep->depth = 200;
  EXPECT_EQ(AssertText([&] { deep->ascan(&caller, nullptr, list, 0, -1, &result, nullptr, nullptr); }),
            "Stack depth overflow in CodeBlock reference");
  EXPECT_EQ(deep->depth, 200);
  deep->depth = 199;
  deep->ascan(&caller, nullptr, list, 0, -1, &result, nullptr, nullptr);
  EXPECT_EQ(result.get_vekdouble(), 1);
  EXPECT_EQ(deep->depth, 199);
  deep->depth = 0;
}

TEST_F(CodeBlockTest, GuardsAreAssertions) {
  std::unique_ptr<tCodeBlockRef> block(Compiled(new tConst(1, eConstNumber, "1")));
  tInstrVar result;
  EXPECT_EQ(AssertText([&] { block->eval(nullptr, nullptr, nullptr, &result, nullptr); }),
            "Invalid tCodeBlockRef::eval without PublicEnv()");
  EXPECT_EQ(block->depth, 0);
  block->IncStackRefs();
  EXPECT_EQ(block->refs, 2);
  block->DecStackRefs();
  EXPECT_EQ(AssertText([&] { block->DecStackRefs(); }), "Invalid tCodeBlockRef::selfEnv on DecStackRefs()");
  block->refs = 1;

  tPublicEnv app;
  tLocalEnv caller(nullptr, &app, nullptr);
  block->depth = 201;
  EXPECT_EQ(AssertText([&] { block->eval(&caller, nullptr, nullptr, &result, nullptr); }),
            "Stack depth overflow in CodeBlock");
  EXPECT_EQ(block->depth, 201);
  block->depth = 0;
}

// A connection error of kind 16 passes through the evaluation with the
// depth, the frame and the call stack as they were.
TEST_F(CodeBlockTest, AConnectionErrorLeavesTheBlockRestored) {
  tPublicEnv app;
  tLocalEnv caller(nullptr, &app, nullptr);
  int calls = 0;
  tCodeBlockRef* self = nullptr;
  auto body = [&](tLocalEnv* frame) -> int {
    ++calls;
    EXPECT_EQ(frame->kind, 7);
    if (calls == 1) {
      // A nested activation stacks a frame of its own.
      tInstrVar inner;
      tStatList args(1);
      self->eval(frame, nullptr, &args.stats, &inner, nullptr);
      return 0;
    }
    throw new tConnnErrorException(16, "gone");
  };
  auto* runs = new Runs<decltype(body)>(body);
  std::unique_ptr<tCodeBlockRef> block(Compiled(runs));
  self = block.get();
  tStatList args(1);
  tInstrVar result;
  const int stacked = app.callStack->Count();
  try {
    block->eval(&caller, nullptr, &args.stats, &result, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (tConnnErrorException* e) {
    EXPECT_EQ(e->kind, 16);
    delete e;
  }
  EXPECT_EQ(block->depth, 0);
  ASSERT_NE(block->selfEnv, nullptr);
  EXPECT_EQ(block->selfEnv->getPreviousLocalEnv(), nullptr);
  EXPECT_EQ(app.callStack->Count(), stacked);
}

TEST_F(CodeBlockTest, ReplayLines) {
  tPublicEnv app;
  ReplayRecording recording(app);
  tLocalEnv caller(nullptr, &app, nullptr);
  std::unique_ptr<tCodeBlockRef> block(Compiled(new tVarRefIdConst("A"), {"A", "B"}));
  block->source = "{|a, b| a}";
  tStatList args(3);
  *args[1] = 1.0;
  *args[2] = tString("x");
  tInstrVar result;
  block->eval(&caller, nullptr, &args.stats, &result, nullptr);
  const std::string log = recording.Lines();
  const std::string expected[] = {"<Push0x", ">(CB){|a, b| a}\r\n", "<V>A (N) (7) = ", "\r\n<V>B (C) (7) = ",
                                  "\r\n<OutScope>A (N) (7)\r\n<OutScope>B (C) (7)\r\n<Pop>(CB){|a, b| a}\r\n"};
  size_t at = 0;
  for (const std::string& part : expected) {
    const size_t found = log.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " in " << log;
    at = found + part.size();
  }
  EXPECT_EQ(result.get_vekdouble(), 1);

  recording.Clear();
  tStatList none(1);
  block->eval(&caller, nullptr, &none.stats, &result, nullptr);
  EXPECT_EQ(recording.Lines(), "<Push>(CB){|a, b| a}\r\n<Pop>(CB){|a, b| a}\r\n");
}

// A compiled block that counts its deletions.
class CountedRef : public tCodeBlockRef {
 public:
  CountedRef(tInstrVar* body, int& deaths_) : tCodeBlockRef(body), deaths(deaths_) {}
  ~CountedRef() override { ++deaths; }
  int& deaths;
};

// The last outside holder of a block that variables of its own creation
// frame hold weakly takes the compiled block with it: those variables'
// blocks are emptied instead of keeping it alive.
TEST_F(CodeBlockTest, ReleasingTheLastOutsideHolderBreaksSelfReferences) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr);
  frame.IncRefs();
  int deaths = 0;
  auto* outside = new tCodeBlock(nullptr);
  outside->setBody(new CountedRef(new tConst(1, eConstNumber, "1"), deaths));
  tCodeBlockRef* compiled = outside->compiled;
  outside->setCrEnv(&frame);
  tNamedVar* first = Declare(frame, "B1");
  tNamedVar* second = Declare(frame, "B2");
  first->setCB(outside);
  second->setCB(outside);
  EXPECT_EQ(compiled->refs, 3);
  EXPECT_EQ(frame.Refs(), 2);  // the call's and the outside block's
  EXPECT_EQ(first->get_tCodeBlock()->weak, 1);

  delete outside;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(first->get_tCodeBlock()->compiled, nullptr);
  EXPECT_EQ(second->get_tCodeBlock()->compiled, nullptr);
  EXPECT_EQ(frame.Refs(), 1);
  frame.DecRefs();
}

// A block made weak stays weak: a counted binding it takes later on another
// frame is given back when it lets go or binds weakly again, so that frame
// neither keeps the count nor lists a block that is gone.
// Two local frames whose functions are running (each holds its call's count).
class TwoFramesTest : public CodeBlockTest {
 protected:
  TwoFramesTest() {
    first.IncRefs();
    second.IncRefs();
  }
  ~TwoFramesTest() override {
    first.DecRefs();
    second.DecRefs();
  }
  tPublicEnv app;
  tLocalEnv first{nullptr, &app, nullptr}, second{nullptr, &app, nullptr};
};

TEST_F(TwoFramesTest, AWeakBlockGivesBackACountedBindingTakenElsewhere) {
  tCodeBlock onFirst(nullptr), onSecond(nullptr);
  onFirst.setBody(Compiled(new tVarRefIdConst("N")));
  onSecond.setBody(Compiled(new tVarRefIdConst("N")));
  onFirst.setCrEnv(&first);
  onSecond.setCrEnv(&second);
  testhooks::Clear();
  {
    // Weak through derrefCrEnv (a block stored in an array of a closing
    // frame), then copied from a block bound elsewhere, then released.
    auto* copy = new tCodeBlock(nullptr);
    *copy = &onFirst;
    copy->derrefCrEnv();
    EXPECT_EQ(copy->weak, 1);
    EXPECT_EQ(first.Refs(), 2);
    *copy = &onSecond;
    EXPECT_EQ(second.Refs(), 3);
    *copy = nullptr;
    EXPECT_EQ(second.Refs(), 2);
    EXPECT_EQ(second.holders.Count(), 1);
    EXPECT_EQ(second.bound.Count(), 1);
    delete copy;
  }
  {
    // Weak in its own frame, counted on another, then bound to its own.
    tCodeBlock own(&first);
    own = &onSecond;
    EXPECT_EQ(second.Refs(), 3);
    own.setCrEnv(&first);
    EXPECT_EQ(second.Refs(), 2);
    EXPECT_EQ(second.holders.Count(), 1);
    EXPECT_EQ(first.Refs(), 2);
    EXPECT_EQ(first.bound.Count(), 2);
  }
  EXPECT_EQ(testhooks::AllLogText().find("DELETED while referenced"), std::string::npos);
  onFirst = nullptr;
  onSecond = nullptr;
  EXPECT_EQ(first.Refs(), 1);
  EXPECT_EQ(second.Refs(), 1);
}

// A block that dies while a frame's list still holds its node (a subsystem
// that listed it without binding it) says which list; the lists outlive it
// here so that they can let go of the node afterwards.
TEST_F(CodeBlockTest, ABlockDyingWhileListedNamesTheList) {
  struct Listed {
    tCodeBlockManager holders, bound;
    tCodeBlock block{nullptr};
  };
  auto listed = std::make_unique<Listed>();
  listed->holders.Add(&listed->block, &listed->block.holderNode);
  listed->bound.Add(&listed->block, &listed->block.boundNode);
  char address[32];
  snprintf(address, sizeof address, "%p", static_cast<void*>(&listed->block));
  testhooks::Clear();
  listed.reset();
  const std::string log = testhooks::AllLogText();
  for (const char* list : {"noderefuser", "nodeuser"}) {
    const std::string line = std::string("] tCodeBlock ") + address + " DELETED while referenced at " + list + " list.\n";
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
  }
}

// The body's binding of a name does not outlive a run: the same compiled
// block run for two creation frames reads each frame's variable.
TEST_F(TwoFramesTest, EveryRunLooksTheNameUpAgain) {
  *Declare(first, "N") = 1.0;
  *Declare(second, "N") = 2.0;
  tCodeBlock a(nullptr), b(nullptr);
  a.setBody(Compiled(new tVarRefIdConst("N")));
  a.setCrEnv(&first);
  b = &a;
  b.setCrEnv(&second);
  ASSERT_EQ(a.compiled, b.compiled);
  EXPECT_EQ(a.eval(nullptr, nullptr, nullptr)->get_vekdouble(), 1);
  EXPECT_EQ(b.eval(nullptr, nullptr, nullptr)->get_vekdouble(), 2);
  EXPECT_EQ(a.eval(nullptr, nullptr, nullptr)->get_vekdouble(), 1);
}

// With neither a creation frame nor a caller, a block runs in the current
// frame of the application it remembers; with no application either it is
// the assertion, and the block is left as it was.
TEST_F(CodeBlockTest, ABlockWithoutAFrameToRunIn) {
  tCodeBlock loose(nullptr);
  loose.setBody(Compiled(new tVarRefIdConst("N")));
  EXPECT_EQ(AssertText([&] { loose.eval(nullptr, nullptr, nullptr); }),
            "Invalid tCodeBlockRef::eval without PublicEnv()");
  EXPECT_EQ(loose.compiled->depth, 0);
  EXPECT_EQ(loose.compiled->selfEnv, nullptr);

  tPublicEnv app;
  tLocalEnv current(nullptr, &app, nullptr);
  *Declare(current, "N") = 4.0;
  app.setCurrentEnv(&current);
  loose.app = &app;
  EXPECT_EQ(loose.eval(nullptr, nullptr, nullptr)->get_vekdouble(), 4);
  EXPECT_EQ(loose.compiled->depth, 0);
  app.setCurrentEnv(nullptr);
  EXPECT_EQ(AssertText([&] { loose.eval(nullptr, nullptr, nullptr); }),
            "Invalid tCodeBlockRef::eval without PublicEnv()");
}

// A body that leaves an entry of its own on the call stack makes the
// block's pop the assertion, with the depth restored.
TEST_F(CodeBlockTest, ABodyLeavingAStackEntryIsAnAssertion) {
  tPublicEnv app;
  tLocalEnv caller(nullptr, &app, nullptr);
  std::unique_ptr<tCodeBlockRef> stray(Compiled(new tConst(1, eConstNumber, "1")));
  auto body = [&](tLocalEnv* frame) -> int {
    app.callStack->push(nullptr, stray.get(), 0, nullptr, 0, frame, nullptr);
    return 0;
  };
  std::unique_ptr<tCodeBlockRef> block(Compiled(new Runs<decltype(body)>(body)));
  tInstrVar result;
  const int stacked = app.callStack->Count();
  EXPECT_EQ(AssertText([&] { block->eval(&caller, nullptr, nullptr, &result, nullptr); }), "invalid function on Pop");
  EXPECT_EQ(block->depth, 0);
  EXPECT_EQ(app.callStack->Count(), stacked + 2);
  app.callStack->pop(stray.get(), 0);
  app.callStack->pop(block.get(), 0);
  EXPECT_EQ(block->refs, 1);
  EXPECT_EQ(stray->refs, 1);
}

// A call-stack entry holds the compiled block; its release after the last
// value went parks the block with the application instead of deleting it
// under its running frame.
TEST_F(CodeBlockTest, TheLastStackReleaseParksTheBlock) {
  int deaths = 0;
  {
    tPublicEnv app;
    tLocalEnv caller(nullptr, &app, nullptr);
    auto* value = new tCodeBlock(nullptr);
    value->setBody(new CountedRef(new tConst(1, eConstNumber, "2"), deaths));
    tCodeBlockRef* compiled = value->compiled;
    value->eval(&caller, nullptr, nullptr);  // makes the block's frame
    app.callStack->push(nullptr, compiled, 0, nullptr, 0, compiled->selfEnv, nullptr);
    EXPECT_EQ(compiled->refs, 2);
    delete value;
    EXPECT_EQ(deaths, 0);
    app.callStack->pop(compiled, 0);
    EXPECT_EQ(deaths, 0);
    ASSERT_EQ(app.codeBlocksToDelete.Count(), 1);
    EXPECT_EQ(app.codeBlocksToDelete.Items()[0], compiled);
  }
  EXPECT_EQ(deaths, 1);
}

TEST_F(CodeBlockTest, ReleaseLogsAndPrinting) {
  // A count that went wrong is logged, never deleted twice.
  auto* block = new tCodeBlock(nullptr);
  tCodeBlockRef* compiled = Compiled(new tConst(1, eConstNumber, "1"));
  block->setBody(compiled);
  compiled->refs = 0;
  testhooks::Clear();
  delete block;
  EXPECT_NE(testhooks::AllLogText().find("] Code-Block Reference UNDERFLOW on tCodeBlock::cbUnlink()"),
            std::string::npos);
  delete compiled;

  std::unique_ptr<tCodeBlockRef> printed(Compiled(new tConst(3, eConstNumber, "5"), {"a", "b"}));
  printed->source = "{|a, b| 5}";
  printed->line = 3;
  tSrcFile out;
  printed->transNorel(nullptr, out);
  EXPECT_EQ(std::string(out.sprintf().Str()), "\n\n{|A, B|5}\n");
}

}  // namespace
