#include <gtest/gtest.h>

#include <memory>

#include "lib_base/decimal.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/values/hashmap.h"
#include "vm/values/instrvar.h"
#include "vm/nodes/statlist.h"
#include "vm_fixtures.h"

namespace {

class CompareTest : public HookedTest {};

int Compare(tInstrVar& a, tInstrVar& b, bool prefix = false, bool caseSensitive = true) {
  return a._compare(b, a.Type(), b.Type(), prefix ? 1 : 0, caseSensitive ? 1 : 0, nullptr, nullptr);
}

TEST_F(CompareTest, Texts) {
  struct Case {
    const char* left;
    const char* right;
    int prefixCs, wholeCs, prefixCi, wholeCi;
  };
  const Case cases[] = {
      {"ABC", "AB", 0, 1, 0, 1},    {"AB", "ABC", -1, -1, -1, -1}, {"abc", "ABC", 1, 1, 0, 0},
      {"AB  ", "AB", 0, 1, 0, 1},   {"a", "", 1, 1, 1, 1},         {"", "", 0, 0, 0, 0},
      {"", "a", -1, -1, -1, -1},    {"ab", "b", -1, -1, -1, -1},   {"\xe9", "e", 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " / " + c.right);
    tInstrVar l{tString(c.left)};
    tInstrVar r{tString(c.right)};
    EXPECT_EQ(Compare(l, r, true, true), c.prefixCs);
    EXPECT_EQ(Compare(l, r, false, true), c.wholeCs);
    EXPECT_EQ(Compare(l, r, true, false), c.prefixCi);
    EXPECT_EQ(Compare(l, r, false, false), c.wholeCi);
  }
}

TEST_F(CompareTest, NumbersAndDatesHaveATolerance) {
  struct Case {
    char letter;
    double left, right;
    int expected;
  };
  const Case cases[] = {
      {'N', 1.00000004, 1, 0}, {'N', 1.0000001, 1, 1}, {'N', 1, 1.0000001, -1},  {'N', -5, 3, -1},
      {'D', 100.04, 100, 0},   {'D', 100.06, 100, 1},  {'D', 100, 100.06, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    tInstrVar l, r;
    if (c.letter == 'N') {
      l = c.left;
      r = c.right;
    } else {
      l = static_cast<long double>(c.left);
      r = static_cast<long double>(c.right);
    }
    EXPECT_EQ(Compare(l, r), c.expected);
  }
}

TEST_F(CompareTest, NilLogicalsAndDecimals) {
  tInstrVar nil1, nil2, number;
  number = 1.0;
  EXPECT_EQ(Compare(nil1, nil2), 0);
  EXPECT_EQ(Compare(nil1, number), 1);
  EXPECT_EQ(Compare(number, nil1), -1);

  tInstrVar no, yes;
  no = static_cast<unsigned char>(0);
  yes = static_cast<unsigned char>(1);
  EXPECT_EQ(Compare(no, yes), -1);
  EXPECT_EQ(Compare(yes, no), 1);

  tInstrVar d1, d2;
  d1.ValueType('F');
  d2.ValueType('F');
  d1.get_tDecimal()->fromString(tString("1.50"));
  d2.get_tDecimal()->fromString(tString("1.5"));
  EXPECT_EQ(Compare(d1, d2), 0);
  d2.get_tDecimal()->fromString(tString("2"));
  EXPECT_EQ(Compare(d1, d2), -1);
  EXPECT_EQ(Compare(d2, d1), 1);
  EXPECT_EQ(Compare(d1, number), 1);
}

TEST_F(CompareTest, SharedDataComparesByIdentity) {
  tInstrVar a, b;
  a.ValueType('A');
  b.ValueType('A');
  tInstrVar same;
  same.assign(a);
  EXPECT_EQ(Compare(a, same), 0);
  const int ab = Compare(a, b);
  EXPECT_NE(ab, 0);
  EXPECT_EQ(Compare(b, a), -ab);

  tInstrVar j1, j2;
  j1 = new tHashMap(nullptr);
  j2 = new tHashMap(nullptr);
  EXPECT_EQ(Compare(j1, j2), 0);

  std::unique_ptr<tCodeBlock> block(MakeBlock([](tArray<tInstrVar>*, tInstrVar&) {}));
  std::unique_ptr<tCodeBlock> other(MakeBlock([](tArray<tInstrVar>*, tInstrVar&) {}));
  tInstrVar b1, b2, b3;
  b1.setCB(block.get());
  b2.setCB(block.get());
  b3.setCB(other.get());
  EXPECT_EQ(Compare(b1, b2), 0);  // copies share the compiled body
  EXPECT_NE(Compare(b1, b3), 0);
}

class ConstMethod : public tFunction {
 public:
  ConstMethod(const char* name_, double answer_) : methodName(name_), answer(answer_) {}
  const char* name() override { return methodName; }
  void execute(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) override {
    seenArgs = args ? args->Count() : -1;
    seenRight = args && args->Count() > 0 ? (*args)[0] : nullptr;
    *result = answer;
  }
  const char* methodName;
  double answer;
  int seenArgs = 0;
  tInstrVar* seenRight = nullptr;
};

TEST_F(CompareTest, ObjectsUseTheirOperatorCompare) {
  tClassInterface intf("MONEY");
  intf.AddMethod(new ConstMethod("ZZZ", 1));
  auto* compareMethod = new ConstMethod("OPERATORCOMPARE", 7.9);
  intf.AddMethod(compareMethod);
  intf.AddMethod(new ConstMethod("AAA", 1));
  tInstrVar left, right;
  left.assignObj(new tClassInstance(&intf, nullptr));
  right.assignObj(new tClassInstance(&intf, nullptr));
  EXPECT_EQ(Compare(left, right), 7);
  EXPECT_EQ(compareMethod->seenArgs, 1);
  EXPECT_EQ(compareMethod->seenRight, &right);
  // Both operands outlive the call (ASan would see a double free).
  EXPECT_EQ(left.Type(), 'O');
  EXPECT_EQ(right.Type(), 'O');

  tClassInterface plain("PLAIN");
  tInstrVar p1, p2;
  p1.assignObj(new tClassInstance(&plain, nullptr));
  p2.assignObj(new tClassInstance(&plain, nullptr));
  const int order = Compare(p1, p2);
  EXPECT_NE(order, 0);
  EXPECT_EQ(Compare(p2, p1), -order);
}

TEST_F(CompareTest, SortComparisonRefusesMixedTypes) {
  tInstrVar text{tString("a")};
  tInstrVar number, nil;
  number = 1.0;
  EXPECT_EQ(AssertText([&] { text.compare(number, 0, nullptr); }), "invalid typecast on compare");
  EXPECT_TRUE(testhooks::Logs().empty());
  EXPECT_EQ(number.compare(nil, 0, nullptr), -1);
  tInstrVar other{tString("A")};
  EXPECT_EQ(text.compare(other, 0, nullptr), 1);  // always case-sensitive
}

TEST_F(CompareTest, MethodNamesCompareIgnoringCaseOverALength) {
  EXPECT_EQ(CompareMethodNames("operatorCompare", "OPERATORCOMPARE", 255), 0);
  EXPECT_LT(CompareMethodNames("ABC", "ABD", 255), 0);
  EXPECT_EQ(CompareMethodNames("ABC", "ABD", 2), 0);
  EXPECT_EQ(CompareMethodNames("X", "Y", 0), 0);
  EXPECT_LT(CompareMethodNames("AB", "ABC", 255), 0);
}

}  // namespace
