#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "object_fixtures.h"
#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/env/publicenv.h"

namespace {

class PropertyTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    object = new BoxObject(&box, &app.baseFrame, 0);
    holder.assignObj(object);
    object->stored = 1.0;
  }

  tPublicEnv app;
  BoxClass box;
  BoxObject* object = nullptr;
  tInstrVar holder;
};

TEST_F(PropertyTest, EveryReadAsksTheClass) {
  tInstrVar value;
  object->GetProperty("VALUE", &app.baseFrame, &value, nullptr, 1);
  EXPECT_EQ(box.reads, 1);  // once when bound
  EXPECT_EQ(value.get_vekdouble(), 1.0);
  object->stored = 2.0;
  EXPECT_EQ(value.get_vekdouble(), 2.0);
  EXPECT_EQ(value.get_vekdouble(), 2.0);
  EXPECT_EQ(box.reads, 4);  // and once per use
  EXPECT_EQ(box.writes, 0);
}

TEST_F(PropertyTest, WritesRunTheSetterWithSelfAndRestoreTheFrame) {
  tLocalEnv caller(&app.baseFrame, &app, nullptr);
  app.setCurrentEnv(&caller);
  tInstrVar value;
  object->GetProperty("VALUE", &app.baseFrame, &value, nullptr, 1);
  value = 5.0;
  EXPECT_EQ(box.writes, 1);
  EXPECT_EQ(box.selfSeen, object);
  EXPECT_EQ(object->stored.get_vekdouble(), 5.0);
  EXPECT_EQ(app.getCurrentEnv(), &caller);

  // A setter that fails leaves the caller's frame current.
  box.onSet = [] { throw 7; };
  bool thrown = false;
  try {
    value = 6.0;
  } catch (int) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(app.getCurrentEnv(), &caller);
  app.setCurrentEnv(nullptr);
}

TEST_F(PropertyTest, ANodeWithoutObjectFailsAndADeadNodeLeavesNil) {
  struct Case {
    const char* text;
    unsigned line;
    std::function<void(tClassProp&)> call;
  } cases[] = {
      {"Invalid Class Instance on tClassProp::GetProperty()", 91, [](tClassProp& p) { p.GetProperty(); }},
      {"Invalid Class Instance on tClassProp::SetProperty()", 40, [](tClassProp& p) { p.SetProperty(); }},
  };
  for (const Case& c : cases) {
    tClassProp orphan(&app, nullptr, &box, box.members[0]);
    std::unique_ptr<tAssertException> failure = CatchAssert([&] { c.call(orphan); });
    ASSERT_NE(failure, nullptr);
    EXPECT_STREQ(failure->message, c.text);
    EXPECT_STREQ(failure->file, "classprop");
    EXPECT_EQ(failure->line, c.line);
  }

  auto* property = new tClassProp(&app, object, &box, box.members[0]);
  tInstrVar bound;
  bound.assignObjProp(property);
  EXPECT_EQ(property->boundValues.Count(), 1);
  delete property;
  EXPECT_EQ(bound.Type(), 'U');
  EXPECT_EQ(bound.Content()->kind, ckPlain);

  // The object's death leaves its nodes without object.
  tInstrVar value;
  object->GetProperty("VALUE", &app.baseFrame, &value, nullptr, 1);
  tClassProp* node = value.Content()->data.prop;
  holder.setNil();
  EXPECT_EQ(node->object, nullptr);
  EXPECT_NE(CatchAssert([&] { value.get_vekdouble(); }), nullptr);
}

}  // namespace
