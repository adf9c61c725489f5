// Code blocks in compiled programs, as compiled and as saved and read back:
// closures over returned functions' locals, nesting, recursion limits and
// name resolution from inside a block.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_host.h"
#include "vm/values/codeblock.h"
#include "vm/env/env.h"
#include "vm/nodes/function.h"
#include "vm/nodes/statlist.h"

namespace {

// "~" stands for a line break ("|" belongs to the blocks).

// TEVAL(block, arguments...): runs the block with copies of its arguments
// (a nested activation gives the argument nodes fresh value levels before it
// binds), as the evaluation built-in will.
class EvalBuiltin : public tFunction {
 public:
  const char* name() override { return "TEVAL"; }
  bool isVariadic() override { return true; }
  void execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    tCodeBlock* block = args && args->Count() > 0 ? (*args)[0]->get_tCodeBlock() : nullptr;
    if (!block) {
      result->setNil();
      return;
    }
    tStatList copies(args->Count());
    copies[0]->setCB(block);
    for (int i = 1; i < args->Count(); ++i) copies[i]->assign(*(*args)[i]);
    result->assign(*block->eval(frame, &copies.stats, nullptr));
  }
};

void RegisterEval(tPublicEnv* app) {
  static EvalBuiltin* eval = new EvalBuiltin;
  app->baseFrame.func(eval, 0);
}

class CodeBlockHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterEval; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }
};

struct Case {
  const char* what;
  const char* source;
  const char* prints;
};

TEST_F(CodeBlockHostTest, BlocksInPrograms) {
  const Case cases[] = {
      {"a returned block reads and writes its creator's local",
       "FUNCTION MK()~LOCAL n := 10~RETURN {|x| n := n + x, n}~FUNCTION T()~LOCAL b := MK()~TEVAL(b, 5)~"
       "RETURN TEVAL(b, 1)",
       "16"},
      {"a literal inside a block captures the outer creation frame",
       "FUNCTION MK()~LOCAL n := 3~RETURN {|| {|| n}}~FUNCTION T()~LOCAL outer := MK()~"
       "LOCAL inner := TEVAL(outer)~RETURN TEVAL(inner)",
       "3"},
      {"a parameter hides a local", "FUNCTION T()~LOCAL x := 1~RETURN TEVAL({|x| x * 2}, 7)", "14"},
      {"the evaluator's local after the creator returned",
       "FUNCTION MK()~RETURN {|| zz}~FUNCTION T()~LOCAL zz := 42~RETURN TEVAL(MK())",
       "(4) warning W0003 Local variable ZZ never used\n42"},
      {"a constant body", "FUNCTION T()~RETURN TEVAL({|| 5})", "5"},
      {"parameters do not keep values between calls",
       "FUNCTION T()~LOCAL b := {|a, c| IIF(c == NIL, a, a + c)}~TEVAL(b, 1, 2)~RETURN TEVAL(b, 4)", "4"},
  };
  for (const Case& c : cases) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(SourceLines(c.source), "src/t.gdw", "T"), c.prints) << c.what << (reloaded ? " (reloaded)" : "");
    }
  }
}

// Each activation counts itself in the creator's local before it recurses.
TEST_F(CodeBlockHostTest, NestedActivationsStopAfter201) {
  const char* recursion = "FUNCTION T(depth)~LOCAL b, c := 0~b := {|n| c := c + 1, IIF(n > 1, TEVAL(b, n - 1), 0), c}~"
                          "RETURN TEVAL(b, depth)";
  for (bool reloaded : {false, true}) {
    EngineHost host(reloaded);
    EXPECT_EQ(host.Run(SourceLines(recursion), "src/t.gdw", "T", {201}), "201");
    EXPECT_EQ(host.Run(SourceLines(recursion), "src/t.gdw", "T", {202}).rfind(
                  "error 56: Stack depth overflow in CodeBlock in file ", 0),
              0u);
  }
}

}  // namespace
