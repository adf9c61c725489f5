#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/objects/hashmapclass.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

// A call of THASHMAP by method number: the arguments are the list's, and
// stay readable after the call (by-reference results).
class HashMapClassTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    cls = app.baseFrame.cls("THASHMAP", 1);
    ASSERT_NE(cls, nullptr);
    tInstrVar made = Call(nullptr, tHashMapClass::mNew);
    map = static_cast<tHashMapClass*>(made.get_tClassInstance());
    holder.assignObj(map);
  }

  tInstrVar* Arg(tStatList& list) {
    auto* value = new tInstrVar();
    list.Add(value);
    return value;
  }
  tInstrVar Call(tClassInstance* object, int number, tStatList* args = nullptr) {
    tInstrVar result;
    cls->MethodCall(&app.baseFrame, object, number, args, &result);
    return result;
  }
  bool Logical(tInstrVar value) { return value.Type() == 'L' && static_cast<unsigned char>(value) != 0; }
  // Set, Get or Del with one key (and a value for Set).
  bool Keyed(int number, tInstrVar key, tInstrVar* value = nullptr) {
    tStatList args;
    Arg(args)->assign(key);
    tInstrVar* second = Arg(args);
    if (value && number == tHashMapClass::mSet) second->assign(*value);
    const bool answer = Logical(Call(map, number, &args));
    if (value && number == tHashMapClass::mGet) value->assign(*second);
    return answer;
  }
  double Status() {
    tInstrVar value;
    map->GetProperty("NSTATUS", &app.baseFrame, &value, nullptr, 1);
    return value.get_vekdouble();
  }
  static tInstrVar Text(const char* text) {
    tInstrVar v;
    v = tString(text);
    return v;
  }
  static tInstrVar Number(double n) {
    tInstrVar v;
    v = n;
    return v;
  }

  tPublicEnv app;
  tClassInterface* cls = nullptr;
  tHashMapClass* map = nullptr;
  tInstrVar holder;
};

TEST_F(HashMapClassTest, TheDeclaration) {
  EXPECT_STREQ(cls->className.Str(), "THASHMAP");
  EXPECT_STREQ(cls->parentName.Str(), "TCLASSINSTANCE");
  EXPECT_TRUE(cls->native);
  EXPECT_NE(dynamic_cast<tHashMapClassInt*>(cls), nullptr);
  const std::pair<const char*, const char*> table[] = {{"New", ""},     {"Get", "*R*R"},  {"Set", "*R*R"},
                                                        {"Del", "*R"},   {"List", "*RNO"}, {"Clean", ""},
                                                        {"GetN", "NRNR"}, {"SetN", "NRNR"}, {"Count", ""}};
  ASSERT_EQ(cls->methods.Count(), 9);
  for (int i = 0; i < 9; ++i) {
    tFunction* method = FindSortedMethod(cls, table[i].first);
    ASSERT_NE(method, nullptr) << table[i].first;
    EXPECT_EQ(method->id, i);
  }
  ASSERT_EQ(cls->members.Count(), 1);
  EXPECT_STREQ(cls->members[0]->name.Str(), "NSTATUS");
  EXPECT_EQ(map->ClassIntf(), cls);
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(Call(map, tHashMapClass::mCount).get_vekdouble(), 0);
  char type = 0;
  cls->GetValueType(map, 0, type);
  EXPECT_EQ(type, 'N');
}

TEST_F(HashMapClassTest, KeysKeepCaseAndKind) {
  tInstrVar one = Number(1);
  EXPECT_TRUE(Keyed(tHashMapClass::mSet, Text("a"), &one));
  tInstrVar out;
  EXPECT_FALSE(Keyed(tHashMapClass::mGet, Text("A"), &out));
  EXPECT_EQ(Status(), 0);  // Get leaves -1
  EXPECT_TRUE(Keyed(tHashMapClass::mGet, Text("a"), &out));
  EXPECT_EQ(out.get_vekdouble(), 1);
  EXPECT_EQ(Status(), 1);

  // Trailing blanks count; a number, a date of the same day and the text
  // "1" are three more keys.
  tInstrVar day;
  day = static_cast<long double>(1.0);
  for (tInstrVar key : {Text("a "), Number(1), day, Text("1")}) EXPECT_TRUE(Keyed(tHashMapClass::mSet, key, &one));
  EXPECT_EQ(Call(map, tHashMapClass::mCount).get_vekdouble(), 5);

  // Setting a present key changes only its value.
  tInstrVar two = Number(2);
  EXPECT_TRUE(Keyed(tHashMapClass::mSet, Number(1), &two));
  EXPECT_EQ(Call(map, tHashMapClass::mCount).get_vekdouble(), 5);
  EXPECT_TRUE(Keyed(tHashMapClass::mGet, Number(1), &out));
  EXPECT_EQ(out.get_vekdouble(), 2);

  EXPECT_FALSE(Keyed(tHashMapClass::mDel, Text("missing")));
  EXPECT_EQ(Status(), 1);
  EXPECT_TRUE(Keyed(tHashMapClass::mDel, Text("a")));
  EXPECT_FALSE(Keyed(tHashMapClass::mGet, Text("a"), &out));
  EXPECT_EQ(Call(map, tHashMapClass::mCount).get_vekdouble(), 4);
}

