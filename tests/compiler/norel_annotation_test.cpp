// Annotations and JSON literals in Yelk sources: definitions, uses checked
// against them with the defaults filled in, and the texts of the refusals.
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/objects/classintf.h"
#include "vm/nodes/objs.h"

namespace {

// JSON members in tree dumps: the key as the mark, then owner, value and siblings.
std::vector<tInstrVar*> JsonChildren(tInstrVar* node, bool& known) {
  auto* member = dynamic_cast<tCreateJsonElement*>(node);
  known = member != nullptr;
  if (!member) return {};
  return {member->owner, member->valueNode, member->siblings};
}

std::string JsonMark(tInstrVar* node) {
  auto* member = dynamic_cast<tCreateJsonElement*>(node);
  return member ? std::string("key:") + member->key.Str() : "";
}

// Definitions that the use cases below are checked against.
constexpr char kDefinitions[] =
    "@annotation Size\n"
    "  Width AS numeric DEFAULT 0\n"
    "  Scale AS numeric DEFAULT 2\n"
    "@end\n"
    "@ANNOTATION Flag\n"
    "@end\n"
    "@annotation Any\n"
    "  p AS variant\n"
    "@end\n";

class NorelAnnotationTest : public NorelCompileTest {
 protected:
  NorelAnnotationTest() {
    norel_dump::extraChildren = JsonChildren;
    norel_dump::extraMark = JsonMark;
  }
  ~NorelAnnotationTest() override {
    norel_dump::extraChildren = nullptr;
    norel_dump::extraMark = nullptr;
  }

  bool CompileYelk(const std::string& text) { return Compile(text, "src/dir/Report.yelk", true, true); }

  // An annotation as NAME(property=<dump of the value>, ...).
  static std::string Note(tAnnotationRT* note) {
    std::string out = note ? note->name.Str() : "-";
    auto* compiled = dynamic_cast<tAnnotation*>(note);
    if (!compiled) return out;
    out += "(";
    for (int i = 0; i < compiled->propertyNames.Count(); ++i) {
      if (i) out += ", ";
      out += std::string(compiled->propertyNames[i]->Str()) + "=" + norel_dump::Dump(compiled->propertyValues[i]);
    }
    return out + ")";
  }
  static std::string Notes(tAutoArray<tAnnotationRT>& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += (i ? " " : "") + Note(list[i]);
    return out;
  }
};

TEST_F(NorelAnnotationTest, DefinitionsHoldTheirPropertiesAndDefaults) {
  ASSERT_TRUE(CompileYelk(std::string(kDefinitions) +
                          "@annotation Typed\n"
                          "  cName AS char\n"
                          "  nCount AS Numeric\n"
                          "  lOn AS logical\n"
                          "  dAt AS date\n"
                          "  vAny AS variant DEFAULT 1\n"
                          "  cText AS character DEFAULT 'x'\n"
                          "@end\n"
                          "FUNCTION F()\nRETURN 1\n"))
      << message;
  // Names of properties keep the case they are written in; without a
  // default a property gets an empty value of its type.
  EXPECT_EQ(Notes(parser().annotationDefs),
            "SIZE(Width=25 0, Scale=25 2) FLAG() ANY(p=25) "
            "TYPED(cName=25 '', nCount=25 0, lOn=25 .F., dAt=25, vAny=25 1, cText=25 'x')");
  auto* typed = dynamic_cast<tAnnotation*>(parser().annotationDefs[3]);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->propertyValues[3]->currentLetter(), 'D');
  EXPECT_EQ(typed->propertyValues[2]->currentLetter(), 'L');
  EXPECT_EQ(program->hasAnnotations, 1);

  // The heads and property lines are no code; the function's lines are.
  ASSERT_GE(program->lineMap.size(), 18u);
  for (int line : {1, 2, 3, 4, 10, 11, 16, 17}) EXPECT_EQ(program->lineMap[line], 255) << line;

  ASSERT_TRUE(CompileYelk("FUNCTION F()\nRETURN 1\n")) << message;
  EXPECT_EQ(program->hasAnnotations, 0);
}

