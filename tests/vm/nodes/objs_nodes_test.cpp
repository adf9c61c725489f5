// Object nodes: property reads, method calls through the class chain and
// their cache, object creation for Norel and native classes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lib_base/assertexp.h"
#include "objs_fixtures.h"
#include "vm/builtins/funcs.h"
#include "vm/values/hashmap.h"
#include "vm/print/srcfile.h"

namespace {

tInstrVar* JsonWith(tLocalEnv* frame, const char* key, double value) {
  auto* json = new tHashMap(frame);
  tInstrVar* slot = nullptr;
  json->GetPropertyRef(tString(key), frame, &slot);
  *slot = value;
  auto* holder = new tInstrVar();
  *holder = json;
  return holder;
}

std::string AssertText(const std::function<void()>& run) {
  try {
    run();
  } catch (tAssertException* failure) {
    std::string text = failure->message ? failure->message : "";
    delete failure;
    return text;
  }
  return "(none)";
}

// ---- object:member ----------------------------------------------------------------------------

TEST_F(ObjectNodeTest, PropertyReadsAndTheirFailures) {
  tClassInterface* point = UserClass("POINT");
  tInstrVar initial(tString("seven"));
  point->members.Add(new tClassData(0, "X", 'C', 0, &initial, nullptr, nullptr));
  struct Case {
    const char* label;
    std::function<tInstrVar*()> object;
    const char* member;
    std::string value;  // the node's text or number afterwards
    std::string error;
    int code;
  } cases[] = {
      {"JSON member", [&] { return JsonWith(frame, "NAME", 4); }, "NAME", "4", "", 0},
      {"JSON without it", [&] { return JsonWith(frame, "NAME", 4); }, "Other", "", "invalid property Other", 14},
      {"object member", [&] { return Holding(new tClassInstance(point, frame, 0)); }, "X", "seven", "", 0},
      {"number", [&] { return Number(3); }, "X", "", "variable is not an object ", 57},
      {"nil", [&] { return new tInstrVar(); }, "X", "", "variable is not an object ", 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearError();
    tFindObject node(7u, c.object(), Text(c.member));
    EXPECT_EQ(node.run(frame, nullptr), 0);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(LastCode(), c.code);
    if (c.value.empty()) continue;
    const std::string got = node.currentLetter() == 'N' ? std::to_string(static_cast<int>(node.get_vekdouble()))
                                                        : std::string(node.get_tString().Str());
    EXPECT_EQ(got, c.value);
  }
}

TEST_F(ObjectNodeTest, MemberNameKeepsSixteenBytesAndTheFullLength) {
  struct Case {
    const char* name;
    int length;
  } cases[] = {{"NAME", 4}, {"ABCDEFGHIJKLMNOP", 16}, {"ABCDEFGHIJKLMNOPQRSTUV", 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tFindObject node(1u, new tInstrVar(), Text(c.name));
    ASSERT_EQ(node.getNameAsNumber(), &node.memberName);
    EXPECT_EQ(node.memberName.length, c.length);
    char bytes[16] = {};
    memcpy(bytes, &node.memberName.first, 8);
    memcpy(bytes + 8, &node.memberName.second, 8);
    char expected[16] = {};
    memcpy(expected, c.name, std::min<size_t>(16, strlen(c.name)));
    EXPECT_EQ(memcmp(bytes, expected, 16), 0);
    EXPECT_EQ(node.getHash(), tVariableList::hashfunc(c.name));
  }
  tFindObject unnamed(1u, new tInstrVar(), Number(5));
  EXPECT_EQ(unnamed.getNameAsNumber(), nullptr);
  EXPECT_EQ(unnamed.getHash(), -1);
}

TEST_F(ObjectNodeTest, TranslatedMemberIsALiteral) {
  struct Case {
    std::function<void(tInstrVar*)> set;
    std::string literal;
  } cases[] = {
      {[](tInstrVar* v) { *v = 5.0; }, "5"},
      {[](tInstrVar* v) { *v = 2.5; }, "2.5"},
      {[](tInstrVar* v) { *v = tString("O'Hara"); }, "'O''Hara'"},
      {[](tInstrVar* v) { v->setNil(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    auto* json = new tHashMap(frame);
    tInstrVar* slot = nullptr;
    json->GetPropertyRef(tString("V"), frame, &slot);
    c.set(slot);
    auto* holder = new tInstrVar();
    *holder = json;
    tFindObject node(1u, holder, Text("V"));
    tString out;
    EXPECT_TRUE(node.translate(frame, static_cast<eLanguage>(0), nullptr, out));
    EXPECT_EQ(std::string(out.Str()), c.literal);
  }
}

// ---- object:method() --------------------------------------------------------------------------

TEST_F(ObjectNodeTest, MethodCallFailuresAndTheirRunCodes) {
  tClassInterface* point = UserClass("POINT");
  Method(point, "GET", [](tLocalEnv*, tInstrVar& out) { out = 1.0; });
  struct Case {
    const char* label;
    std::function<std::unique_ptr<tMethodCall>()> call;
    bool insideTry;
    int runCode;
    std::string error;
    int code;
  } cases[] = {
      {"number", [&] { return Call(Number(3), "GET"); }, false, 0, "variable is not an object ", 57},
      {"number inside TRY", [&] { return Call(Number(3), "GET"); }, true, 4096, "variable is not an object ", 57},
      {"missing method", [&] { return Call(Holding(new tClassInstance(point, frame, 0)), "NOPE"); }, false, 2048,
       "Cannot find method POINT:NOPE", 13},
      {"missing JSON method", [&] { return Call(JsonWith(frame, "A", 1), "NOPE"); }, false, 0,
       "Cannot find method JSONOBJECT:NOPE", 13},
      {"_Super without parent",
       [&] {
         auto call = Call(Holding(new tClassInstance(point, frame, 0)), "GET");
         call->isSuper = 1;
         call->ownerClass = point;
         return call;
       },
       false, 0, "Cannot find class POINT", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearError();
    if (c.insideTry) {
      AnswerErrorsInsideTry(app);
      app.tryDepth = 1;
      app.protectionMode = 1;
    }
    auto call = c.call();
    EXPECT_EQ(call->run(frame, nullptr), c.runCode);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(LastCode(), c.code);
    app.tryDepth = 0;
    app.protectionMode = 0;
    AnswerErrors(app);
  }
}

TEST_F(ObjectNodeTest, MethodsAreFoundInTheClassThenItsParents) {
  tClassInterface* base = UserClass("SHAPE");
  tClassInterface* derived = UserClass("SQUARE", "SHAPE");
  Method(base, "NAME", [](tLocalEnv*, tInstrVar& out) { out = tString("shape"); });
  Method(base, "AREA", [](tLocalEnv*, tInstrVar& out) { out = 1.0; });
  Method(derived, "AREA", [](tLocalEnv*, tInstrVar& out) { out = 4.0; });
  // Names compare on the class's ten significant characters.
  Method(base, "PERIMETERXX", [](tLocalEnv*, tInstrVar& out) { out = 8.0; });
  auto* square = new tClassInstance(derived, frame, 0);
  tInstrVar holder;
  holder.assignObj(square);

  auto name = Call(Holding(square), "NAME");
  EXPECT_EQ(name->run(frame, nullptr), 0);
  EXPECT_STREQ(name->get_tString().Str(), "shape");
  EXPECT_EQ(name->cachedClass, base);
  auto area = Call(Holding(square), "AREA");
  area->run(frame, nullptr);
  EXPECT_EQ(area->get_vekdouble(), 4.0);
  auto perimeter = Call(Holding(square), "PERIMETERXY");
  perimeter->run(frame, nullptr);
  EXPECT_EQ(perimeter->get_vekdouble(), 8.0);

  // Through the parent: the method of SQUARE calling _Super:AREA().
  auto super = Call(Holding(square), "AREA");
  super->isSuper = 1;
  super->ownerClass = derived;
  super->run(frame, nullptr);
  EXPECT_EQ(super->get_vekdouble(), 1.0);
}

TEST_F(ObjectNodeTest, TheMethodFoundIsKeptForTheSameObjectAndName) {
  tClassInterface* point = UserClass("POINT");
  int aRuns = 0;
  Method(point, "A", [&](tLocalEnv*, tInstrVar& out) { out = static_cast<double>(++aRuns); });
  Method(point, "B", [](tLocalEnv*, tInstrVar& out) { out = 100.0; });
  tInstrVar first, second;
  first.assignObj(new tClassInstance(point, frame, 0));
  second.assignObj(new tClassInstance(point, frame, 0));
  auto* target = new tInstrVar();
  target->assign(first);
  auto* name = Text("A");
  tMethodCall call(7u, target, name, Args({}));
  call.run(frame, nullptr);
  EXPECT_EQ(call.cachedObject.get_tClassInstance(), first.get_tClassInstance());
  // The name a macro gives changes: the node looks the new one up.
  *name = tString("B");
  call.run(frame, nullptr);
  EXPECT_EQ(call.get_vekdouble(), 100.0);
  *name = tString("A");
  target->assign(second);
  call.run(frame, nullptr);
  EXPECT_EQ(call.get_vekdouble(), 2.0);
  EXPECT_EQ(call.cachedObject.get_tClassInstance(), second.get_tClassInstance());
  // A reset lets go of the object.
  call.reset();
  EXPECT_EQ(call.cachedObject.Type(), 'U');
}

TEST_F(ObjectNodeTest, NativeMethodsRunWithSelfAndEndDropsTheCachedObject) {
  CounterClass* counter = Counter();
  auto create = Create("COUNTER");
  create->run(frame, nullptr);
  auto* object = static_cast<CounterObject*>(create->get_tClassInstance());
  ASSERT_NE(object, nullptr);

  auto bump = Call(Holding(object), "BUMP", {Number(3)});
  EXPECT_EQ(bump->run(frame, nullptr), 0);
  EXPECT_EQ(bump->get_vekdouble(), 3.0);
  EXPECT_EQ(counter->selfSeen, object);
  EXPECT_EQ(app.getCurrentEnv(), nullptr) << "the caller's frame is current again";

  auto end = Call(Holding(object), "END");
  end->run(frame, nullptr);
  EXPECT_EQ(object->ended, 1);
  EXPECT_EQ(end->cachedObject.Type(), 'U');

  // A refused argument list stops the run with the engine's assertion.
  auto wrong = Call(Holding(object), "BUMP", {Text("x")});
  EXPECT_EQ(AssertText([&] { wrong->run(frame, nullptr); }), "Parameter Check Error on COUNTER:BUMP");
}

TEST_F(ObjectNodeTest, ValueToTextUsesTheClassOperatorToString) {
  tClassInterface* money = UserClass("MONEY");
  Method(money, "OperatorToString", [](tLocalEnv* frame, tInstrVar& out) {
    out = tString(SelfIn(frame) ? "12 EUR" : "no self");
  });
  tInstrVar value;
  value.assignObj(new tClassInstance(money, frame, 0));
  EXPECT_STREQ(convStr(frame, &value).Str(), "12 EUR");
}

// ---- Class():New() -----------------------------------------------------------------------------

TEST_F(ObjectNodeTest, NorelConstructorYieldsTheObjectWhateverItReturns) {
  tClassInterface* point = UserClass("POINT");
  tClassInstance* self = nullptr;
  Method(point, "NEW", [&](tLocalEnv* f, tInstrVar& out) {
    self = SelfIn(f);
    out = 5.0;
  });
  auto create = Create("point");
  EXPECT_EQ(create->run(frame, nullptr), 0);
  ASSERT_EQ(create->currentLetter(), 'O');
  EXPECT_EQ(create->get_tClassInstance(), self);
  EXPECT_EQ(create->get_tClassInstance()->ClassIntf(), point);
  EXPECT_EQ(create->instance, self);
  create->run(frame, nullptr);
  EXPECT_EQ(point->useCount, 2u);
}

TEST_F(ObjectNodeTest, ThrowingConstructorDeletesTheObject) {
  tClassInterface* point = UserClass("POINT");
  Method(point, "NEW", [](tLocalEnv*, tInstrVar&) { throw 9; });
  const int before = ObjectListOf(&app)->Count();
  auto create = Create("POINT");
  EXPECT_THROW(create->run(frame, nullptr), int);
  EXPECT_EQ(create->instance, nullptr);
  EXPECT_EQ(ObjectListOf(&app)->Count(), before);
}

TEST_F(ObjectNodeTest, StaticConstructorCreatesNothing) {
  tClassInterface* point = UserClass("POINT");
  Method(
      point, "MAKE", [](tLocalEnv* f, tInstrVar& out) { out = tString(SelfIn(f) ? "self" : "static"); },
      tInterMethod::kStatic);
  const int before = ObjectListOf(&app)->Count();
  auto create = Create("POINT", "MAKE");
  create->run(frame, nullptr);
  EXPECT_STREQ(create->get_tString().Str(), "static");
  EXPECT_EQ(create->instance, nullptr);
  EXPECT_EQ(ObjectListOf(&app)->Count(), before);
}

TEST_F(ObjectNodeTest, NativeConstructorRunsInitializeWithSelf) {
  CounterClass* counter = Counter();
  auto create = Create("COUNTER");
  create->run(frame, nullptr);
  auto* object = static_cast<CounterObject*>(create->get_tClassInstance());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ClassIntf(), counter);
  EXPECT_EQ(object->initialized, 1);
  EXPECT_EQ(object->selfAtInitialize, object);
  EXPECT_EQ(create->instance, object);

  counter->refuseCreation = true;
  create->run(frame, nullptr);
  EXPECT_EQ(LastError(), "variable is not an object ");
  EXPECT_EQ(LastCode(), 57);
  EXPECT_EQ(create->instance, nullptr);
}

TEST_F(ObjectNodeTest, CreationFailures) {
  tClassInterface* point = UserClass("POINT");
  Method(point, "NEW", [](tLocalEnv*, tInstrVar&) {});
  struct Case {
    const char* label;
    std::function<std::unique_ptr<tCreateDynObj>()> node;
    std::string error;
    int code;
  } cases[] = {
      {"unknown class", [&] { return Create("NOSUCH"); }, "invalid class NOSUCH", 42},
      {"class name not text",
       [&] {
         auto node = Create("POINT");
         delete node->classNode;
         node->classNode = Number(4);
         return node;
       },
       "invalid class identifier ", 33},
      {"no such constructor", [&] { return Create("POINT", "BUILD"); }, "Cannot find method POINT:BUILD", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearError();
    auto node = c.node();
    EXPECT_EQ(node->run(frame, nullptr), 0);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(LastCode(), c.code);
    EXPECT_NE(node->currentLetter(), 'O');
  }
}

TEST_F(ObjectNodeTest, ClassDerivedFromANativeOneGetsItsNativePartThroughTheInheritedCall) {
  Counter();
  tClassInterface* derived = UserClass("TALLY", "COUNTER");
  tInterMethod* constructor = Method(derived, "NEW", [](tLocalEnv* f, tInstrVar&) {
    // SELF is already the native object.
    if (auto* self = dynamic_cast<CounterObject*>(SelfIn(f))) self->count = 40;
  });
  constructor->inherited = new tInheritedCallDef(new tIdentifier(7u, "NEW"), new tStatList(7u));
  auto create = Create("TALLY");
  create->run(frame, nullptr);
  auto* object = dynamic_cast<CounterObject*>(create->get_tClassInstance());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ClassIntf(), derived);
  EXPECT_EQ(object->initialized, 1);
  EXPECT_EQ(object->count, 40);
  // Its native methods are reached through the parent.
  auto bump = Call(Holding(object), "BUMP", {Number(2)});
  bump->run(frame, nullptr);
  EXPECT_EQ(bump->get_vekdouble(), 42.0);
}

// ---- Printing -------------------------------------------------------------------------------

TEST_F(ObjectNodeTest, NodesPrintBackAsNorel) {
  struct Case {
    std::function<tInstrVar*()> node;
    const char* text;
  } cases[] = {
      {[] { return new tFindObject(3u, new tIdentifier(3u, "O"), new tIdentifier(3u, "NAME")); }, "O:NAME"},
      {[] { return new tMethodCall(3u, new tIdentifier(3u, "O"), new tIdentifier(3u, "M"), Args({new tIdentifier(3u, "X")})); },
       "O:M(X)"},
      {[] { return Create("POINT").release(); }, "POINT():NEW()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<tInstrVar> node(c.node());
    tSrcFile file;
    EXPECT_TRUE(node->transNorel(frame, file));
    tString text = file.sprintf();
    EXPECT_NE(std::string(text.Str()).find(c.text), std::string::npos) << text.Str();
  }
}

}  // namespace
