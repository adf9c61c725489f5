#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "error_answer.h"
#include "builtin_fixtures.h"
#include "object_fixtures.h"
#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "tests/vm/fake_debugger.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/stack.h"
#include "vm/values/variablelist.h"

namespace {

tClassInterface* UserClass(const char* name, const char* parent = nullptr, tProgram* program = nullptr) {
  return new tClassInterface(name, parent, 0, program, 0, nullptr, nullptr);
}

void AddMember(tClassInterface* cls, const char* name, const char* initial, char scope = 0) {
  tInstrVar value;
  value = tString(initial);
  cls->members.Add(new tClassData(cls->members.Count(), name, 'C', scope, &value, nullptr, nullptr));
}

// BASE (members PUB, PROT, PRIV), SUB FROM BASE, GRAND FROM SUB, and
// OTHER; an object of BASE to read from.
class MemberAccessTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    base = UserClass("BASE");
    AddMember(base, "pub", "public value", 0);
    AddMember(base, "prot", "protected value", 4);
    AddMember(base, "priv", "private value", 8);
    app.baseFrame.cls(base);
    app.baseFrame.cls(sub = UserClass("SUB", "BASE"));
    app.baseFrame.cls(grand = UserClass("GRAND", "SUB"));
    target = new tClassInstance(base, &app.baseFrame, 0);
    holder.assignObj(target);
  }
  void TearDown() override {
    while (app.callStack->Count() > 0) app.callStack->pop(&method, 1);
  }
  // The innermost call runs a method of an object of that class.
  void RunningIn(tClassInterface* cls) {
    auto* object = new tClassInstance(cls, &app.baseFrame, 0);
    callers.emplace_back();
    callers.back().assignObj(object);
    app.callStack->push(object, &method, 1, nullptr, 0, &app.baseFrame, nullptr);
  }

  tPublicEnv app;
  tClassInterface* base = nullptr;
  tClassInterface* sub = nullptr;
  tClassInterface* grand = nullptr;
  tClassInstance* target = nullptr;
  tInstrVar holder;
  std::list<tInstrVar> callers;  // values stay where they are
  tMethod method{"RUN", "", 0};
};

TEST_F(MemberAccessTest, ScopeChecksByAccessingContext) {
  enum Context { kPlain, kSameClass, kSubclass, kGrandchild, kDebugger };
  struct Case {
    Context context;
    const char* member;
    const char* refusal;  // null: answered
  } cases[] = {
      {kPlain, "PUB", nullptr},
      {kPlain, "PROT", "Invalid call to a PROTECTED data named  PROT"},
      {kPlain, "PRIV", "Invalid call to a PRIVATE data named  PRIV"},
      {kSameClass, "PROT", nullptr},
      {kSameClass, "PRIV", nullptr},
      {kSubclass, "PUB", nullptr},
      {kSubclass, "PROT", nullptr},
      {kSubclass, "PRIV", "Invalid call to a PRIVATE data named  PRIV"},
      {kGrandchild, "PROT", "Invalid call to a PROTECTED data named  PROT"},
      {kGrandchild, "PRIV", "Invalid call to a PRIVATE data named  PRIV"},
      {kDebugger, "PROT", nullptr},
      {kDebugger, "PRIV", nullptr},
  };
  AnswerErrors(app);
  app.ResultValue() = tString("handled");
  FakeDebugger debugger;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " in context " + std::to_string(c.context));
    while (app.callStack->Count() > 0) app.callStack->pop(&method, 1);
    if (c.context == kSameClass) RunningIn(base);
    if (c.context == kSubclass) RunningIn(sub);
    if (c.context == kGrandchild) RunningIn(grand);
    debugger.evaluating = c.context == kDebugger ? 1 : 0;
    app.lastError = tPublicEnv::tErrorRecord();

    tInstrVar value;
    target->GetProperty(c.member, &app.baseFrame, &value, &debugger, 1);
    tInstrVar probe;
    tInstrVar* node = &probe;
    target->GetProperty(c.member, &app.baseFrame, &node, &debugger, 1);
    if (c.refusal) {
      EXPECT_STREQ(app.lastError.description.Str(), c.refusal);
      EXPECT_EQ(app.lastError.genCode, 14);
      // The error's value replaces the member (both forms).
      EXPECT_STREQ(value.get_tString().Str(), "handled");
      EXPECT_EQ(node, &probe);
      EXPECT_STREQ(probe.get_tString().Str(), "handled");
    } else {
      EXPECT_EQ(app.lastError.genCode, 0);
      EXPECT_TRUE(value.Borrowed());  // a reference to the member's variable
      EXPECT_NE(node, &probe);
      EXPECT_EQ(value.Content(), node->Content());
    }
  }
  // Without checks everything is answered.
  tInstrVar value;
  target->GetProperty("PRIV", &app.baseFrame, &value, nullptr, 0);
  EXPECT_STREQ(value.get_tString().Str(), "private value");
}

