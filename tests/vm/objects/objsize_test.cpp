#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"

namespace {

tClassInterface* UserClass(const char* name, const char* parent = nullptr) {
  return new tClassInterface(name, parent, 0, nullptr, 0, nullptr, nullptr);
}

void AddMember(tClassInterface* cls, const char* name) {
  cls->members.Add(new tClassData(cls->members.Count(), name, 'U', 0, nullptr, nullptr, nullptr));
}

std::vector<std::pair<int, std::string>> Lines(tInstrVar& report) {
  std::vector<std::pair<int, std::string>> lines;
  tVarList* list = report.get_tVarList();
  for (int i = 0; list && i < list->Count(); ++i) {
    tVarList* pair = list->Get(i)->get_tVarList();
    lines.emplace_back(static_cast<int>(pair->Get(0)->get_vekdouble()), pair->Get(1)->get_tString().Str());
  }
  return lines;
}

tNamedVar* Member(tClassInstance* object, const char* name) {
  return object->ClassEnvIfAny()->Find(tVariableList::hashfunc(name), name, 255, nullptr);
}

class SizeReportTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    base = UserClass("BASE");
    AddMember(base, "B");
    app.baseFrame.cls(base);
    sub = UserClass("SUB", "BASE");
    AddMember(sub, "A");
    app.baseFrame.cls(sub);
  }

  tPublicEnv app;
  tClassInterface* base = nullptr;
  tClassInterface* sub = nullptr;
};

TEST_F(SizeReportTest, AnObjectReachingItselfIsCountedOnce) {
  auto* object = new tClassInstance(sub, &app.baseFrame, 0);
  tInstrVar holder;
  holder.assignObj(object);
  object->ClassEnv(&app.baseFrame);
  unsigned plain = 0;
  object->getSizeInfo(plain);
  EXPECT_GT(plain, static_cast<unsigned>(sizeof(tClassInstance)));
  Member(object, "A")->assignObj(object);
  unsigned again = 0;
  object->getSizeInfo(again);
  EXPECT_EQ(again, plain);
  EXPECT_EQ(object->sizeWalk, 0);
  unsigned throughValue = 0;
  holder.getSizeInfo(throughValue);
  EXPECT_GE(throughValue, plain + sizeof(tInstrVar));
}

TEST_F(SizeReportTest, ObjectReportListsMembersNestedObjectsAndParents) {
  auto* object = new tClassInstance(sub, &app.baseFrame, 0);
  tInstrVar holder;
  holder.assignObj(object);
  object->ClassEnv(&app.baseFrame);
  auto* inner = new tClassInstance(base, &app.baseFrame, 0);
  Member(object, "A")->assignObj(inner);
  inner->ClassEnv(&app.baseFrame);

  tInstrVar report;
  report.ValueType('A');
  unsigned depth = 0;
  object->getSizeInfoArr(report, &app.baseFrame, depth);
  EXPECT_EQ(depth, 0u);
  auto lines = Lines(report);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::make_pair(0, std::string("SUB#")));
  EXPECT_EQ(lines[1].first, 1);
  EXPECT_EQ(lines[1].second.rfind("SUB#A#", 0), 0u);
  EXPECT_EQ(lines[1].second.back(), '#');  // an object's own member line is closed
  // The object in A, one level deeper.
  EXPECT_EQ(lines[2], std::make_pair(1, std::string("BASE#")));
  EXPECT_EQ(lines[3].first, 2);
  EXPECT_EQ(lines[3].second.rfind("BASE#B#", 0), 0u);
  EXPECT_EQ(lines[3].second.back(), '#');
  // The parent class: a class walk, its member lines end in the size.
  EXPECT_EQ(lines[4].first, 1);
  EXPECT_EQ(lines[4].second, "BASE#");
  EXPECT_EQ(lines[5].first, 2);
  EXPECT_EQ(lines[5].second.rfind("BASE#B#", 0), 0u);
  EXPECT_NE(lines[5].second.back(), '#');
}

TEST_F(SizeReportTest, ClassReportEndsAtAnUnknownParent) {
  std::unique_ptr<tClassInterface> orphan(UserClass("ORPHAN", "NOWHERE"));
  AddMember(orphan.get(), "X");
  tInstrVar report;
  report.ValueType('A');
  unsigned depth = 3, size = 0;
  orphan->getSizeInfoArr(report, size, &app.baseFrame, depth);
  EXPECT_EQ(depth, 3u);
  auto lines = Lines(report);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::make_pair(3, std::string("ORPHAN#")));
  char expected[64];
  snprintf(expected, sizeof expected, "ORPHAN#X#%u", size);
  EXPECT_EQ(lines[1], std::make_pair(4, std::string(expected)));
  EXPECT_GT(size, 0u);

  // SUB's class walk goes on into BASE, nested one level deeper.
  tInstrVar chain;
  chain.ValueType('A');
  unsigned total = 0;
  depth = 0;
  sub->getSizeInfoArr(chain, total, &app.baseFrame, depth);
  auto walked = Lines(chain);
  ASSERT_EQ(walked.size(), 4u);
  EXPECT_EQ(walked[2], std::make_pair(1, std::string("BASE#")));
  EXPECT_EQ(walked[3].first, 2);
  EXPECT_NE(walked[3].second.back(), '#');
}

}  // namespace
