#include "lib_base/decimal.h"  // before any other decNumber include

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builtin_fixtures.h"
#include "test_hooks.h"
#include "vm/nodes/identifier.h"
#include "vm/values/varlist.h"

namespace {

using Maker = std::function<tInstrVar*()>;

tInstrVar* Text() { return new tConst(1u, eConstText, "x"); }
tInstrVar* Number() { return new tConst(1u, eConstNumber, "1"); }
tInstrVar* Nil() { return new tInstrVar(); }
tInstrVar* Decimal() {
  auto* v = new tInstrVar();
  v->ValueType('F');
  return v;
}
tInstrVar* Records() {
  auto* v = new tInstrVar();
  *v = new t4GLVarList();
  return v;
}

struct SignatureCase {
  const char* what;
  const char* signature;
  std::vector<Maker> args;
  bool variadic;
  int compileTime;
  const char* runTimeError;  // null: the check passes
};

class FunctionTest : public HookedTest {};

TEST_F(FunctionTest, OneSignatureDecidesCompileAndRunTime) {
  const std::vector<SignatureCase> cases = {
      {"optional second parameter", "CRNO", {Text}, false, 0, nullptr},
      {"too many arguments", "CRNO", {Text, Number, Number}, false, 1, nullptr},
      {"too many, variadic", "CRNO", {Text, Number, Number}, true, 0, nullptr},
      {"required one missing", "CRNR", {Text}, false, -1, "argument #1 error, expected N->U,  function NAME"},
      {"decimal as number", "NR", {Decimal}, false, 0, nullptr},
      {"decimal refused as text", "CR", {Decimal}, false, 0, "argument #0 error, expected C->N,  function NAME"},
      {"decimal as decimal", "FR", {Decimal}, false, 0, nullptr},
      {"record list as array", "AR", {Records}, false, 0, nullptr},
      {"record list refused as text", "CR", {Records}, false, 0, "argument #0 error, expected C->A,  function NAME"},
      {"I reads N", "IR", {Number}, false, 0, nullptr},
      {"NIL for a required number", "NR", {Nil}, false, 0, "argument #0 error, expected N->U,  function NAME"},
      {"NIL for an optional number", "NO", {Nil}, false, 0, nullptr},
      {"any type", "*R", {Decimal}, false, 0, nullptr},
      {"second argument refused", "CRNR", {Text, Text}, false, 0, "argument #1 error, expected N->C,  function NAME"},
      {"empty signature, no arguments", "", {}, false, 0, nullptr},
      {"empty signature, one argument", "", {Text}, false, 1, nullptr},
      {"lower-case signature", "cr", {Number}, false, 0, "argument #0 error, expected C->N,  function NAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestRegistry registry;
    FakeBuiltin* fn = registry.Add("NAME", c.signature, nullptr, c.variadic);
    tStatList args;
    for (const auto& make : c.args) args.Add(make());
    EXPECT_EQ(fn->checkParms(&args), c.compileTime);
    bool passed = false;
    const RaisedError raised = CatchRunError(registry.frame(), [&] { passed = fn->checkParms(registry.frame(), &args, 7); });
    if (c.runTimeError) {
      EXPECT_FALSE(passed);
      EXPECT_EQ(raised.message, c.runTimeError);
      EXPECT_EQ(raised.severity, 2);
      EXPECT_EQ(raised.code, 1);
      EXPECT_EQ(registry.app.lastError.line, 7);
    } else {
      EXPECT_TRUE(passed);
      EXPECT_EQ(raised.message, "");
    }
  }
}

TEST_F(FunctionTest, PaddingIsPermanentAndThePassedCountIsKept) {
  TestRegistry registry;
  FakeBuiltin* fn = registry.Add("NAME", "CRNO");
  tStatList args;
  args.Add(Text());
  EXPECT_EQ(args.passedCount, -1);
  ASSERT_TRUE(fn->checkParms(registry.frame(), &args, 1));
  ASSERT_EQ(args.Count(), 2);
  EXPECT_EQ(args[1]->Type(), 'U');
  EXPECT_EQ(args.passedCount, 1);
  ASSERT_TRUE(fn->checkParms(registry.frame(), &args, 1));
  EXPECT_EQ(args.Count(), 2);
  EXPECT_EQ(args.passedCount, 1);
}

TEST_F(FunctionTest, ArgumentsBeyondTheSignatureStayUnchecked) {
  TestRegistry registry;
  FakeBuiltin* fn = registry.Add("NAME", "CR");
  tStatList args;
  args.Add(Text());
  args.Add(Decimal());
  args.Add(Records());
  EXPECT_TRUE(fn->checkParms(registry.frame(), &args, 1));
  EXPECT_EQ(args.Count(), 3);
}

// A callee that is not a built-in (a user function) is padded, not typed.
TEST_F(FunctionTest, OnlyBuiltInsAreTyped) {
  TestRegistry registry;
  tStatList args;
  args.Add(Number());
  EXPECT_TRUE(tFunction::staticCheckParms(registry.frame(), &args, 1, 4, "CRCR", "F", false));
  EXPECT_EQ(args.Count(), 2);
}

TEST_F(FunctionTest, TheMessageLeavesOutAMissingName) {
  TestRegistry registry;
  tStatList args;
  args.Add(Number());
  const RaisedError raised =
      CatchRunError(registry.frame(), [&] { tFunction::staticCheckParms(registry.frame(), &args, 1, 2, "CR", nullptr, true); });
  EXPECT_EQ(raised.message, "argument #0 error, expected C->N,  function ");
}

TEST_F(FunctionTest, ConstructionAndConstantArguments) {
  FakeBuiltin fn("NAME", "crNo");
  EXPECT_STREQ(fn.Signature(), "CRNO");
  EXPECT_EQ(fn.signatureLength, 4);
  EXPECT_EQ(fn.Id(), 0x9000);
  EXPECT_EQ(fn.eType(), 65);
  EXPECT_EQ(fn.returnType(), 18);
  EXPECT_FALSE(fn.isMethod() || fn.isClassConstr() || fn.isClassDestruc() || fn.canOptimize());
  FakeBuiltin none("NONE", nullptr);
  EXPECT_STREQ(none.Signature(), "");

  EXPECT_TRUE(fn.checkParmsConst(nullptr));
  tStatList args;
  EXPECT_TRUE(fn.checkParmsConst(&args));
  args.Add(Text());
  EXPECT_TRUE(fn.checkParmsConst(&args));
  args.Add(Nil());
  EXPECT_FALSE(fn.checkParmsConst(&args));
}

TEST(FunctionDeathTest, DeletingARunningFunctionStopsTheProcess) {
  EXPECT_DEATH(
      {
        testhooks::SetEcho(true);
        auto* fn = new FakeBuiltin("NAME", "");
        fn->runningCount = 1;
        delete fn;
      },
      "\\[FATAL\\]\\[SERVER\\] \\*\\*\\* CRITICAL ERROR -- FUNCTION 0x[0-9a-f]+ \\(<NULL>\\) DELETED WHILE RUNNING "
      "\\*\\*\\*");
}

}  // namespace