TEST_F(NorelAnnotationTest, UsesTakeTheDefaultsInOrder) {
  const struct {
    const char* uses;
    const char* notes;
  } cases[] = {
      {"@Size(10)", "SIZE(Width=25 10, Scale=25 2)"},
      // A named property first, then the defaults of the others.
      {"@Size(scale = 1)", "SIZE(Scale=25 1, Width=25 0)"},
      {"@Size(SCALE = 1, width = 3)", "SIZE(Scale=25 1, Width=25 3)"},
      {"@size()", "SIZE(Width=25 0, Scale=25 2)"},
      // The positional form is not type-checked.
      {"@Size('x')", "SIZE(Width=25 'x', Scale=25 2)"},
      {"@Size(7, scale = 9)", "SIZE(Width=25 7, Scale=25 9)"},
      {"@Flag()", "FLAG()"},
      {"@Any(p = 5)", "ANY(p=25 5)"},
      {"@Any(p = NIL)", "ANY(p=26)"},
      {"@Any(p = 'a')", "ANY(p=25 'a')"},
      {"@Size(1)\n@Flag()\n@Any()", "SIZE(Width=25 1, Scale=25 2) FLAG() ANY(p=25)"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(CompileYelk(std::string(kDefinitions) + c.uses + "\nFUNCTION F()\nRETURN 1\nFUNCTION G()\nRETURN 2\n"))
        << c.uses << ": " << message;
    auto* f = dynamic_cast<tInterFunction*>(Function("F"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Notes(f->annotations), c.notes) << c.uses;
    // The next heading takes them all.
    EXPECT_EQ(dynamic_cast<tInterFunction*>(Function("G"))->annotations.Count(), 0) << c.uses;
    EXPECT_EQ(parser().pendingAnnotations.Count(), 0);
    // The use line is no code, and no call is left to check.
    EXPECT_EQ(program->lineMap[10], 255) << c.uses;
    EXPECT_EQ(Body(), "2(72(25 1))") << c.uses;
  }
}

TEST_F(NorelAnnotationTest, RefusedUsesStopTheCompile) {
  const struct {
    const char* uses;
    const char* error;
  } cases[] = {
      {"@Nope()", "Annotation @NOPE not defined"},
      {"@Nope(a = 1)", "Annotation @NOPE not defined"},
      {"@Flag(1)", "Annotation @FLAG without any property"},
      {"@Nope(1)", "Annotation @NOPE without any property"},
      {"@Size(depth = 1)", "Property DEPTH not defined in Annotation @SIZE"},
      {"@Size(width = 'x')", "Type mismatch - Property WIDTH - Annotation @SIZE - expected N received C"},
      {"@Size(width = .T., scale = 'x')",
       "Type mismatch - Property WIDTH - Annotation @SIZE - expected N received L"
       "Type mismatch - Property SCALE - Annotation @SIZE - expected N received C"},
      {"@Any(p = x)", "The value for annotation property 'P' must be a constant expression"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CompileYelk(std::string(kDefinitions) + "\n" + c.uses + "\nFUNCTION F()\nRETURN 1\n")) << c.uses;
    EXPECT_EQ(message, c.error) << c.uses;
    EXPECT_EQ(line, 11) << c.uses;
  }
}

TEST_F(NorelAnnotationTest, RefusedDefinitionsStopTheCompile) {
  const struct {
    const char* source;
    const char* error;
    int line;
  } cases[] = {
      // Errors without a line of their own stop at the line of the last node built.
      {"@annotation A\n  x AS money\n@end\n", "Invalid property type 'MONEY' in annotation", 2},
      {"@annotation A\n  x AS char DEFAULT 1\n@end\n", "Type mismatch between property definition and default value\n",
       2},
      {"@annotation A\n  x AS numeric DEFAULT 'a'\n@end\n",
       "Type mismatch between property definition and default value\n", 2},
      {"\n@annotations A\n@end\n", "\nError on Annotation definition2\n", 2},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CompileYelk(std::string(c.source) + "FUNCTION F()\nRETURN 1\n")) << c.source;
    EXPECT_EQ(message, c.error) << c.source;
    EXPECT_EQ(line, c.line) << c.source;
  }
  // A variant property takes a default of any type.
  EXPECT_TRUE(CompileYelk("@annotation A\n  x AS variant DEFAULT 1\n@end\nFUNCTION F()\nRETURN 1\n")) << message;
}

TEST_F(NorelAnnotationTest, OutsideYelkAnnotationsAndJsonStop) {
  const struct {
    const char* source;
    const char* error;
    int line;
  } cases[] = {
      {"\n@annotation A\n@end\nFUNCTION F()\nRETURN 1\n", "C9907 Invalid use of Annotation in NOREL source file", 2},
      {"FUNCTION G()\nRETURN 1\n\n@G()\nFUNCTION F()\nRETURN 1\n",
       "C9907 Invalid use of Annotation in NOREL source file", 4},
      {"FUNCTION F()\nLOCAL j := {\"a\": 1}\nRETURN j\n", "C9905 Invalid use of Json Syntax in NOREL source file", 2},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Compile(c.source)) << c.source;
    EXPECT_EQ(message, c.error) << c.source;
    EXPECT_EQ(line, c.line) << c.source;
  }
}

