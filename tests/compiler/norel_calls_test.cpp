// Calls at compile time: built-ins bound at once, special names, calls of the
// source's own functions checked at the end of the parse.
#include <memory>
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/function.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/objs.h"

namespace {

using V = std::vector<std::string>;

struct TestBuiltin : tFunction {
  TestBuiltin(const char* name_, const char* signature, bool yelkOnly_ = false)
      : tFunction(signature), text(name_), onlyYelk(yelkOnly_) {}
  const char* name() override { return text; }
  bool yelkOnly() override { return onlyYelk; }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  const char* text;
  bool onlyYelk;
};

class NorelCallsTest : public NorelCompileTest {
 protected:
  NorelCallsTest() : engineList(glbIntFuncLst), builtins(8) {
    glbIntFuncLst = &builtins;
    builtins.Add(new TestBuiltin("FREEOBJ", "ORXO"));
    builtins.Add(new TestBuiltin("GTINTERNAL", ""));
    builtins.Add(new TestBuiltin("B_AND", "NRNR"));
    builtins.Add(new TestBuiltin("YELKONLY", ""));
    builtins.Add(new TestBuiltin("ONLYYELK", "", true));
  }
  ~NorelCallsTest() override { glbIntFuncLst = engineList; }

  std::string Statements(const std::string& lines, bool yelk = false, const char* nameSpace = "") {
    if (!Compile("FUNCTION F()\n" + lines + "RETURN 1\n", "src/dir/Report.gdw", true, yelk, nameSpace))
      return "error: " + message;
    const std::string body = Body();
    const size_t open = body.find('(');
    return body.substr(open + 1, body.rfind(", 72") - open - 1);
  }

