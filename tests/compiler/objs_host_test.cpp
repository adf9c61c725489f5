// The object syntax in running programs, as compiled and as saved and read
// back: JSON literals and their members, method calls on JSON objects and on
// a native class's objects, object creation, and the failures' texts.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_host.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/env/localenv.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

class TallyObject : public tClassInstance {
 public:
  using tClassInstance::tClassInstance;
  double total = 0;
};

// A native class TALLY: New() makes the object, Add(n) adds and answers the
// total.
class TallyClass : public tClassInterface {
 public:
  TallyClass() : tClassInterface("TALLY") {
    AddMethod(new tMethod("NEW", "", 0, 1));
    AddMethod(new tMethod("ADD", "NR", 1));
  }
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* args, tInstrVar* result) override {
    if (index == 0) {
      result->assignObj(new TallyObject(nullptr, frame->app));
      return;
    }
    auto* tally = static_cast<TallyObject*>(object);
    tally->total += (*args)[0]->get_vekdouble();
    *result = tally->total;
  }
};

void DeclareTally(tPublicEnv* app) { app->baseFrame.cls(new TallyClass()); }

class ObjectsHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = DeclareTally; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }

  // Each case as compiled and as read back; `prefix` compares the start only.
  void Check(const char* what, const char* source, const std::string& prints, bool prefix = false) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      const std::string out = host.Run(SourceLines(source), "objs.yelk", "U_T");
      if (prefix)
        EXPECT_EQ(out.rfind(prints, 0), 0u) << what << (reloaded ? " reloaded: " : ": ") << out;
      else
        EXPECT_EQ(out, prints) << what << (reloaded ? " reloaded" : "");
    }
  }
};

TEST_F(ObjectsHostTest, JsonLiterals) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      // Member names reach the node upper-cased, as every name of the source.
      {"members, the last of a repeated key", "FUNCTION U_T()~LOCAL j := {\"A\": 1, \"B\": 2, \"A\": 3}~RETURN j:a * 10 + j:b",
       "32"},
      {"a nested literal", "FUNCTION U_T()~LOCAL j := {\"N\": {\"X\": 5}}~RETURN j:n:x", "5"},
      {"a JSON method", "FUNCTION U_T()~LOCAL j := {\"k\": 1}~RETURN j:toJson()", "{\"k\":1}"},
      {"a new object at every run",
       "FUNCTION U_T()~LOCAL i, a, b~FOR i := 1 TO 2~b := a~a := {\"K\": i}~NEXT~RETURN b:k * 10 + a:k", "12"},
  };
  for (const auto& c : cases) Check(c.what, c.source, c.prints);
}

TEST_F(ObjectsHostTest, NativeObjects) {
  Check("creation and method calls", "FUNCTION U_T()~LOCAL t := Tally():New()~t:Add(2)~RETURN t:Add(3)", "5");
  Check("a missing method", "FUNCTION U_T()~LOCAL t := Tally():New()~RETURN t:Nope()",
        "error 13: Cannot find method TALLY:NOPE", true);
  Check("an unknown class", "FUNCTION U_T()~RETURN Nosuch():New()", "error 42: invalid class NOSUCH", true);
}

TEST_F(ObjectsHostTest, ValuesThatAreNoObjects) {
  Check("a property of a number", "FUNCTION U_T()~LOCAL n := 3~RETURN n:size", "error 57: variable is not an object",
        true);
  Check("a JSON object without the member", "FUNCTION U_T()~LOCAL j := {\"k\": 1}~RETURN j:other",
        "error 14: invalid property OTHER", true);
  Check("a method of a number inside TRY",
        "FUNCTION U_T()~LOCAL n := 3, r := 0~TRY~n:m()~r := 2~CATCH e~r := 1~ENDTRY~RETURN r", "1");
}

}  // namespace
