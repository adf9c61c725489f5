#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vm/values/instrvar.h"
#include "vm/nodes/ivstream.h"
#include "vm/print/srcfile.h"
#include "vm_fixtures.h"

namespace {

class NodeDefaultsTest : public HookedTest {};

class CodedNode : public tInstrVar {
 public:
  CodedNode(int code_, int line_) : tInstrVar(line_), code(code_) {}
  int eType() override { return code; }
  int code;
};

TEST_F(NodeDefaultsTest, TheSourceBufferHandsOutNumberedLines) {
  tSrcFile buffer;
  EXPECT_STREQ(buffer.sprintf().Str(), "");
  buffer.identLevel() = 2;
  tString* third = buffer.line(3);
  EXPECT_EQ(buffer.Count(), 3);
  EXPECT_EQ(third, buffer.Get(2));
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(buffer.Get(i)->Str(), "    ");
  EXPECT_EQ(buffer.lastLine(), 3);

  tString* fourth = buffer.line(-1);
  EXPECT_EQ(buffer.Count(), 4);
  EXPECT_EQ(fourth, buffer.Get(3));
  EXPECT_EQ(buffer.lastLine(), 3);

  tString* scratch = buffer.line(0);
  EXPECT_STREQ(scratch->Str(), "");
  EXPECT_EQ(buffer.lastLine(), 3);
  EXPECT_EQ(buffer.Count(), 4);

  *buffer.Get(0) = tString();
  buffer.identLevel() = 1;
  EXPECT_STREQ(buffer.line(1)->Str(), "  ");  // an empty line gets its indentation
  EXPECT_EQ(buffer.lastLine(), 1);
}

TEST_F(NodeDefaultsTest, TheBufferJoinsItsLines) {
  tSrcFile buffer;
  *buffer.line(-1) += "a";
  *buffer.line(-1) += "b";
  EXPECT_STREQ(buffer.sprintf().Str(), "a\nb\n");
}

TEST_F(NodeDefaultsTest, ReportWalksPassOverNodes) {
  CodedNode exit(74, 0);
  EXPECT_EQ(exit.walkNode(eWalkReportCounter, nullptr), &exit);
  EXPECT_TRUE(testhooks::Prints().empty());

  tInstrVar plain;
  EXPECT_EQ(plain.walkNode(eWalkReportCounterOnLastRow, nullptr), &plain);
  ASSERT_EQ(testhooks::Prints().size(), 1u);
  EXPECT_EQ(testhooks::Prints()[0],
            "tInstrVar::walkNode walkOp: eWalkReportCounter/eWalkReportCounterOnLastRow - eType: 6 - 0\n");

  testhooks::Clear();
  for (int op : {8, 9, 10}) EXPECT_EQ(plain.walkNode(static_cast<eWalkOp>(op), nullptr), &plain);
  EXPECT_TRUE(testhooks::Prints().empty());

  EXPECT_EQ(AssertText([&] { plain.walkNode(static_cast<eWalkOp>(1), nullptr); }),
            "method walkNode not implemented!");
  ASSERT_EQ(testhooks::Prints().size(), 1u);
  EXPECT_EQ(testhooks::Prints()[0], "tInstrVar::walkNode walkOp: 1 - eType: 0\n");
}

TEST_F(NodeDefaultsTest, TranslationsOfAPlainNode) {
  tInstrVar plain;
  tSrcFile target;
  target.expr = "left over";
  EXPECT_TRUE(plain.transCpp(nullptr, target));
  EXPECT_STREQ(target.expr.Str(), "tInstrVar()");
  EXPECT_TRUE(plain.transNorel(nullptr, target));
  tString out;
  EXPECT_TRUE(plain.translate(nullptr, static_cast<eLanguage>(0), nullptr, out));
  EXPECT_STREQ(out.Str(), "");
  EXPECT_EQ(target.Count(), 0);
}

// The node record starts with the header: the type code, and the line only
// when it changed.
TEST_F(NodeDefaultsTest, SaveWritesTheNodeHeaderAndLoadTakesTheLine) {
  tInstrVarStream stream;
  CodedNode a(36, 12), b(36, 12), c(400, 12), d(400, 70000);
  a.save(&stream);
  b.save(&stream);
  c.save(&stream);
  d.save(&stream);
  const std::vector<unsigned char> expected = {0xA4, 0x0C, 0x00,                          // code 36, line 12
                                               0x24,                                      // same line
                                               0x6A, 0x90, 0x01, 0x00, 0x00,              // extended code 400
                                               0xEA, 0x90, 0x01, 0x00, 0x00, 0x70, 0x11}; // line 70000 mod 65536
  ASSERT_EQ(stream.DataLength(), expected.size());
  EXPECT_EQ(std::vector<unsigned char>(stream.Data(), stream.Data() + expected.size()), expected);
  EXPECT_EQ(stream.saveDepth, 0);

  // Read back, every node takes the line of the nearest header before it
  // that carried one (codes whose record is the header alone).
  tInstrVarStream back;
  CodedNode e(0, 12), f(0, 12), g(52, 12), h(52, 70000);
  for (CodedNode* n : {&e, &f, &g, &h}) n->save(&back);
  const std::string bytes(reinterpret_cast<const char*>(back.Data()), back.DataLength());
  back.loadBuff(bytes.data(), static_cast<int>(bytes.size()));
  const int codes[] = {0, 0, 52, 52};
  const int lines[] = {12, 12, 12, 4464};
  for (int i = 0; i < 4; ++i) {
    std::unique_ptr<tInstrVar> node(back.ReadInstrVar());
    EXPECT_EQ(node->eType(), codes[i]);
    EXPECT_EQ(node->line, lines[i]);
  }
  EXPECT_EQ(back.Remaining(), 0u);
}

}  // namespace
