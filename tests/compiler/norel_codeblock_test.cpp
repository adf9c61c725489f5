// Code-block literals: parameters, body, owner program and source text.
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/codeblockref.h"

namespace {

class NorelCodeBlockTest : public NorelCompileTest {
 protected:
  // The block assigned by the first statement of F.
  tCodeBlockInstr* Block() {
    auto* body = static_cast<tStatList*>(static_cast<tInterFunction*>(Function("F"))->body);
    auto* assignment = dynamic_cast<tAssign*>((*body)[0]);
    return assignment ? dynamic_cast<tCodeBlockInstr*>(assignment->value) : nullptr;
  }
};

TEST_F(NorelCodeBlockTest, TextsAndTrees) {
  struct Case {
    const char* lines;
    const char* text;
    const char* dump;
  };
  const Case cases[] = {
      {"b := {|a,  b| a + b}\n", "{|a,  b| a + b}", "36(31 B, 70 |A,B(16(31 A, 31 B)))"},
      {"b := { || 1 }\n", "{|| 1 }", "36(31 B, 70(25 1))"},
      {"b := {|| 1 }\n", "{|| 1 }", "36(31 B, 70(25 1))"},
      {"b := {|x| x := 1, x}\n", "{|x| x := 1, x}", "36(31 B, 70 |X(93(36(31 X, 25 1), 31 X)))"},
      {"b := {|x| }\n", "{|x| }", "36(31 B, 70 |X(93(0)))"},
      // The inner block closes first; each keeps its own text.
      {"b := {|| {|x| x} }\n", "{|| {|x| x} }", "36(31 B, 70(70 |X(31 X)))"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Compile(std::string("FUNCTION F()\n") + c.lines + "RETURN b\n")) << c.lines << message;
    tCodeBlockInstr* block = Block();
    ASSERT_NE(block, nullptr) << c.lines;
    EXPECT_STREQ(block->block->source, c.text) << c.lines;
    EXPECT_EQ(block->block->program, program.get()) << c.lines;
    EXPECT_EQ(Body().substr(2, Body().rfind(", 72") - 2), c.dump) << c.lines;
  }
  ASSERT_TRUE(Compile("FUNCTION F()\nb := {|| {|x| x} }\nRETURN b\n")) << message;
  auto* inner = static_cast<tCodeBlockInstr*>(Block()->block->body);
  EXPECT_STREQ(inner->block->source, "{|x| x}");
}

TEST_F(NorelCodeBlockTest, SpanningLinesHasNoText) {
  // A lone carriage return ends a line for the line count but is no statement end.
  ASSERT_TRUE(Compile("FUNCTION F()\nb := {|x| f(x,\r1)}\nRETURN b\n")) << message;
  EXPECT_STREQ(Block()->block->source, "");
  ASSERT_TRUE(Compile("FUNCTION F()\nb := {|| f(x,\r1)}\nRETURN b\n")) << message;
  EXPECT_STREQ(Block()->block->source, "");
}

}  // namespace
