// Yelk sources: declared return types, the value types of calls and lists,
// and annotated parameters.
#include <string>

#include "norel_fixture.h"
#include "vm/objects/classintf.h"

namespace {

class NorelYelkTest : public NorelCompileTest {
 protected:
  char ReturnLetter(const char* name = "F") {
    auto* function = dynamic_cast<tInterFunction*>(Function(name));
    return function ? function->returnLetter : '?';
  }
};

TEST_F(NorelYelkTest, DeclaredReturnTypes) {
  struct Case {
    const char* heading;
    bool yelk;
    char letter;
  };
  const Case cases[] = {
      {"STATIC FUNCTION F() AS Numeric", true, 'N'},
      {"FUNCTION F() AS character", true, 'C'},
      {"FUNCTION F(a, b) AS integer", true, 'I'},
      {"FUNCTION F() AS decimal", true, 'F'},
      {"FUNCTION F() AS json", true, 'J'},
      {"FUNCTION F()", true, 'U'},
      // A procedure, or a source that is not Yelk: no declared type.
      {"PROCEDURE F() AS Numeric", true, 'U'},
      {"FUNCTION F() AS Numeric", false, 'U'},
  };
  for (const Case& c : cases) {
    // An undeclared name has no known type: any declared return type takes it.
    ASSERT_TRUE(Compile(std::string(c.heading) + "\nRETURN x\n", "src/dir/Report.gdw", true, c.yelk))
        << c.heading << ": " << message;
    EXPECT_EQ(ReturnLetter(), c.letter) << c.heading;
  }
}

// Calls take the declared type of the source's function they call; lists take the type of their last item
// (and the checker stamps an assignment with the type it takes).
TEST_F(NorelYelkTest, ValueTypesOfCallsAndLists) {
  struct Case {
    const char* source;
    bool yelk;
    const char* body;
  };
  const Case cases[] = {
      // G is defined before F calls it; H only after, K nowhere.
      {"FUNCTION G() AS character\nRETURN ''\nFUNCTION F()\nx := G()\ny := H(1)\nz := K()\nRETURN 1\n"
       "FUNCTION H(n) AS Numeric\nRETURN n\n",
       true, "2(36 ''(31 X, 50 G :C(27 G, 92)), 36(31 Y, 50 H(27 H, 93 0(25 1))), 36(31 Z, 50 K(27 K, 92)), 72(25 1))"},
      {"FUNCTION G() AS character\nRETURN ''\nFUNCTION F()\nx := G()\nRETURN 1\n", false,
       "2(36(31 X, 50 G(27 G, 92)), 72(25 1))"},
      {"FUNCTION F()\nx := K(1, 'a')\nRETURN 1\n", true, "2(36(31 X, 50 K(27 K, 93 ''(25 1, 25 'a'))), 72(25 1))"},
      {"FUNCTION F()\nx := K('a', 1)\nRETURN 1\n", true, "2(36(31 X, 50 K(27 K, 93 0(25 'a', 25 1))), 72(25 1))"},
      {"FUNCTION F()\nx := (1, 'a')\nRETURN 1\n", true, "2(36 ''(31 X, 2 ''(25 1, 25 'a')), 72(25 1))"},
      {"FUNCTION F()\nx := K(1, 'a')\nRETURN 1\n", false, "2(36(31 X, 50 K(27 K, 93(25 1, 25 'a'))), 72(25 1))"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Compile(c.source, "src/dir/Report.gdw", true, c.yelk)) << c.source << ": " << message;
    EXPECT_EQ(Body(), c.body) << c.source;
  }
}

TEST_F(NorelYelkTest, AnnotatedParameters) {
  const std::string definitions = "@annotation Doc\n  cText AS char\n@end\n@annotation Opt\n@end\n";
  ASSERT_TRUE(Compile(definitions + "FUNCTION F(@Doc('first') a AS numeric, b, @Opt() c)\nRETURN 1\nFUNCTION G(@Doc() d)\nPARAMETERS @Opt() e\nRETURN 1\n",
                      "src/dir/Report.gdw", true, true))
      << message;
  auto* f = dynamic_cast<tInterFunction*>(Function("F"));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Count(), 3);
  struct Expected {
    const char* name;
    char type;
    const char* annotation;
  };
  const Expected parameters[] = {{"A", 'N', "DOC"}, {"B", 'U', nullptr}, {"C", 'U', "OPT"}};
  for (int i = 0; i < 3; ++i) {
    tParmDefDet* parameter = (*f)[i];
    EXPECT_EQ(std::string(parameter->name.Str()), parameters[i].name);
    EXPECT_EQ(parameter->type, parameters[i].type) << parameters[i].name;
    if (!parameters[i].annotation) {
      EXPECT_EQ(parameter->annotation, nullptr);
      continue;
    }
    ASSERT_NE(parameter->annotation, nullptr) << parameters[i].name;
    EXPECT_EQ(std::string(parameter->annotation->name.Str()), parameters[i].annotation);
  }
  // Each function owns the annotations of its own parameters.
  EXPECT_EQ(f->parameterAnnotations.Count(), 2);
  auto* g = dynamic_cast<tInterFunction*>(Function("G"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->parameterAnnotations.Count(), 2);  // its heading's and its PARAMETERS statement's

  // Statements before the first heading make the source's implicit function, which takes them too.
  ASSERT_TRUE(Compile(definitions + "PARAMETERS @Opt() e\nx := e\nFUNCTION F(@Doc() d)\nRETURN 1\n", "src/dir/Report.gdw", true, true))
      << message;
  auto* implicit = dynamic_cast<tInterFunction*>(Function("Report"));
  ASSERT_NE(implicit, nullptr);
  EXPECT_EQ(implicit->parameterAnnotations.Count(), 1);
  EXPECT_EQ(dynamic_cast<tInterFunction*>(Function("F"))->parameterAnnotations.Count(), 1);
}

}  // namespace
