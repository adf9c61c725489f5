// Compiled programs printed back as Norel source: each statement stays on
// its line and the text compiles to the same tree.
#include <gtest/gtest.h>

#include <string>

#include "norel_fixture.h"
#include "vm/print/srcfile.h"

namespace {

class RegenerateTest : public NorelCompileTest {
 protected:
  // The program's source as its printers write it; "fails" when refused.
  std::string Regenerated() {
    tSrcFile file;
    if (!program->transNorel(&env.baseFrame, file)) return "fails";
    return file.sprintf().Str();
  }
  // Every function's tree with lines, in list order.
  std::string Trees() {
    std::string all;
    tFunctionList& list = program->staticEnv()->FunctionList();
    for (int i = 0; i < list.Count(); ++i) {
      auto* function = dynamic_cast<tInterFunction*>(list[i]);
      all += std::string(list[i]->name()) + "@" + std::to_string(function ? function->line : 0) + ": ";
      all += function ? norel_dump::Dump(function->body, true) : "";
      all += "\n";
    }
    return all;
  }
};

TEST_F(RegenerateTest, ASampleProgramComesBackOnItsLines) {
  const std::string source =
      "FUNCTION MAIN()\n"
      "IF 1 + 2 > 2 .AND. ('a' $ 'abc' .OR. 3 == 4)\n"
      "  RETURN (1 + 2) * 3\n"
      "ENDIF\n"
      "RETURN 'x' + \"y'z\"\n"
      "\n"
      "\n"
      "\n"
      "STATIC FUNCTION HALF(a, b)\n"
      "RETURN (4 + 6) / 2 - 2 ^ 2\n";
  ASSERT_TRUE(Compile(source)) << message;
  const std::string trees = Trees();
  const std::string text = Regenerated();
  ASSERT_NE(text, "fails");
  // Each function header and each statement on the line it came from.
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_GE(lines.size(), 10u) << text;
  EXPECT_NE(lines[0].find("function MAIN()"), std::string::npos) << text;
  EXPECT_NE(lines[2].find("return"), std::string::npos) << text;
  EXPECT_NE(lines[8].find("static function HALF(A,B)"), std::string::npos) << text;
  ASSERT_TRUE(Compile(text)) << message << "\n" << text;
  EXPECT_EQ(Trees(), trees) << text;
}

}  // namespace
