#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "error_answer.h"
#include "builtin_fixtures.h"
#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/objs.h"
#include "vm/env/publicenv.h"
#include "vm/objects/reflect.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

// A method run by the method-call node: records its arguments and answers
// their sum, or throws when asked to.
class SumMethod : public tMethod {
 public:
  SumMethod() : tMethod("SUM", "", 0) {}
  void execute(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) override {
    seen.clear();
    for (int i = 0; args && i < args->Count(); ++i) seen.push_back((*args)[i]->get_vekdouble());
    if (fail) throw 3;
    double sum = 0;
    for (double v : seen) sum += v;
    *result = sum;
  }
  std::vector<double> seen;
  bool fail = false;
};

// A language class runs its methods through MethodCall, by number.
class Calculator : public tClassInterface {
 public:
  Calculator() : tClassInterface("CALC") {}
  void MethodCall(tLocalEnv* frame, tClassInstance*, int index, tStatList* args, tInstrVar* result) override {
    for (int i = 0; i < methods.Count(); ++i)
      if (methods[i]->Id() == index) methods[i]->execute(frame ? frame->app : nullptr, frame, args, result);
  }
};

class ReflectTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    classInt = app.baseFrame.cls("CLASS", 1);
    methodInt = app.baseFrame.cls("METHOD", 1);
    attributeInt = app.baseFrame.cls("ATTRIBUTE", 1);
    ASSERT_NE(dynamic_cast<tClassInt*>(classInt), nullptr);
    ASSERT_NE(dynamic_cast<tMethodInterface*>(methodInt), nullptr);
    ASSERT_NE(dynamic_cast<tAttributeInterface*>(attributeInt), nullptr);
  }
  void TearDown() override { glbReflectRunNode = savedRun; }

  template <class Object>
  Object* Make(tClassInterface* cls) {
    auto* object = new Object(cls, &app.baseFrame, 0);
    holders.emplace_back(std::make_unique<tInstrVar>());
    holders.back()->assignObj(object);
    return object;
  }
  tInstrVar Property(tClassInstance* object, const char* name) {
    tInstrVar value;
    object->GetProperty(name, &app.baseFrame, &value, nullptr, 1);
    tInstrVar copy;
    copy.assign(value);
    return copy;
  }
  tInstrVar Call(tClassInterface* cls, tClassInstance* object, int number, tStatList* args = nullptr) {
    tInstrVar result;
    cls->MethodCall(&app.baseFrame, object, number, args, &result);
    return result;
  }
  static tInstrVar* Value(tStatList& list, double n) {
    auto* v = new tInstrVar();
    *v = n;
    list.Add(v);
    return v;
  }

  tPublicEnv app;
  tClassInterface* classInt = nullptr;
  tClassInterface* methodInt = nullptr;
  tClassInterface* attributeInt = nullptr;
  std::vector<std::unique_ptr<tInstrVar>> holders;
  decltype(glbReflectRunNode) savedRun = glbReflectRunNode;
};

TEST_F(ReflectTest, PropertiesAndTexts) {
  auto* described = Make<tClassClass>(classInt);
  described->className = "FOO";
  described->programName = "foo.gdw";
  EXPECT_STREQ(Property(described, "cClassName").get_tString().Str(), "FOO");
  EXPECT_STREQ(Property(described, "cProgramName").get_tString().Str(), "foo.gdw");
  EXPECT_STREQ(Call(classInt, described, 1).get_tString().Str(), "ClassName:FOO;ProgramName:foo.gdw");

  tInterMethod compiled;
  auto* method = Make<tClassMethod>(methodInt);
  method->methodName = "Move";
  method->method = &compiled;
  EXPECT_STREQ(Call(methodInt, method, 1).get_tString().Str(), "{ cMethodName: Move, aParameters:[  ] }");
  EXPECT_EQ(Property(method, "aParameters").get_tVarList()->Count(), 0);
  compiled.Add(new tParmDefDet("A", 'N', nullptr));
  compiled.Add(new tParmDefDet("B", 'C', nullptr));
  EXPECT_STREQ(Call(methodInt, method, 1).get_tString().Str(), "{ cMethodName: Move, aParameters:[ A:N, B:C ] }");
  tInstrVar parameters = Property(method, "aParameters");
  ASSERT_EQ(parameters.get_tVarList()->Count(), 2);
  EXPECT_STREQ(parameters.get_tVarList()->Get(0)->get_tString().Str(), "A");
  EXPECT_STREQ(parameters.get_tVarList()->Get(1)->get_tString().Str(), "B");
  EXPECT_STREQ(Property(method, "cMethodName").get_tString().Str(), "Move");

  auto* attribute = Make<tAttributeClass>(attributeInt);
  attribute->attributeName = "NX";
  EXPECT_STREQ(Property(attribute, "cAttributeType").get_tString().Str(), "");
  EXPECT_STREQ(Call(attributeInt, attribute, 1).get_tString().Str(), "{ cAttributeName: NX, cAttributeType:  }");
  attribute->typeText = "NUMERIC";
  EXPECT_STREQ(Call(attributeInt, attribute, 1).get_tString().Str(),
               "{ cAttributeName: NX, cAttributeType: NUMERIC }");
  EXPECT_STREQ(Property(attribute, "cAttributeName").get_tString().Str(), "NX");

  // The properties cannot be assigned.
  tInstrVar name;
  described->GetProperty("cClassName", &app.baseFrame, &name, nullptr, 1);
  std::unique_ptr<tAssertException> failure = CatchAssert([&] { name = tString("BAR"); });
  ASSERT_NE(failure, nullptr);
  EXPECT_STREQ(failure->message, "SetProperty Abstract");
}