TEST_F(HashMapClassTest, BadKeysAnswerFalseWithTheirLines) {
  tInstrVar logical;
  logical = static_cast<unsigned char>(1);
  tInstrVar array;
  array.ValueType('A');
  tInstrVar one = Number(1);
  struct Case {
    int method;
    tInstrVar* key;
    const char* line;
    double status;
  } cases[] = {
      {tHashMapClass::mSet, &logical, "Error: tHashMapClass::Set L: invalid type\n", 0},
      {tHashMapClass::mSet, &array, "Error: tHashMapClass::Set A: invalid type\n", 0},
      {tHashMapClass::mGet, &logical, "Error: tHashMapClass::Get : L invalid type\n", 0},
      {tHashMapClass::mDel, &array, "", 0},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    tInstrVar value = one;
    EXPECT_FALSE(Keyed(c.method, *c.key, &value));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(Status(), c.status);
  }
  EXPECT_EQ(map->status, -1);
  map->Get(&logical, nullptr);
  EXPECT_EQ(map->status, -2);
  EXPECT_TRUE(Keyed(tHashMapClass::mSet, Text("k"), &one));
  EXPECT_TRUE(Keyed(tHashMapClass::mGet, Text("k"), &one));
  EXPECT_EQ(Status(), 1);
}

TEST_F(HashMapClassTest, StoredArraysAreSharedAndListGivesPairs) {
  tInstrVar array;
  array.ValueType('A');
  *array.get_tVarList()->newEle() = 1.0;
  EXPECT_TRUE(Keyed(tHashMapClass::mSet, Text("arr"), &array));
  *array.get_tVarList()->newEle() = 2.0;
  tInstrVar out;
  EXPECT_TRUE(Keyed(tHashMapClass::mGet, Text("arr"), &out));
  EXPECT_EQ(out.get_tVarList()->Count(), 2);

  tInstrVar b = Number(2);
  EXPECT_TRUE(Keyed(tHashMapClass::mSet, Text("b"), &b));
  tStatList args;
  tInstrVar* list = Arg(args);
  EXPECT_TRUE(Logical(Call(map, tHashMapClass::mList, &args)));
  tVarList* pairs = list->get_tVarList();
  ASSERT_NE(pairs, nullptr);
  ASSERT_EQ(pairs->Count(), 2);
  std::set<std::string> keys;
  for (int i = 0; i < 2; ++i) {
    tVarList* pair = pairs->Get(i)->get_tVarList();
    ASSERT_EQ(pair->Count(), 2);
    keys.insert(pair->Get(0)->get_tString().Str());
    if (std::string(pair->Get(0)->get_tString().Str()) == "b") EXPECT_EQ(pair->Get(1)->get_vekdouble(), 2);
  }
  EXPECT_EQ(keys, (std::set<std::string>{"arr", "b"}));
}

TEST_F(HashMapClassTest, NumericTableAndClean) {
  struct Case {
    double key;
    double value;
    bool stored;
  } sets[] = {{0, 5, false}, {-1, 5, false}, {4294967295.0, 5, false}, {2.9, 7.8, true}, {-2.5, -3.9, true}};
  for (const Case& c : sets) {
    tStatList args;
    *Arg(args) = c.key;
    *Arg(args) = c.value;
    EXPECT_EQ(Logical(Call(map, tHashMapClass::mSetN, &args)), c.stored) << c.key;
  }
  tInstrVar one = Number(1);
  EXPECT_TRUE(Keyed(tHashMapClass::mSet, Text("x"), &one));
  EXPECT_TRUE(Logical(Call(map, tHashMapClass::mClean)));
  EXPECT_EQ(Call(map, tHashMapClass::mCount).get_vekdouble(), 0);

  struct Get {
    double key;
    bool answer;
    double value;  // what n holds afterwards (it starts at 99)
  } gets[] = {{2, true, 7}, {-2, true, -3}, {3, true, 0}, {0, false, 99}, {-1, false, 99}};
  for (const Get& g : gets) {
    tStatList args;
    *Arg(args) = g.key;
    tInstrVar* n = Arg(args);
    *n = 99.0;
    EXPECT_EQ(Logical(Call(map, tHashMapClass::mGetN, &args)), g.answer) << g.key;
    EXPECT_EQ(n->get_vekdouble(), g.value) << g.key;
  }
}

TEST_F(HashMapClassTest, StatusCannotBeAssigned) {
  tInstrVar status;
  map->GetProperty("NSTATUS", &app.baseFrame, &status, nullptr, 1);
  status = 0.0;
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(map->status, 0);
}

TEST(CloneAllTest, CopiesAreIndependent) {
  tInstrVar text;
  text = tString("abc");
  tInstrVar textCopy;
  tInstrVarCloneAll(&text, &textCopy);
  EXPECT_STREQ(textCopy.get_tString().Str(), "abc");

  tInstrVar outer;
  outer.ValueType('A');
  tInstrVar* inner = outer.get_tVarList()->newEle();
  inner->ValueType('A');
  *inner->get_tVarList()->newEle() = 1.0;
  tInstrVar copy;
  tInstrVarCloneAll(&outer, &copy);
  *inner->get_tVarList()->newEle() = 2.0;
  ASSERT_NE(copy.get_tVarList(), outer.get_tVarList());
  EXPECT_EQ(copy.get_tVarList()->Get(0)->get_tVarList()->Count(), 1);

  tInstrVar number;
  number = 4.0;
  tInstrVar numberCopy;
  tInstrVarCloneAll(&number, &numberCopy);
  EXPECT_EQ(numberCopy.get_vekdouble(), 4);
}

}  // namespace
