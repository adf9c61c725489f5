#include <gtest/gtest.h>
#include "error_answer.h"

#include <string>
#include <vector>

#include "builtin_fixtures.h"
#include "test_hooks.h"
#include "tests/vm/fake_debugger.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ivstream.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm_fixtures.h"

namespace {

// An argument that records the order of its runs and holds its number.
class Probe : public tInstrVar {
 public:
  using tInstrVar::operator=;
  Probe(std::vector<int>& order_, int id_) : tInstrVar(1u), order(order_), id(id_) {}
  int run(tLocalEnv*, tDebugger*) override {
    order.push_back(id);
    *this = static_cast<double>(id);
    return 0;
  }
  std::vector<int>& order;
  int id;
};

class CountingDebugger : public FakeDebugger {
 public:
  int getAction() override {
    ++consulted;
    return 0;
  }
  int consulted = 0;
};

tStatList* Args(std::initializer_list<tInstrVar*> nodes) {
  auto* list = new tStatList();
  for (tInstrVar* node : nodes) list->Add(node);
  return list;
}

class FuncallTest : public HookedTest {
 protected:
  TestRegistry registry;
  tLocalEnv* frame() { return registry.frame(); }
  tPublicEnv& app() { return registry.app; }
  void InsideTry() {
    app().tryDepth = 1;
    app().protectionMode = 1;
    AnswerErrorsInsideTry(app());  // errors come back to the node
  }
};

TEST_F(FuncallTest, ABoundCallRunsItsArgumentsOnceInOrder) {
  std::vector<int> order;
  char seenValue = 0;
  FakeBuiltin* sum = registry.Add("SUM", "NRNR", [&](tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
    seenValue = result->Type();
    *result = (*args)[0]->get_vekdouble() + (*args)[1]->get_vekdouble();
  });
  tDirectFunctionCall call(5u, sum, Args({new Probe(order, 1), new Probe(order, 2)}));
  call = tString("stale");
  EXPECT_EQ(call.run(frame(), nullptr), 0);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(seenValue, 'U');
  EXPECT_DOUBLE_EQ(call.get_vekdouble(), 3);
  EXPECT_EQ(sum->runs, 1);
  EXPECT_EQ(app().instructions, 1u);
}

TEST_F(FuncallTest, TheRunningFunctionIsRestoredAlsoWhenTheBuiltInThrows) {
  FakeBuiltin* before = registry.Add("OUTER", "");
  unsigned seenLine = 0;
  tFunction* seen = nullptr;
  FakeBuiltin* failing = registry.Add("FAIL", "", [&](tPublicEnv* a, tLocalEnv*, tStatList*, tInstrVar*) {
    seen = a->getRunningFnCall(seenLine);
    throw new tRtException(2, 99, "boom");
  });
  app().setRunningFnCall(before, 3);
  tDirectFunctionCall call(9u, failing, nullptr);
  const RaisedError raised = CatchRunError(frame(), [&] { call.run(frame(), nullptr); });
  EXPECT_EQ(raised.message, "boom");
  EXPECT_EQ(seen, failing);
  EXPECT_EQ(seenLine, 9u);
  unsigned line = 0;
  EXPECT_EQ(app().getRunningFnCall(line), before);
  EXPECT_EQ(line, 3u);
}

TEST_F(FuncallTest, AnEmptyArgumentListBecomesThePlaceholder) {
  FakeBuiltin* fn = registry.Add("F", "");
  tDirectFunctionCall none(1u, fn, nullptr);
  EXPECT_EQ(none.args->eType(), 92);
  tDirectFunctionCall empty(1u, fn, new tStatList());
  EXPECT_EQ(empty.args->eType(), 92);
  EXPECT_EQ(empty.run(frame(), nullptr), 0);
  EXPECT_EQ(fn->runs, 1);
  tStatList* kept = Args({new tConst(1u, eConstNumber, "1")});
  tDirectFunctionCall one(1u, fn, kept);
  EXPECT_EQ(one.args, kept);
}

TEST_F(FuncallTest, AnUnboundCallIsRefused) {
  tDirectFunctionCall call(1u, nullptr, nullptr);
  EXPECT_EQ(AssertText([&] { call.run(frame(), nullptr); }), "Function has compilation problems. rebuild RPO");
}

TEST_F(FuncallTest, RefusedArgumentsStopTheCall) {
  FakeBuiltin* fn = registry.Add("NAME", "CR");
  tDirectFunctionCall call(4u, fn, Args({new tConst(1u, eConstNumber, "1")}));
  InsideTry();
  EXPECT_EQ(call.run(frame(), nullptr), 0);
  EXPECT_EQ(fn->runs, 0);
  EXPECT_EQ(call.Type(), 'U');
  EXPECT_STREQ(app().lastError.description.Str(), "argument #0 error, expected C->N,  function NAME");
  EXPECT_EQ(app().lastError.genCode, 1);
  EXPECT_EQ(app().lastError.line, 4);
}

TEST_F(FuncallTest, TheDebuggerIsConsultedFirst) {
  CountingDebugger debugger;
  FakeBuiltin* fn = registry.Add("F", "");
  tDirectFunctionCall bound(1u, fn, nullptr);
  bound.run(frame(), &debugger);
  EXPECT_EQ(debugger.consulted, 1);
  EXPECT_EQ(debugger.currentNode, &bound);
  EXPECT_EQ(debugger.publicEnv, &app());
  // A call by name consults once for itself and once as the bound call.
  tFunctionCall byName(1u, new tIdentifier(1u, "f"), nullptr, nullptr);
  byName.run(frame(), &debugger);
  EXPECT_EQ(debugger.consulted, 3);
}

TEST_F(FuncallTest, TheProfilerHearsOfEachCall) {
  FakeBuiltin* fn = registry.Add("F", "");
  tDirectFunctionCall call(1u, fn, nullptr);
  call.run(frame(), nullptr);
  EXPECT_EQ(app().getFCSList().counts[1], 0);
  app().logProfile = 1;
  call.run(frame(), nullptr);
  EXPECT_EQ(app().getFCSList().counts[1], 1);
  tFunctionCallStat* recorded = app().getFCSList().Find("F");
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(std::string(recorded->program.Str()), "Internal");
  EXPECT_EQ(std::string(recorded->places[0]->key.Str()), "#UNKNOW_F#:1");
}

TEST_F(FuncallTest, ACallByNameLooksItsFunctionUpAtEveryRun) {
  tFunctionCall call(3u, new tIdentifier(3u, "later"), nullptr, nullptr);
  EXPECT_STREQ(call.funcName, "LATER");
  AnswerErrors(app());
  EXPECT_EQ(call.run(frame(), nullptr), 0);
  EXPECT_STREQ(app().lastError.description.Str(), "FunctionCall : cannot find function :LATER");
  EXPECT_EQ(app().lastError.genCode, 12);
  EXPECT_EQ(app().lastError.severity, 2);
  EXPECT_STREQ(app().lastError.operation.Str(), "LATER");
  EXPECT_EQ(app().lastError.line, 3);

  FakeBuiltin* fn = registry.Add("LATER", "", [](tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* result) {
    *result = 7.0;
  });
  EXPECT_EQ(call.run(frame(), nullptr), 0);
  EXPECT_EQ(call.function, fn);
  EXPECT_DOUBLE_EQ(call.get_vekdouble(), 7);
}

TEST_F(FuncallTest, AMissingFunctionInsideTryAnswers4096) {
  tFunctionCall call(3u, new tIdentifier(3u, "nowhere"), nullptr, nullptr);
  InsideTry();
  app().ResultValue() = tString("handled");
  EXPECT_EQ(call.run(frame(), nullptr), 4096);
  EXPECT_STREQ(call.get_tString().Str(), "handled");
  // Outside TRY the run ends with the error.
  app().tryDepth = 0;
  StopAnsweringErrors(app());
  const RaisedError raised = CatchRunError(frame(), [&] { call.run(frame(), nullptr); });
  EXPECT_EQ(raised.message, "FunctionCall : cannot find function :NOWHERE");
  EXPECT_EQ(raised.code, 12);
}

TEST_F(FuncallTest, ANameThatIsNotATextIsRefused) {
  tFunctionCall call(2u, new tConst(2u, eConstNumber, "5"), nullptr, nullptr);
  EXPECT_EQ(call.funcName, nullptr);
  AnswerErrors(app());
  call.run(frame(), nullptr);
  EXPECT_EQ(app().errorCount, 2);  // the name, then the lookup of no name
  tFunctionCall check(2u, new tConst(2u, eConstNumber, "5"), nullptr, nullptr);
  StopAnsweringErrors(app());
  const RaisedError raised = CatchRunError(frame(), [&] { check.FuncName(frame(), nullptr); });
  EXPECT_EQ(raised.message, "invalid function name");
  EXPECT_EQ(raised.code, 12);
}

TEST_F(FuncallTest, NameOperations) {
  tFunctionCallArr table;
  {
    tFunctionCall call(1u, &table);
    tFunctionCall other(1u, &table);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Items()[0], &call);
    call.SetFuncName("abc");
    EXPECT_STREQ(call.funcName, "abc");
    EXPECT_EQ(call.funcName, GlobalSymTab().getSymTabRef("abc", 0));
    call.SetFuncName(new tIdentifier(1u, "def"));
    EXPECT_STREQ(call.funcName, "DEF");
    call.ClearFuncName();
    EXPECT_EQ(call.funcName, nullptr);
    EXPECT_EQ(call.nameNode, nullptr);
  }
  EXPECT_EQ(table.Count(), 0);
}