TEST_F(ReflectTest, CreateInstanceRunsItsNodeAndLeavesTheArguments) {
  auto* described = Make<tClassClass>(classInt);
  described->className = "POINT";
  tClassInterface point("POINT", nullptr, 0, nullptr, 0, nullptr, nullptr);
  tStatList args;
  Value(args, 1);
  Value(args, 2);
  static tStatList* given;
  static tString created, called;
  static tClassInterface* pointClass;
  pointClass = &point;
  glbReflectRunNode = [](tInstrVar* node, tLocalEnv* frame, tDebugger*) {
    auto* creation = dynamic_cast<tCreateDynObj*>(node);
    if (!creation) return 0;
    given = creation->args;
    created = creation->ClassName();
    called = creation->nameNode->name();
    creation->assignObj(new tClassInstance(pointClass, frame, 0));
    return 0;
  };
  tInstrVar result = Call(classInt, described, 2, &args);
  EXPECT_EQ(given, &args);
  EXPECT_STREQ(created.Str(), "POINT");
  EXPECT_STREQ(called.Str(), "NEW");
  ASSERT_NE(result.get_tClassInstance(), nullptr);
  EXPECT_EQ(result.get_tClassInstance()->ClassIntf(), &point);
  ASSERT_EQ(args.Count(), 2);
  EXPECT_EQ(args[1]->get_vekdouble(), 2);

  // A failing run: the node goes, the arguments stay.
  glbReflectRunNode = [](tInstrVar*, tLocalEnv*, tDebugger*) -> int { throw 5; };
  EXPECT_THROW(Call(classInt, described, 2, &args), int);
  ASSERT_EQ(args.Count(), 2);
  EXPECT_EQ(args[0]->get_vekdouble(), 1);
}

TEST_F(ReflectTest, ExecuteCallsTheMethodOnTheFirstArgument) {
  Calculator calculator;
  auto* sum = new SumMethod();
  calculator.AddMethod(sum);
  auto* target = new tClassInstance(&calculator, &app.baseFrame, 0);
  auto* method = Make<tClassMethod>(methodInt);
  method->methodName = "SUM";

  tStatList args;
  args.Add(new tInstrVar());
  args[0]->assignObj(target);
  Value(args, 1);
  Value(args, 2);
  tInstrVar result = Call(methodInt, method, 2, &args);
  EXPECT_EQ(sum->seen, (std::vector<double>{1, 2}));
  EXPECT_EQ(result.get_vekdouble(), 3);
  ASSERT_EQ(args.Count(), 3);
  EXPECT_EQ(args[0]->get_tClassInstance(), target);

  sum->fail = true;
  EXPECT_THROW(Call(methodInt, method, 2, &args), int);
  ASSERT_EQ(args.Count(), 3);
  EXPECT_EQ(args[2]->get_vekdouble(), 2);
}

TEST_F(ReflectTest, AssignAndGetValueCheckTheScope) {
  auto* cls = new tClassInterface("ACCOUNT", nullptr, 0, nullptr, 0, nullptr, nullptr);
  cls->members.Add(new tClassData(0, "BALANCE", 'U', 0, nullptr, nullptr, nullptr));
  cls->members.Add(new tClassData(1, "SECRET", 'U', 8, nullptr, nullptr, nullptr));
  app.baseFrame.cls(cls);
  auto* account = Make<tClassInstance>(cls);
  auto* balance = Make<tAttributeClass>(attributeInt);
  balance->attributeName = "BALANCE";
  auto* secret = Make<tAttributeClass>(attributeInt);
  secret->attributeName = "SECRET";

  tStatList assign;
  assign.Add(new tInstrVar());
  assign[0]->assignObj(account);
  Value(assign, 40);
  Call(attributeInt, balance, 2, &assign);
  tStatList get;
  get.Add(new tInstrVar());
  get[0]->assignObj(account);
  EXPECT_EQ(Call(attributeInt, balance, 3, &get).get_vekdouble(), 40);

  // PRIVATE from outside the class: the error's value, not the member.
  AnswerErrors(app);
  app.ResultValue() = tString("refused");
  tInstrVar value = Call(attributeInt, secret, 3, &get);
  EXPECT_STREQ(app.lastError.description.Str(), "Invalid call to a PRIVATE data named  SECRET");
  EXPECT_STREQ(value.get_tString().Str(), "refused");
  Call(attributeInt, secret, 2, &assign);
  tInstrVar stored;
  account->GetProperty("SECRET", &app.baseFrame, &stored, nullptr, 0);
  EXPECT_EQ(stored.Type(), 'U');

  // Not an object: a run-time error.
  StopAnsweringErrors(app);
  tStatList none;
  Value(none, 1);
  RaisedError raised = CatchRunError(&app.baseFrame, [&] { Call(attributeInt, balance, 3, &none); });
  EXPECT_EQ(raised.message, "Attribute:GetValue needs an object");
  EXPECT_EQ(raised.code, 1);
}

}  // namespace