TEST_F(NorelAnnotationTest, AnnotatedParametersAreChecked) {
  ASSERT_TRUE(CompileYelk(std::string(kDefinitions) + "FUNCTION F(@Size(4) a AS numeric, b, @Any(p = 'q') c)\nRETURN 1\n"))
      << message;
  auto* f = dynamic_cast<tInterFunction*>(Function("F"));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Count(), 3);
  EXPECT_EQ(Note((*f)[0]->annotation), "SIZE(Width=25 4, Scale=25 2)");
  EXPECT_EQ((*f)[1]->annotation, nullptr);
  EXPECT_EQ(Note((*f)[2]->annotation), "ANY(p=25 'q')");

  // A refused parameter annotation stops the compile as one before a heading does.
  EXPECT_FALSE(CompileYelk(std::string(kDefinitions) + "FUNCTION F(a, @Size(x = 1) b)\nRETURN 1\n"));
  EXPECT_EQ(message, "Property X not defined in Annotation @SIZE");
  EXPECT_EQ(line, 10);
  EXPECT_FALSE(CompileYelk("FUNCTION F(@Doc() a)\nRETURN 1\n"));
  EXPECT_EQ(message, "Annotation @DOC not defined");
}

TEST_F(NorelAnnotationTest, JsonLiteralTrees) {
  const struct {
    const char* expression;
    const char* tree;
  } cases[] = {
      {"{\"a\": 1}", "4009 key:a(115, 25 1, -)"},
      // The key keeps its case; blanks around it and the colon go.
      {"{ \"Name\" : 'x' ,  \"b2\"  : 2}", "4009 key:Name(115, 25 'x', 2(4009 key:b2(-, 25 2, -)))"},
      {"{\"%k\": 1}", "4009 key:%k(115, 25 1, -)"},
      // A nested literal is a value of its own.
      {"{\"a\": 1, \"b\": {\"c\": 2}}",
       "4009 key:a(115, 25 1, 2(4009 key:b(-, 4009 key:c(115, 25 2, -), -)))"},
      {"{\"a\": {\"b\": {\"c\": x}}, \"d\": 1, \"e\": {\"f\": 2, \"g\": 3}}",
       "4009 key:a(115, 4009 key:b(115, 4009 key:c(115, 31 X, -), -), "
       "2(4009 key:d(-, 25 1, -), 4009 key:e(-, 4009 key:f(115, 25 2, 2(4009 key:g(-, 25 3, -))), -)))"},
      // The arguments are dropped, a variable among them too.
      {"JsonObject():New(1, hold)", "115"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(CompileYelk(std::string("FUNCTION F()\nx := ") + c.expression + "\nRETURN 1\n"))
        << c.expression << ": " << message;
    EXPECT_EQ(Body(), std::string("2(36(31 X, ") + c.tree + "), 72(25 1))") << c.expression;
  }
}

}  // namespace
