#include <gtest/gtest.h>

#include <memory>

#include "vm/values/codeblock.h"
#include "vm/values/instrvar.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

class EvalTest : public HookedTest {};

TEST_F(EvalTest, ABlockRunsWithItselfAndItsArguments) {
  int calls = 0;
  std::unique_ptr<tCodeBlock> block(MakeBlock([&](tArray<tInstrVar>* args, tInstrVar& result) {
    ++calls;
    ASSERT_EQ(args->Count(), 3);
    EXPECT_EQ(args->Get(0)->Type(), 'B');
    result = args->Get(1)->get_vekdouble() + args->Get(2)->get_vekdouble();
  }));
  tInstrVar a, b;
  a = 2.0;
  b = 3.0;
  tInstrVar* result = block->_eval(&a, &b);
  EXPECT_EQ(result->get_vekdouble(), 5.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(block->compiled->refs, 1);  // the argument list's copy is gone

  // Zero to five arguments.
  std::unique_ptr<tCodeBlock> counter(MakeBlock(
      [](tArray<tInstrVar>* args, tInstrVar& r) { r = static_cast<double>(args->Count() - 1); }));
  tInstrVar x;
  EXPECT_EQ(counter->_eval()->get_vekdouble(), 0);
  EXPECT_EQ(counter->_eval(&x)->get_vekdouble(), 1);
  EXPECT_EQ(counter->_eval(&x, &x, &x)->get_vekdouble(), 3);
  EXPECT_EQ(counter->_eval(&x, &x, &x, &x)->get_vekdouble(), 4);
  EXPECT_EQ(counter->_eval(&x, &x, &x, &x, &x)->get_vekdouble(), 5);
}

TEST_F(EvalTest, ArgumentArraysAreSharedNotCopied) {
  std::unique_ptr<tCodeBlock> block(MakeBlock([](tArray<tInstrVar>* args, tInstrVar&) {
    *args->Get(1)->get_tVarList()->newEle() = 9.0;
  }));
  tInstrVar array;
  array.ValueType('A');
  block->_eval(&array);
  ASSERT_EQ(array.get_tVarList()->Count(), 1);
  EXPECT_EQ(array.get_tVarList()->Get(0)->get_vekdouble(), 9.0);
}

TEST_F(EvalTest, AValueRunsItsBlockFromACopy) {
  tInstrVarCodeBlock holder;
  bool finished = false;
  std::unique_ptr<tCodeBlock> block(MakeBlock([&](tArray<tInstrVar>* args, tInstrVar& result) {
    holder = tString("replaced");  // releases the holder's own block while it runs
    result = args->Count() > 1 ? args->Get(1)->get_vekdouble() * 2 : -1.0;
    finished = true;
  }));
  holder.setCB(block.get());
  tInstrVar argument;
  argument = 21.0;
  tInstrVar result;
  holder.Eval(&result, &argument);
  EXPECT_TRUE(finished);
  EXPECT_EQ(result.get_vekdouble(), 42.0);
  EXPECT_STREQ(holder.get_tString().Str(), "replaced");
  EXPECT_EQ(block->compiled->refs, 1);

  holder.setCB(block.get());
  finished = false;
  holder.Eval(nullptr, &argument);  // the result is dropped
  EXPECT_TRUE(finished);
  EXPECT_EQ(static_cast<tCodeBlock*>(holder), nullptr);
}

TEST_F(EvalTest, NothingRunsWithoutABlockAndErrorsPassThrough) {
  tInstrVarCodeBlock empty;
  tInstrVar result;
  result = 1.0;
  empty.Eval(&result);
  EXPECT_EQ(result.get_vekdouble(), 1.0);

  std::unique_ptr<tCodeBlock> failing(
      MakeBlock([](tArray<tInstrVar>*, tInstrVar&) { DoAssert("test", 1, "inside the block", 1); }));
  tInstrVarCodeBlock holder;
  holder.setCB(failing.get());
  EXPECT_EQ(AssertText([&] { holder.Eval(&result); }), "inside the block");
  EXPECT_EQ(failing->compiled->refs, 2);  // the local copy is gone
  EXPECT_EQ(static_cast<tCodeBlock*>(holder)->compiled, failing->compiled);
}

}  // namespace
