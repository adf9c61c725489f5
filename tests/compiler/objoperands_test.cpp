// The object operands as the parser builds them: member reads, method calls
// (typed on SELF in Yelk classes), _Super: calls, object creations with the
// namespace rules, JsonObject():New() and the reflection calls.
#include <string>

#include "host_builtin.h"
#include "norel_fixture.h"
#include "vm/objects/classinst.h"
#include "vm/env/localenv.h"

namespace {

// Children and marks of the object nodes: a member read shows its object
// and member and its value type, a creation its class, method and arguments.
std::vector<tInstrVar*> ObjectChildren(tInstrVar* node, bool& known) {
  known = true;
  if (auto* find = dynamic_cast<tFindObject*>(node)) return {find->objectNode, find->memberNode};
  if (auto* creation = dynamic_cast<tCreateDynObj*>(node)) return {creation->classNode, creation->nameNode, creation->args};
  known = false;
  return {};
}

std::string ObjectMark(tInstrVar* node) {
  if (dynamic_cast<tFindObject*>(node))
    return node->currentLetter() != 'U' ? std::string(":") + node->currentLetter() : "";
  return "";
}

class ObjectOperandsTest : public NorelCompileTest {
 protected:
  void SetUp() override {
    norel_dump::extraChildren = ObjectChildren;
    norel_dump::extraMark = ObjectMark;
  }
  void TearDown() override {
    norel_dump::extraChildren = nullptr;
    norel_dump::extraMark = nullptr;
  }
  // The body of F holding `statements`, in a Yelk source or not.
  std::string Tree(const std::string& statements, bool yelk = false, const char* before = "") {
    const std::string source = std::string(before) + "FUNCTION F()\n" + statements + "\nRETURN 1\n";
    if (!Compile(source, yelk ? "a.yelk" : "a.gdw", true, yelk)) return "compile error: " + message;
    return Body(program->namespaceName.Len() > 0 ? (std::string(program->namespaceName.Str()) + ".F").c_str() : "F");
  }
};

TEST_F(ObjectOperandsTest, Trees) {
  struct Case {
    const char* statement;
    const char* tree;
  };
  const Case cases[] = {
      {"x := o:name", "2(36(31 X, 77(31 O, 27 NAME)), 72(25 1))"},
      {"x := o:a:b", "2(36(31 X, 77(77(31 O, 27 A), 27 B)), 72(25 1))"},
      {"o:Show(1, 'a')", "2(64 SHOW(31 O, 27 SHOW, 93(25 1, 25 'a')), 72(25 1))"},
      {"o:Show()", "2(64 SHOW(31 O, 27 SHOW, 93), 72(25 1))"},
      {"o:a:Show()", "2(64 SHOW(77(31 O, 27 A), 27 SHOW, 93), 72(25 1))"},
      {"_Super:Init(1)", "2(64 INIT(31 SELF, 27 INIT, 93(25 1)), 72(25 1))"},
      {"x := Foo():New(1, 2)", "2(36(31 X, 76 NEW(27 FOO, 27 NEW, 93(25 1, 25 2))), 72(25 1))"},
      {"x := Foo():New", "2(36(31 X, 76 NEW(27 FOO, 27 NEW, 93)), 72(25 1))"},
      // Empty parentheses pass one empty argument, as every omitted argument is one.
      {"x := lib.Foo():Make()", "2(36(31 X, 76 MAKE(27 LIB.FOO, 27 MAKE, 93(0))), 72(25 1))"},
      {"x := JsonObject():New(1, 2)", "2(36(31 X, 115), 72(25 1))"},
      // Unknown to the environment: called by name when the program runs.
      {"x := Foo():tGetMethods()", "2(36(31 X, 49 _TGETMETHODS(27 _TGETMETHODS, 93(27 FOO))), 72(25 1))"},
      {"x := Foo():tGetData()", "2(36(31 X, 49 _TGETDATA(27 _TGETDATA, 93(27 FOO))), 72(25 1))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.statement), c.tree) << c.statement;

  // _Super: runs the parent's method on SELF, from the line of _Super.
  ASSERT_TRUE(Compile("FUNCTION F()\n\n_Super:Init()\nRETURN 1\n")) << message;
  auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
  auto* super = dynamic_cast<tMethodCall*>((*body)[0]);
  ASSERT_NE(super, nullptr);
  EXPECT_EQ(super->isSuper, 1);
  EXPECT_EQ(super->line, 3);
  EXPECT_EQ(super->objectNode->line, 3);

  // The reflection built-ins, when the environment has them, are bound at once.
  HostBuiltin methods("_TGETMETHODS", [](tPublicEnv*, tStatList*, tInstrVar*) {}, true);
  env.baseFrame.func(&methods, -1);
  EXPECT_EQ(Tree("x := Foo():tGetMethods()"), "2(36(31 X, 46 _TGETMETHODS(93(27 FOO))), 72(25 1))");
  env.baseFrame.unregister(&methods);
}

TEST_F(ObjectOperandsTest, CreationsAndNamespaces) {
  tClassInterface known("APP.FOO", nullptr, 0, nullptr, 0, nullptr, nullptr);
  env.ClassList().Add(&known);
  struct Case {
    const char* before;
    const char* statement;
    const char* className;
    int searchesNamespaces;
  };
  const Case cases[] = {
      {"", "x := Foo():New()", "FOO", 0},
      {"USING NAMESPACE lib\n", "x := Foo():New()", "FOO", 1},
      {"USING NAMESPACE lib\n", "x := lib.Foo():New()", "LIB.FOO", 0},
      // The source's own namespace takes a class the application knows there.
      {"NAMESPACE app\n", "x := Foo():New()", "APP.FOO", 1},
      {"NAMESPACE app\n", "x := Bar():New()", "BAR", 1},
      {"NAMESPACE app\n", "x := app.Foo():New()", "APP.FOO", 0},
  };
  for (const Case& c : cases) {
    const std::string source = std::string(c.before) + "FUNCTION F()\n" + c.statement + "\nRETURN x\n";
    ASSERT_TRUE(Compile(source, "a.yelk", true, true)) << c.before << c.statement << ": " << message;
    ASSERT_EQ(parser().pendingCreations.Count(), 1);
    tCreateDynObj* creation = parser().pendingCreations[0];
    EXPECT_STREQ(creation->ClassName().Str(), c.className) << c.before << c.statement;
    EXPECT_EQ(creation->resolveNamespace, c.searchesNamespaces) << c.before << c.statement;
  }
  env.ClassList().Destroy();
}

// In the methods of a Yelk class, SELF's members and methods read as their declared types.
TEST_F(ObjectOperandsTest, SelfIsTypedInYelkClasses) {
  const std::string declaration =
      "_ObjNewClass(Foo, )\n_ObjClassData(nVal, numeric, , )\n_ObjClassData(xVal, , , )\n"
      "PUBLIC METHOD Name() AS character\nMETHOD Plain()\nSTATIC METHOD Make()\n_ObjEndClass()\n";
  struct Case {
    const char* statement;
    bool yelk;
    const char* tree;
  };
  const Case cases[] = {
      {"x := SELF:nVal", true, "36 0(31 X, 77 0 :N(31 SELF, 27 NVAL))"},
      {"x := self:xVal", true, "36(31 X, 77(31 SELF, 27 XVAL))"},
      {"x := SELF:Gone", true, "36(31 X, 77(31 SELF, 27 GONE))"},
      {"x := o:nVal", true, "36(31 X, 77(31 O, 27 NVAL))"},
      {"x := SELF:Name()", true, "36 ''(31 X, 64 NAME :C(31 SELF, 27 NAME, 93))"},
      {"x := SELF:Plain()", true, "36(31 X, 64 PLAIN(31 SELF, 27 PLAIN, 93))"},
      {"x := SELF:nVal", false, "36(31 X, 77(31 SELF, 27 NVAL))"},
      {"x := SELF:Name()", false, "36(31 X, 64 NAME(31 SELF, 27 NAME, 93))"},
  };
  for (const Case& c : cases) {
    const std::string source = declaration + "METHOD Plain() CLASS Foo\n" + c.statement + "\nRETURN x\n";
    ASSERT_TRUE(Compile(source, c.yelk ? "a.yelk" : "a.gdw", true, c.yelk)) << c.statement << ": " << message;
    tClassInterface* foo = env.baseFrame.cls("FOO", 1);
    ASSERT_NE(foo, nullptr);
    auto* plain = dynamic_cast<tInterMethod*>(FindSortedMethod(foo, "PLAIN"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->body, nullptr);
    EXPECT_EQ(norel_dump::Dump((*static_cast<tStatList*>(plain->body))[0]), c.tree) << c.statement;
  }

  // A STATIC method has no SELF.
  for (const char* statement : {"x := SELF:nVal", "SELF:Plain()", "x := Self:a:b"}) {
    const std::string source = declaration + "METHOD Make() CLASS Foo\n" + statement + "\nRETURN 1\n";
    EXPECT_FALSE(Compile(source, "a.yelk", true, true)) << statement;
    EXPECT_EQ(message, "C9904 Cannot access data nor methods of class from a static method") << statement;
    EXPECT_EQ(line, 0) << statement;
  }
  ASSERT_TRUE(Compile(declaration + "METHOD Make() CLASS Foo\nRETURN Foo():New()\n", "a.yelk", true, true)) << message;
}

}  // namespace