TEST_F(MemberAccessTest, ARefusalWithoutHandlerStopsTheAccess) {
  tInstrVar value;
  RaisedError raised = CatchRunError(&app.baseFrame, [&] { target->GetProperty("PRIV", &app.baseFrame, &value, nullptr, 1); });
  EXPECT_EQ(raised.message, "Invalid call to a PRIVATE data named  PRIV");
  EXPECT_EQ(raised.severity, 2);
  EXPECT_EQ(raised.code, 14);
}

TEST_F(MemberAccessTest, UnknownMembersAndLanguageClassMembers) {
  AnswerErrors(app);
  // A misspelt name: the error, and a property value given as target is
  // cleared first.
  BoxClass box;
  auto* boxed = new BoxObject(&box, &app.baseFrame, 0);
  tInstrVar boxHolder;
  boxHolder.assignObj(boxed);
  tInstrVar value;
  boxed->GetProperty("VALUE", &app.baseFrame, &value, nullptr, 1);
  ASSERT_EQ(value.Content()->kind, ckObjProp);
  target->GetProperty("MISSPELT", &app.baseFrame, &value, nullptr, 1);
  EXPECT_STREQ(app.lastError.description.Str(), "invalid property MISSPELT");
  EXPECT_EQ(value.Content()->kind, ckPlain);

  // A user class FROM a language class: the language member is a property
  // value in the value form and an error in the reference form.
  app.baseFrame.cls(new BoxClass());
  auto* mixed = UserClass("MIXED", "BOX");
  app.baseFrame.cls(mixed);
  auto* object = new BoxObject(mixed, &app.baseFrame, 0);  // the language part keeps the value
  tInstrVar mixedHolder;
  mixedHolder.assignObj(object);
  tInstrVar property;
  app.lastError = tPublicEnv::tErrorRecord();
  object->GetProperty("VALUE", &app.baseFrame, &property, nullptr, 1);
  EXPECT_EQ(app.lastError.genCode, 0);
  ASSERT_EQ(property.Content()->kind, ckObjProp);
  EXPECT_EQ(property.Content()->data.prop->object, object);
  tInstrVar probe;
  tInstrVar* node = &probe;
  object->GetProperty("VALUE", &app.baseFrame, &node, nullptr, 1);
  EXPECT_EQ(node, &probe);
  EXPECT_STREQ(app.lastError.description.Str(), "invalid property VALUE");
}

TEST_F(MemberAccessTest, TheSecondSearchComparesTheSignificantLength) {
  // ABCDEFGHIJ_ONE (parent) is entered after ABCDEFGHIJ_TWO (the object's
  // class) and comes first in their shared chain.
  auto* parent = UserClass("P");
  AddMember(parent, "ABCDEFGHIJ_ONE", "one");
  app.baseFrame.cls(parent);
  tProgram longProgram;
  longProgram.longNames = 1;
  app.getVarNameLen() = 10;
  for (bool longNames : {false, true}) {
    SCOPED_TRACE(longNames);
    std::unique_ptr<tClassInterface> cls(UserClass("C", "P", longNames ? &longProgram : nullptr));
    AddMember(cls.get(), "ABCDEFGHIJ_TWO", "two");
    auto* object = new tClassInstance(cls.get(), &app.baseFrame, 0);
    tInstrVar objectHolder;
    objectHolder.assignObj(object);
    tInstrVar value;
    object->GetProperty("abcdefghij_two", &app.baseFrame, &value, nullptr, 1);
    EXPECT_STREQ(value.get_tString().Str(), longNames ? "two" : "one");
  }
}

TEST_F(MemberAccessTest, TheClassFrameSearchesItselfThenThePublics) {
  tLocalEnv* own = target->ClassEnv(&app.baseFrame);
  tNamedVar* publicVar = app.baseFrame.VarList()->getVar("GLOBALX", 10, &app.baseFrame, 1);
  const int self = tVariableList::hashfunc("SELF");
  const int global = tVariableList::hashfunc("GLOBALX");
  // Attached to a calling frame it answers nothing.
  EXPECT_EQ(own->vars(self, "SELF", 1, nullptr), nullptr);
  own->owner(nullptr);
  tNamedVar* found = own->vars(self, "SELF", 1, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->get_tClassInstance(), target);
  EXPECT_EQ(own->vars(global, "GLOBALX", 1, nullptr), publicVar);
  EXPECT_EQ(own->vars(tVariableList::hashfunc("NONE"), "NONE", 1, nullptr), nullptr);
}

}  // namespace
