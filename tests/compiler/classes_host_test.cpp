// Programs over classes of their own, as compiled and as saved and read back:
// members, methods, constructors, _Super: calls, scopes seen from outside
// the class, namespaces, and the declaration commands through the
// preprocessor (fixtures/classes/classes.ch).
#include <gtest/gtest.h>

#include <string>

#include "pre_fixture.h"
#include "tests/support/engine_host.h"

namespace {

// A point with two members; a 3-D point derives from it.
const char* const kPoints =
    "_ObjNewClass(Point, )~_ObjClassData(x, , , )~_ObjClassData(y, , , )~"
    "_ObjClassMethod(New, (a, b), )~_ObjClassMethod(Sum, , )~_ObjClassMethod(Scale, (k), )~_ObjEndClass()~"
    "_ObjNewClass(Point3, Point)~_ObjClassData(z, , , )~"
    "_ObjClassMethod(New, (a, b, c), )~_ObjClassMethod(Sum, , )~_ObjEndClass()~"
    "METHOD New(a, b) CLASS Point~SELF:x := a~SELF:y := b~RETURN SELF~"
    "METHOD Sum() CLASS Point~RETURN SELF:x + SELF:y~"
    "METHOD Scale(k) CLASS Point~SELF:x := SELF:x * k~SELF:y := SELF:y * k~RETURN SELF:Sum()~"
    "METHOD New(a, b, c) CLASS Point3~_Super:New(a, b)~SELF:z := c~RETURN SELF~"
    "METHOD Sum() CLASS Point3~RETURN _Super:Sum() + SELF:z~";

class ClassesHostTest : public ::testing::Test {
 protected:
  // Each case as compiled and as read back.
  void Check(const char* what, const std::string& source, const char* name, const std::string& prints) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(SourceLines(source), name, "U_T"), prints) << what << (reloaded ? " reloaded" : "");
    }
  }
};

TEST_F(ClassesHostTest, MembersMethodsAndParents) {
  const struct {
    const char* what;
    const char* body;
    const char* prints;
  } cases[] = {
      {"a constructor and a method", "LOCAL p := Point():New(2, 3)~RETURN p:Sum()", "5"},
      {"members read and written from outside", "LOCAL p := Point():New(2, 3)~p:x := 10~RETURN p:x * 100 + p:y",
       "1003"},
      {"a method calling another on SELF", "LOCAL p := Point():New(2, 3)~RETURN p:Scale(10)", "50"},
      {"the parent's constructor and method through _Super:", "LOCAL p := Point3():New(1, 2, 3)~RETURN p:Sum()", "6"},
      {"an inherited method", "LOCAL p := Point3():New(1, 2, 3)~RETURN p:Scale(2)", "9"},
      {"each object its own members",
       "LOCAL p := Point():New(1, 2), q := Point():New(10, 20)~RETURN p:Sum() * 100 + q:Sum()", "330"},
      {"a member no class has", "LOCAL p := Point():New(1, 2)~RETURN p:w", "error 14: invalid property W"},
      {"a method no class has", "LOCAL p := Point():New(1, 2)~RETURN p:Area()", "error 13: Cannot find method POINT:AREA"},
  };
  for (const auto& c : cases) {
    const std::string source = std::string(kPoints) + "FUNCTION U_T()~" + c.body;
    Check(c.what, source, "points.gdw", c.prints);
  }
}

// Yelk members are PRIVATE unless declared otherwise: the class's methods reach them, other code does not.
TEST_F(ClassesHostTest, ScopesSeenFromOutside) {
  const std::string counter =
      "_ObjNewClass(Counter, )~_ObjClassData(n, numeric, , )~_ObjClassData(label, , public, )~"
      "PUBLIC METHOD New()~PUBLIC METHOD Bump() AS numeric~PRIVATE METHOD Step()~_ObjEndClass()~"
      "METHOD New() CLASS Counter~SELF:n := 0~RETURN SELF~"
      "METHOD Bump() AS numeric CLASS Counter~SELF:Step()~RETURN SELF:n~"
      "METHOD Step() CLASS Counter~SELF:n := SELF:n + 1~RETURN NIL~";
  const struct {
    const char* what;
    const char* body;
    const char* prints;
  } cases[] = {
      {"a private member through a public method", "LOCAL c := Counter():New()~c:Bump()~RETURN c:Bump()", "2"},
      {"a public member", "LOCAL c := Counter():New()~c:label := 'k'~RETURN c:label", "k"},
      {"a private member from outside", "LOCAL c := Counter():New()~RETURN c:n",
       "error 14: Invalid call to a PRIVATE data named  N"},
      {"a private method from outside", "LOCAL c := Counter():New()~RETURN c:Step()",
       "error 14: Invalid call to a PRIVATE method named  STEP"},
  };
  for (const auto& c : cases) {
    const std::string source = counter + "FUNCTION U_T()~" + c.body;
    Check(c.what, source, "counter.yelk", c.prints);
  }
}

TEST_F(ClassesHostTest, ClassesInANamespace) {
  const std::string source =
      "NAMESPACE shapes~_ObjNewClass(Square, )~_ObjClassData(side, , public, )~PUBLIC METHOD New(s)~"
      "PUBLIC METHOD Area()~_ObjEndClass()~"
      "METHOD New(s) CLASS Square~SELF:side := s~RETURN SELF~METHOD Area() CLASS Square~RETURN SELF:side * SELF:side~"
      "FUNCTION Twice(n)~RETURN n * 2~"
      "FUNCTION U_T()~LOCAL q := Square():New(3), r := shapes.Square():New(1)~RETURN Twice(q:Area()) + r:Area()";
  for (bool reloaded : {false, true}) {
    EngineHost host(reloaded);
    // The functions of the source live in its namespace too.
    EXPECT_EQ(host.Run(SourceLines(source), "shapes.yelk", "SHAPES.U_T"), "19") << (reloaded ? "reloaded" : "");
  }
}

// The class commands of a header turn a source's CLASS ... ENDCLASS into the declaration calls.
class ClassCommandsTest : public PreFixture {};

TEST_F(ClassCommandsTest, ThroughThePreprocessor) {
  const std::string source = SourceLines(
      "#include \"classes.ch\"~INTERFACE IAccount~METHOD Deposit(n)~ENDINTERFACE~CLASS Account IMPLEMENTS IAccount~DATA balance INIT 0 PUBLIC~DATA owner~METHOD New(who)~METHOD Deposit(n)~"
      "ENDCLASS~METHOD New(who) CLASS Account~::owner := who~::balance := 0~RETURN SELF~"
      "METHOD Deposit(n) CLASS Account~::balance := ::balance + n~RETURN ::balance~"
      "FUNCTION U_T()~LOCAL a := Account():New('ann')~a:Deposit(5)~RETURN a:Deposit(7)");
  const PreResult pre = RunMemory(source, {"/I" + std::string(NOREL_COMPILER_FIXTURES) + "/classes"});
  ASSERT_EQ(pre.err, "");
  EXPECT_NE(pre.out.find("_ObjNewClass(Account,, IAccount,, , , )"), std::string::npos) << pre.out;
  for (bool reloaded : {false, true}) {
    EngineHost host(reloaded);
    EXPECT_EQ(host.Run(pre.out, "account.gdw", "U_T"), "12") << (reloaded ? "reloaded" : "");
  }
}

}  // namespace
