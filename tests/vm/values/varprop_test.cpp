#include "vm/values/varprop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vm/values/codeblock.h"
#include "vm/env/env.h"
#include "vm_fixtures.h"

namespace {

class VarPropTest : public HookedTest {};

// The message of the run-time error f raises ("" when none).
template <class F>
std::string RuntimeError(F&& f) {
  try {
    f();
  } catch (tRtException* e) {
    std::string text = e->message.Str();
    EXPECT_EQ(e->kind, 3);
    EXPECT_EQ(e->code, 56);
    delete e;
    return text;
  }
  return "";
}

TEST_F(VarPropTest, AnAccessorReadingItsOwnVariableMeetsItsGuard) {
  tInstrVar variable;
  int runs = 0;
  std::unique_ptr<tCodeBlock> accessor(MakeBlock([&](tArray<tInstrVar>*, tInstrVar& result) {
    ++runs;
    result = variable.get_vekdouble() + 1;  // reads itself
  }));
  variable.assignVarProp(new tVarProp(nullptr, accessor.get(), "TOTAL"));
  EXPECT_EQ(RuntimeError([&] { variable.get_vekdouble(); }), "Recursivity on VarSetGet GET of TOTAL");
  EXPECT_EQ(runs, 1);
}

TEST_F(VarPropTest, AnAccessorWritingItsOwnVariableMeetsItsGuard) {
  tInstrVar variable;
  std::unique_ptr<tCodeBlock> accessor(MakeBlock([&](tArray<tInstrVar>* args, tInstrVar& result) {
    if (args->Count() > 1) variable = 1.0;  // writes itself
    result = 0.0;
  }));
  variable.assignVarProp(new tVarProp(nullptr, accessor.get(), "LEVEL"));
  EXPECT_EQ(RuntimeError([&] { variable = 5.0; }), "Recursivity on VarSetGet SET of LEVEL");
  // The guard is down again: a read runs normally.
  EXPECT_EQ(variable.get_vekdouble(), 0.0);
}

TEST_F(VarPropTest, WritesKeepWhatTheAccessorReturns) {
  tInstrVar variable;
  char seenType = 0;
  std::unique_ptr<tCodeBlock> accessor(MakeBlock([&](tArray<tInstrVar>* args, tInstrVar& result) {
    if (args->Count() > 1) {
      seenType = args->Get(1)->Type();
      result = args->Get(1)->Type() == 'N' ? args->Get(1)->get_vekdouble() * 2 : 0.0;
    } else {
      result.setNil();
    }
  }));
  auto* property = new tVarProp(nullptr, accessor.get(), "DOUBLED");
  variable.assignVarProp(property);
  variable = 4.0;
  EXPECT_EQ(property->get_vekdouble(), 8.0);
  tInstrVar nil;
  variable.assign(nil);  // a nil write reaches the accessor too
  EXPECT_EQ(seenType, 'U');
  EXPECT_EQ(property->get_vekdouble(), 0.0);
}

TEST_F(VarPropTest, TheCacheFlag) {
  int reads = 0;
  std::unique_ptr<tCodeBlock> accessor(MakeBlock([&](tArray<tInstrVar>* args, tInstrVar& result) {
    if (args->Count() == 1) ++reads;
    result = 7.0;
  }));
  tInstrVar cached;
  auto* property = new tVarProp(nullptr, accessor.get(), "CACHED");
  property->cacheFlag = 1;
  cached.assignVarProp(property);
  EXPECT_EQ(cached.get_vekdouble(), 7.0);
  EXPECT_EQ(cached.get_vekdouble(), 7.0);
  EXPECT_EQ(reads, 1);  // only while the value was nil

  reads = 0;
  tInstrVar working;
  auto* workingProperty = new tVarPropWorking(nullptr, accessor.get(), "WORKING");
  workingProperty->cacheFlag = 1;
  working.assignVarProp(workingProperty);
  EXPECT_EQ(working.Type(), 'U');
  EXPECT_EQ(working.get_vekdouble(), 0.0);  // the stored value, never the getter
  EXPECT_EQ(reads, 0);
  workingProperty->cacheFlag = 0;
  EXPECT_EQ(working.get_vekdouble(), 7.0);
  EXPECT_EQ(reads, 1);
}

TEST_F(VarPropTest, AnErrorInsideTheAccessorLeavesTheGuardDown) {
  bool fail = true;
  std::unique_ptr<tCodeBlock> accessor(MakeBlock([&](tArray<tInstrVar>*, tInstrVar& result) {
    if (fail) DoAssert("test", 1, "accessor failed", 1);
    result = 1.0;
  }));
  tInstrVar variable;
  auto* property = new tVarProp(nullptr, accessor.get(), "FRAGILE");
  variable.assignVarProp(property);
  EXPECT_EQ(AssertText([&] { variable.get_vekdouble(); }), "accessor failed");
  EXPECT_EQ(property->getGuard, 0);
  fail = false;
  EXPECT_EQ(variable.get_vekdouble(), 1.0);
}

}  // namespace
