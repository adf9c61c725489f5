// The parser object: blocks and statement lists, the executable-line map,
// error positions, line directives, two compiles on one parser object,
// failed compiles and deep nesting.
#include <memory>
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/blocks.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"

namespace {

using V = std::vector<std::string>;

// The detached nodes of the last compile, by node kind.
std::vector<int> DetachedKinds(norelparse::AYaccClass& parser) {
  std::vector<int> kinds;
  for (int i = 0; i < parser.detached.Count(); ++i) kinds.push_back(parser.detached[i]->eType());
  return kinds;
}

TEST_F(NorelCompileTest, Blocks) {
  // A one-node block is the node itself, an empty block NIL of line 0, more
  // statements a list on the line of the first.
  ASSERT_TRUE(Compile("FUNCTION F()\nif x\n  a := 1\nendif\nRETURN 1\n")) << message;
  EXPECT_EQ(Body(), "2(12(31 X, 36(31 A, 25 1), -), 72(25 1))");
  ASSERT_TRUE(Compile("FUNCTION F()\nif x\nendif\nRETURN 1\n")) << message;
  EXPECT_EQ(Body("F", true), "2@2(12@2(31@2 X, 26@0, -), 72@4(25@4 1))");
  ASSERT_TRUE(Compile("FUNCTION F()\nif x\n  a := 1\n  b := 2\nendif\nRETURN 1\n")) << message;
  EXPECT_EQ(Body("F", true), "2@2(12@2(31@2 X, 2@3(36@3(31@3 A, 25@3 1), 36@4(31@4 B, 25@4 2)), -), 72@6(25@6 1))");
  EXPECT_EQ(DetachedKinds(parser()), std::vector<int>{});
  // Only empty lines: the program parses and builds nothing.
  ASSERT_TRUE(Compile("\n\n\n")) << message;
  EXPECT_EQ(program->staticEnv()->FunctionList().Count(), 0);
}

TEST_F(NorelCompileTest, ExecutableLineMap) {
  ASSERT_TRUE(Compile("\n\n\nFUNCTION F()\n\nx := 1\n\nRETURN x\n")) << message;
  // Index = line: 255 where no code starts, 0 where a node starts (the
  // heading's line too, while the lines belong to the program's own source).
  const std::vector<unsigned char> expected = {255, 255, 255, 255, 0, 255, 0, 255, 0};
  EXPECT_EQ(program->lineMap, expected);
  ASSERT_TRUE(Compile("\n\n\n\n\n\n\n\n\nx := 1\n")) << message;
  EXPECT_EQ(program->lineMap.size(), 11u);
  EXPECT_EQ(program->lineMap[9], 255);
  EXPECT_EQ(program->lineMap[10], 0);
}

TEST_F(NorelCompileTest, SyntaxAndLexerErrorPositions) {
  lineOffset = 3;
  ASSERT_FALSE(Compile("x := 1\n\n\n\ny := := 2\n"));
  EXPECT_EQ(message.rfind("SS", 0), 0u);
  EXPECT_EQ(message.find("Line"), std::string::npos);
  EXPECT_EQ(line, 8);  // offset + the lexeme's line
  EXPECT_EQ(column, 6);
  // An error of a reduction is reported at its own line (which already
  // holds the offset), not offset + line again.
  ASSERT_FALSE(Compile("\n\nFUNCTION f(a, , b)\n"));
  EXPECT_EQ(line, 6) << message;
  // A lexer error names its line; the column stays 0.
  ASSERT_FALSE(Compile("x := 1\ny := a & b\n"));
  EXPECT_EQ(message, "SSLex0105e: Invalid token, Line 2, Offset 8, &");
  EXPECT_EQ(line, 5);
  EXPECT_EQ(column, 0);
  // A negative sum reports the line alone.
  lineOffset = -10;
  ASSERT_FALSE(Compile("x := := 1\n"));
  EXPECT_EQ(line, 1);
}

TEST_F(NorelCompileTest, LineDirectives) {
  // Naming the program's own file (any case, any folder): the next line is line 100.
  ASSERT_FALSE(Compile("\n\n\n\n\n\n\n\n\n#line 100 \"/other/REPORT.GDW\"\nx := := 1\n"));
  EXPECT_EQ(line, 100);
  EXPECT_STREQ(parser().currentSourceName(), "");
  EXPECT_STREQ(program->srcName.Str(), "REPORT.GDW");
  // Another file: numbered from 1 after the directive, and named.
  ASSERT_FALSE(Compile("\n\n\n\n\n\n\n\n\n#line 100 \"inc/defs.ch\"\nx := := 1\n"));
  EXPECT_EQ(line, 2);
  EXPECT_STREQ(parser().currentSourceName(), "defs.ch");
  // The name stays for the next compile until a directive changes it.
  ASSERT_TRUE(Compile("x := 1\n"));
  EXPECT_STREQ(parser().currentSourceName(), "defs.ch");
  // In a text that is not a source program a directive changes nothing.
  tProgramAbs macro(&env);
  tString error;
  ASSERT_FALSE(macro.compile("#line 100 \"inc/defs.ch\"\nx := := 1\n", &env, line, column, error, 0, 0, 0));
  EXPECT_EQ(line, 2);
}

TEST_F(NorelCompileTest, TwoCompilesOnOneParser) {
  ASSERT_TRUE(Compile("STATIC s\nFUNCTION F()\nLOCAL a\nRETURN s\n")) << message;
  EXPECT_EQ(Warnings().size(), 1u);
  parser().disableComplexityGuard();
  parser().interfaces.Add(new tClassInterface("IFACE"));
  ASSERT_TRUE(Compile("FUNCTION F()\nRETURN 1\n")) << message;  // F again: the name table was emptied
  EXPECT_EQ(Warnings(), V{});
  EXPECT_EQ(parser().staticTable.Count(), 0);
  EXPECT_EQ(parser().functionNames.Count(), 1);
  EXPECT_FALSE(parser().complexityGuard);  // kept from the first compile
  EXPECT_EQ(parser().interfaces.Count(), 1);
  EXPECT_EQ(env.getYaccClass(), &parser());
}

TEST_F(NorelCompileTest, CallsByNameCountTheSourcesOwnFunctions) {
  // The program's call table as the reader (or the call reductions) fill it.
  program = std::make_unique<tProgram>(&env);
  program->SrcName("src/dir/Calls.gdw");
  std::vector<std::unique_ptr<tFunctionCall>> calls;
  for (const char* name : {"Fa", "FA", "Fb", "Missing"}) {
    calls.push_back(std::make_unique<tFunctionCall>(1, &program->calls));
    calls.back()->SetFuncName(name);
  }
  ASSERT_TRUE(CompileAgain("FUNCTION FA()\nRETURN 1\nFUNCTION FB()\nRETURN 2\nFUNCTION FC()\nRETURN 3\n"))
      << message;
  ASSERT_NE(Function("FA"), nullptr);
  EXPECT_EQ(Function("FA")->callCount, 2);  // case is not significant
  EXPECT_EQ(Function("FB")->callCount, 1);
  EXPECT_EQ(Function("FC")->callCount, 0);
  calls.clear();  // the calls leave the table before the program goes
}

TEST_F(NorelCompileTest, FailedCompilesFreeTheirNodesAndTheNextCompileWorks) {
  const char* failing[] = {
      "FUNCTION F()\nLOCAL a := 1, b\nwhile x\n  a := (b := 2)\n  c := ",   // syntax error at the end
      "FUNCTION F()\nLOCAL a := 1\nwhile x\n  a := {1, 2}\n  c := a & b\n",  // lexer error inside a block
      "FUNCTION F()\nLOCAL a := 1\nwhile x\n  STATIC &n := 1\nenddo\n",       // reduction error inside a block
      "x := 1\nFUNCTION F()\nx := STR0001\nFUNCTION G()\n",                   // error while closing a function
  };
  for (const char* source : failing) {
    ASSERT_FALSE(Compile(source)) << source;
    ASSERT_TRUE(Compile("FUNCTION G()\nLOCAL z := 1\nRETURN z\n")) << source << message;
    EXPECT_EQ(Warnings(), V{});
  }
}

TEST_F(NorelCompileTest, DeepNestingStopsCleanly) {
  const int levels = 100000;
  const std::string parens = "x := " + std::string(levels, '(') + "1" + std::string(levels, ')') + "\n";
  std::string blocks;
  for (int i = 0; i < levels; ++i) blocks += "while x\n";
  blocks += "y := 1\n";
  for (int i = 0; i < levels; ++i) blocks += "enddo\n";
  const std::string arrays = "x := " + std::string(levels, '{') + std::string(levels, '}') + "\n";
  std::string codeBlocks = "x := ";
  for (int i = 0; i < levels; ++i) codeBlocks += "{|| ";
  codeBlocks += "1" + std::string(levels, '}') + "\n";
  // The limit met right after a reduction built its node (the ASan build checks that node is freed).
  std::string conditions = "FUNCTION F()\n";
  for (int i = 0; i < levels / 2; ++i) conditions += "if x\n";
  for (const std::string* source :
       std::vector<const std::string*>{&parens, &blocks, &arrays, &codeBlocks, &conditions}) {
    ASSERT_FALSE(Compile(*source));
    EXPECT_EQ(message, "C3033 Expression too complex");
  }
  // A long flat chain builds a deep tree on a shallow stack.
  std::string chain = "x := a";
  for (int i = 0; i < levels; ++i) chain += " .or. a";
  EXPECT_TRUE(Compile(chain + "\n") || message == "C3033 Expression too complex") << message;
  ASSERT_TRUE(Compile("x := ((((1))))\n")) << message;
}

}  // namespace
