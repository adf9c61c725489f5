// What every registered built-in gets from its signature, as programs see
// it compiled and saved and read back: the compile-time count warnings, the
// run-time argument check and its texts, names in any letter case, and the
// folding of calls with constant arguments when a program is saved.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lib_base/decimal.h"
#include "tests/support/engine_host.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/server/builtinreg.h"

namespace {

// Runs of TFOLD by application.
std::map<tPublicEnv*, int>& FoldRuns() {
  static std::map<tPublicEnv*, int> runs;
  return runs;
}
tPublicEnv* lastPrepared = nullptr;

// TDEC(n): the number as a decimal value.
void Decimal(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  result->ValueType('F');
  delete result->Data()->dec;
  result->Data()->dec = new tDecimal(16, 2);
  result->Data()->dec->fromDouble(ArgAt(args, 0)->get_vekdouble());
}

// TFOLD(n): n + 1, counted; a call with a constant is stored as its result.
void Fold(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  ++FoldRuns()[app];
  *result = ArgAt(args, 0)->get_vekdouble() + 1;
}

const tBuiltinMember kHelpers[] = {
    {"TDEC", "NR", Decimal},
    {"TFOLD", "NR", Fold, kBuiltinFoldable},
};

void Prepare(tPublicEnv* app) {
  static tTableFunction decimal(kHelpers[0], 0x9000), fold(kHelpers[1], 0x9001);
  app->baseFrame.func(&decimal, 0);
  app->baseFrame.func(&fold, 0);
  lastPrepared = app;
}

class BuiltinRulesHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = Prepare; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }
  HostFamilies families{glbAddLogFunctions, glbAddPirskConnFunctions};
};

// "~" stands for a line break.
TEST_F(BuiltinRulesHostTest, SignaturesCheckCountsWhenCompiledAndTypesWhenRun) {
  const struct {
    const char* source;
    const char* prints;
  } rows[] = {
      {"FUNCTION T()~RETURN GTMessage(1, 2, 'x')", "NIL"},
      {"FUNCTION T()~RETURN gtmessage(1, 2, 'x')", "NIL"},
      {"FUNCTION T()~RETURN GTMESSAGE(1, 2, 'x')", "NIL"},
      {"FUNCTION T()~RETURN GTMessage(1, 2)",
       "(2) warning W0008 Too few parameters calling GTMessage\n"
       "error 1: argument #2 error, expected C->U,  function GTMessage"},
      {"FUNCTION T()~RETURN GTMessage(1, 2, 'x', 4)", "(2) warning W0007 Too many parameters calling GTMessage\nNIL"},
      {"FUNCTION T()~RETURN GTMessage('1', 2, 'x')", "error 1: argument #0 error, expected N->C,  function GTMessage"},
      // A decimal passes for a number.
      {"FUNCTION T()~RETURN GTMessage(TDEC(1), 2, 'x')", "NIL"},
      // The gateway's two that take any number of arguments.
      {"FUNCTION T()~RETURN OrderBy(1, 2, 3)", ".T."},
      {"FUNCTION T()~RETURN PXSpExec('a', 1, 2, 3)", "NIL"},
      {"FUNCTION T()~RETURN PXUnique('a', 'b', 'c')", "(2) warning W0007 Too many parameters calling PXUnique\n-2"},
      // An optional parameter takes nil, a required "*" any value but none.
      {"FUNCTION T()~RETURN PXCommit(1, NIL)", "NIL"},
      {"FUNCTION T()~RETURN PXMultLock(NIL)", "NIL"},
      {"FUNCTION T()~RETURN PXLink(1)", "error 1: argument #0 error, expected C->N,  function PXLink"},
  };
  for (const auto& row : rows)
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(SourceLines(row.source), "t.gdw", "T"), row.prints)
          << row.source << (reloaded ? " (reloaded)" : "");
    }
}

TEST_F(BuiltinRulesHostTest, AFoldedCallRunsWhenTheProgramIsSaved) {
  for (bool reloaded : {false, true}) {
    FoldRuns().clear();
    EngineHost host(reloaded);
    EXPECT_EQ(host.Run(SourceLines("FUNCTION T()~RETURN TFOLD(41)"), "t.gdw", "T"), "42");
    int total = 0;
    for (const auto& [app, runs] : FoldRuns()) total += runs;
    EXPECT_EQ(total, 1);
    // Read back, the program holds the result, not the call.
    if (reloaded) {
      EXPECT_EQ(FoldRuns()[lastPrepared], 0);
    }
  }
}

TEST_F(BuiltinRulesHostTest, AFoldedCallThatFailsItsCheckRaisesWhileCompiling) {
  const char* error = "error 1: argument #0 error, expected N->C,  function TFOLD";
  EngineHost compiled(false);
  EXPECT_EQ(compiled.Run(SourceLines("FUNCTION T()~RETURN TFOLD('x')"), "t.gdw", "T"), error);
  EngineHost reloaded(true);
  EXPECT_EQ(reloaded.Run(SourceLines("FUNCTION T()~RETURN TFOLD('x')"), "t.gdw", "T"), std::string("save ") + error);
}

}  // namespace