TEST_F(FuncallTest, PrintingAsNorel) {
  FakeBuiltin* fn = registry.Add("Left", "CRNR");
  tDirectFunctionCall call(2u, fn, Args({new tConst(2u, eConstText, "abc"), new tConst(2u, eConstNumber, "2")}));
  tSrcFile file;
  EXPECT_TRUE(call.transNorel(frame(), file));
  ASSERT_EQ(file.Count(), 2);
  EXPECT_STREQ(file[1]->Str(), "LEFT(\"abc\", 2)");
  tDirectFunctionCall bare(1u, fn, nullptr);
  tSrcFile other;
  EXPECT_TRUE(bare.transNorel(frame(), other));
  EXPECT_STREQ(other[0]->Str(), "LEFT()");
  // A call by name printed before its first run names its name node.
  tFunctionCall byName(1u, new tIdentifier(1u, "later"), nullptr, nullptr);
  tSrcFile named;
  EXPECT_TRUE(byName.transNorel(frame(), named));
  EXPECT_STREQ(named[0]->Str(), "LATER()");
}

TEST_F(FuncallTest, PrintingAsCpp) {
  FakeBuiltin* fn = registry.Add("Left", "CRNR");
  tDirectFunctionCall call(2u, fn, Args({new tConst(2u, eConstText, "abc"), new tConst(2u, eConstNumber, "2")}));
  tSrcFile file;
  EXPECT_TRUE(call.transCpp(frame(), file));
  EXPECT_STREQ(file.sprintf().Str(), "__rpnCalc.Enter(\"abc\");\n__rpnCalc.Enter(2);\n__rpnCalc.Left();\n");
  EXPECT_STREQ(file.expr.Str(), "__rpnCalc.Use()");
  // An argument without a C++ form: nothing for the call, still a success.
  tDirectFunctionCall failing(2u, fn, Args({new tIdentifier(2u, "x")}));
  tSrcFile none;
  EXPECT_TRUE(failing.transCpp(frame(), none));
  EXPECT_EQ(none.Count(), 0);
  tFunctionCall byName(1u, new tIdentifier(1u, "f"), nullptr, nullptr);
  tString out;
  EXPECT_FALSE(byName.transCpp(frame(), none));
  EXPECT_FALSE(byName.translate(frame(), static_cast<eLanguage>(3), nullptr, out));
}