  tIntFunctionList* engineList;
  tIntFunctionList builtins;
};

TEST_F(NorelCallsTest, CallNodes) {
  struct Case {
    const char* lines;
    const char* dump;
  };
  const Case cases[] = {
      {"FreeObj(x)\n", "46 FREEOBJ(93(31 X))"},
      {"StaticCall(PRG, FN, 1, 2)\n", "400 FN(27 FN, 93(25 1, 25 2))"},
      {"StaticCall('PRG', FN)\n", "50 STATICCALL(27 STATICCALL, 93(25 'PRG', 31 FN))"},
      {"StaticCall(PRG)\n", "50 STATICCALL(27 STATICCALL, 93(31 PRG))"},
      {"__LABEL(here)\n", "107 'HERE'"},
      {"__GOTO(here)\n", "108 'HERE'"},
      {"GTINTERNAL(1)\n", "46 GTINTERNAL(93(25 1))"},
      {"x := 0\nCTFLDFUNC(1)\n", "36(31 X, 25 0)"},  // logged, no node
      {"b_and(1, 2)\n", "46 B_AND(93(25 1, 25 2))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Statements(c.lines), c.dump) << c.lines;
  Statements("StaticCall(prg, FN)\n");
  auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
  EXPECT_STREQ(static_cast<tStaticFunctionCall*>((*body)[0])->programName.Str(), "PRG");
  // GTINTERNAL without its built-in is an empty value.
  builtins.Destroy();
  EXPECT_EQ(Statements("x := GTINTERNAL(1)\n"), "36(31 X, 0)");
}

TEST_F(NorelCallsTest, StoppingErrors) {
  ExpectError("FUNCTION F()\n\nFreeObj(Self)\n", "C9910 Free SELF object is not allowed", 3);
  ExpectError("FUNCTION F()\nStaticCall()\n", "C2001 Syntax error: missing parameter identifier", 0);
  ExpectError("FUNCTION F()\nOnlyYelk()\n", "C9908 Function ONLYYELK is available only at YELK source.");
  EXPECT_EQ(Statements("OnlyYelk()\n", true), "46 ONLYYELK(92)");
}

TEST_F(NorelCallsTest, Warnings) {
  struct Case {
    const char* source;
    V warnings;
  };
  const Case cases[] = {
      {"FUNCTION F()\nb_and(1)\nRETURN 1\n",
       {"(2) warning W0008 Too few parameters calling B_AND", "(2) warning W0012 Function B_AND is deprecated."}},
      {"FUNCTION F()\nb_and(1, 2, 3)\nRETURN 1\n",
       {"(2) warning W0007 Too many parameters calling B_AND", "(2) warning W0012 Function B_AND is deprecated."}},
      // The source's own functions: counts and classic types, checked at the end.
      {"FUNCTION F()\nG(1, 2, 3)\nRETURN 1\nFUNCTION G(a, b)\nRETURN 1\n",
       {"(2) warning W0016 More parameters used in function call than expected "}},
      {"FUNCTION F()\nG(1)\nRETURN 1\nFUNCTION G(a, b)\nRETURN 1\n", {}},
      {"FUNCTION F()\nG(1)\nRETURN 1\nFUNCTION G(a AS character)\nRETURN 1\n",
       {"(2) warning W0017 Argument  #0 error, expected C found N,  function G"}},
      {"FUNCTION F()\nG('a', x)\nRETURN 1\nFUNCTION G(a AS character, n AS numeric)\nRETURN 1\n", {}},
      {"FUNCTION F()\nH(1, 2, 3)\nRETURN 1\n", {}},  // defined nowhere: nothing reported
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Compile(c.source)) << c.source << message;
    EXPECT_EQ(Warnings(), c.warnings) << c.source;
  }
}

TEST_F(NorelCallsTest, YelkCallChecksStop) {
  ExpectError("FUNCTION F()\nG(1, 2, 3)\nRETURN 1\nFUNCTION G(a, b)\nRETURN 1\n",
              "C9901 More parameters used in function call than expected at line 2", 0, true);
  EXPECT_TRUE(Compile("FUNCTION F()\nG(1, 2, 3)\nRETURN 1\nFUNCTION G(a, b AS variadic)\nRETURN 1\n",
                      "src/dir/Report.gdw", true, true))
      << message;
}

TEST_F(NorelCallsTest, NamespaceRenamingAndUsingFlags) {
  ASSERT_TRUE(Compile("FUNCTION F()\nG()\nN.G()\nH()\nRETURN 1\nFUNCTION G()\nRETURN 1\n", "a.gdw", true, false, "N"))
      << message;
  // The qualified name replaces the name node; the functions themselves take the namespace too.
  EXPECT_EQ(Body("N.F"), "2(50 N.G(-, 92), 50 N.G(27 N.G, 92), 50 H(27 H, 92), 72(25 1))");
  EXPECT_NE(Function("N.G"), nullptr);

  program = std::make_unique<tProgram>(&env);
  program->SrcName("a.gdw");
  program->usingNamespaces.Add(new tString("LIB"));
  ASSERT_TRUE(CompileAgain("FUNCTION F()\nG()\nx.G()\nRETURN 1\n")) << message;
  auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
  EXPECT_EQ(static_cast<tInterFunctionCall*>((*body)[0])->namespaceLookup, 1);
  EXPECT_EQ(static_cast<tInterFunctionCall*>((*body)[1])->namespaceLookup, 0);
}

// Object creations recorded during the parse take the namespace's class when the application knows one.
TEST_F(NorelCallsTest, CreationsTakeTheNamespacesClass) {
  ASSERT_TRUE(Compile("FUNCTION F()\nRETURN 1\n", "a.gdw", true, false, "N")) << message;
  tClassInterface known("N.SHAPE");
  env.ClassList().Add(&known);
  struct Creation {
    const char* className;
    const char* after;
  };
  const Creation cases[] = {{"Shape", "N.SHAPE"}, {"Circle", "CIRCLE"}, {"", ""}};
  std::vector<std::unique_ptr<tCreateDynObj>> creations;
  for (const Creation& c : cases) {
    creations.push_back(std::make_unique<tCreateDynObj>(3u, nullptr, nullptr, nullptr));
    creations.back()->classNode = new tIdentifier(3u, c.className);
    parser().pendingCreations.Add(creations.back().get());
  }
  parser().checkCreateObject();
  parser().pendingCreations.Destroy();
  env.ClassList().Destroy();
  for (size_t i = 0; i < creations.size(); ++i)
    EXPECT_EQ(std::string(creations[i]->ClassName().Str()), cases[i].after) << cases[i].className;
}

}  // namespace