TEST_F(FuncallTest, LinkingWalkingAndFolding) {
  FakeBuiltin* fn = registry.Add("F", "");
  tDirectFunctionCall call(6u, fn, Args({new tConst(0u, eConstNumber, "1")}));
  call.args->line = 0;
  call.link(nullptr, nullptr);
  EXPECT_EQ(call.args->line, 6);
  EXPECT_TRUE(call.canOptimize());
  call.args->Add(new tIdentifier(1u, "x"));
  EXPECT_FALSE(call.canOptimize());
  tDirectFunctionCall empty(1u, fn, nullptr);
  EXPECT_FALSE(empty.canOptimize());
  EXPECT_EQ(call.walkNode(static_cast<eWalkOp>(4), nullptr), nullptr);
  EXPECT_EQ(call.walkNode(eWalkReportCounter, nullptr), &call);
  EXPECT_STREQ(call.vName(nullptr).Str(), "F");
  tDirectFunctionCall unbound(1u, nullptr, nullptr);
  EXPECT_STREQ(unbound.vName(nullptr).Str(), "");
  call.ForceSourceLine(11);
  EXPECT_EQ((*call.args)[0]->line, 11);
}

// A foldable call is stored as its result only when its arguments pass.
TEST_F(FuncallTest, FoldingNeedsArgumentsThatPass) {
  FakeBuiltin* plus = registry.Add("PLUS", "NR", [](tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
    *result = (*args)[0]->get_vekdouble() + 1;
  });
  plus->foldable = true;
  AnswerErrors(app());  // the check answers instead of ending the run
  // Line 0 keeps the node header to the bare type code.
  tDirectFunctionCall refused(0u, plus, Args({new tConst(0u, eConstText, "x")}));
  tInstrVarStream first(&app());
  refused.save(&first);
  ASSERT_GT(first.DataLength(), 0);
  EXPECT_EQ(first.Data()[0], 46);
  EXPECT_EQ(plus->runs, 0);
  tDirectFunctionCall folded(0u, plus, Args({new tConst(0u, eConstNumber, "2")}));
  tInstrVarStream second(&app());
  folded.save(&second);
  EXPECT_EQ(second.Data()[0], 25);
  EXPECT_EQ(plus->runs, 1);
}

}  // namespace
