// Control flow printed back as Norel source and as C++.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/throw.h"

namespace {

tInstrVar* Num(unsigned line, const char* text) { return new tConst(line, eConstNumber, text); }

tAssign* Set(unsigned line, const char* target, const char* value) {
  auto* node = new tAssign(Num(line, target));
  node->line = static_cast<int>(line);
  node->hasValue = 1;
  node->value = Num(line, value);
  return node;
}

tStatList* List(unsigned line, std::initializer_list<tInstrVar*> nodes) {
  auto* list = new tStatList(line);
  for (tInstrVar* node : nodes) list->Add(node);
  return list;
}

// The printed lines joined by "/".
std::string Joined(tSrcFile& out) {
  std::string joined;
  for (const char c : std::string(out.sprintf().Str())) joined += c == '\n' ? '/' : c;
  return joined;
}

std::string Norel(tInstrVar& node, tLocalEnv* frame = nullptr) {
  tSrcFile out;
  EXPECT_TRUE(node.transNorel(frame, out));
  return Joined(out);
}

std::string Cpp(tInstrVar& node, bool expected = true) {
  tSrcFile out;
  EXPECT_EQ(node.transCpp(nullptr, out), expected);
  return Joined(out) + "|" + out.expr.Str();
}

TEST(PrintersTest, OneLineIfAndItsBlockForm) {
  tIfStmt oneLine(1u);
  oneLine.condition = Num(1, "1");
  oneLine.thenPart = Set(1, "2", "3");
  EXPECT_EQ(Norel(oneLine), "if (1) ; 2 := 3; endif/");
  tIfStmt block(1u);
  block.condition = Num(1, "1");
  block.thenPart = Set(2, "2", "3");
  block.elsePart = Set(4, "4", "5");
  EXPECT_EQ(Norel(block), "if 1/    2 := 3/else /    4 := 5/endif/");
  // An ELSE part that is NIL prints no else.
  tIfStmt nilElse(1u);
  nilElse.condition = Num(1, "1");
  nilElse.thenPart = Set(2, "2", "3");
  nilElse.elsePart = new tNil();
  nilElse.elsePart->line = 3;
  EXPECT_EQ(Norel(nilElse), "if 1/    2 := 3/endif/");
}

// FOR 9 := 1 TO 3 on line 1 with the body 8 := 2 on the given line.
std::unique_ptr<tForStmt> ForOnLineOne(unsigned bodyLine) {
  auto loop = std::make_unique<tForStmt>(1u);
  loop->init = Set(1, "9", "1");
  loop->limit = Num(1, "3");
  loop->step = Num(1, "1");
  loop->body = List(bodyLine, {Set(bodyLine, "8", "2")});
  return loop;
}

TEST(PrintersTest, ForWithItsBodyOnItsLine) {
  EXPECT_EQ(Norel(*ForOnLineOne(1)), "for 9 := 1 to (3) step 1; 8 := 2; next/");
  // A body on lines of its own closes with next on a line after it.
  EXPECT_EQ(Norel(*ForOnLineOne(2)), "for 9 := 1 to (3) step 1/    8 := 2/next/");
}

TEST(PrintersTest, DoCaseOnlyOnce) {
  auto* second = new tCaseStmt(3u);
  second->condition = Num(3, "2");
  second->thenPart = Set(4, "5", "6");
  second->elsePart = Set(6, "7", "8");
  tCaseStmt first(1u);
  first.condition = Num(1, "1");
  first.thenPart = Set(2, "3", "4");
  first.elsePart = second;
  EXPECT_EQ(Norel(first), "do case ; case 1/3 := 4/case 2/5 := 6/otherwise/7 := 8/endcase/");
}

TEST(PrintersTest, JumpsAndSequences) {
  tReturn bare(1u);
  EXPECT_EQ(Norel(bare), "return /");
  tBreak broken(1u);
  broken.value = Num(1, "5");
  EXPECT_EQ(Norel(broken), "break ( 5) /");
  tExit leave(1u);
  EXPECT_EQ(Norel(leave), "exit /");
  tBeginSequence sequence(1u);
  sequence.Add(Set(2, "1", "2"));
  sequence.recover = new tRecover(3u);
  sequence.recover->varName = "E";
  sequence.recover->statements = List(4, {Set(4, "3", "4")});
  EXPECT_EQ(Norel(sequence), "begin sequence/    1 := 2/    recover using E//    3 := 4; end sequence/");
}

TEST(PrintersTest, AssignmentsAndTheirFailures) {
  tAssignSum sum(Num(1, "1"));
  sum.line = 1;
  sum.hasValue = 1;
  sum.value = Num(1, "2");
  EXPECT_EQ(Norel(sum), "1 += 2/");
  tAssignSub broken(Num(1, "1"));
  broken.line = 1;
  tSrcFile out;
  EXPECT_FALSE(broken.transNorel(nullptr, out));
  EXPECT_EQ(Joined(out), "#error Failed on tAssignSub::transNorel./");
}

TEST(PrintersTest, CppForms) {
  tReturn bare(1u);
  EXPECT_EQ(Cpp(bare), "return tInstrVar();/|");
  tExit leave(1u);
  EXPECT_EQ(Cpp(leave), "break ;/|");
  tLoop again(1u);
  EXPECT_EQ(Cpp(again), "continue ;/|");
  tBreak broken(1u);
  broken.value = Num(1, "5");
  EXPECT_EQ(Cpp(broken), "throw tBreak(5);/|");
  tAssign set(Num(1, "1"));
  set.hasValue = 1;
  set.value = Num(1, "2");
  EXPECT_EQ(Cpp(set), "__rpnCalc.Enter(1);/__rpnCalc.Enter(2);/__rpnCalc.Asn();/|__rpnCalc.Use()");
  tIIfStmt choice(1u);
  choice.condition = Num(1, "1");
  choice.thenPart = Num(1, "2");
  choice.elsePart = Num(1, "3");
  EXPECT_EQ(Cpp(choice),
            "if( (vekboolean)1 )/{/    __rpnCalc.Enter(2);/}/else /{/    __rpnCalc.Enter(3);/}/|__rpnCalc.Use()");
  tLabelNorelStmt label(1u);
  EXPECT_EQ(Cpp(label), "|tInstrVar()");
}

TEST(PrintersTest, TranslationsOfConditionals) {
  tIIfStmt choice(1u);
  choice.condition = Num(1, "1");
  choice.thenPart = Num(1, "2");
  choice.elsePart = Num(1, "3");
  for (int target : {3, 7, 11, 12, 4}) {
    tString out;
    EXPECT_EQ(choice.translate(nullptr, static_cast<eLanguage>(target), "", out), target == 4) << target;
    EXPECT_STREQ(out.Str(), "#NOT_SUPPORTED#") << target;
  }
  tIfStmt branch(1u);
  tString out;
  EXPECT_FALSE(branch.translate(nullptr, static_cast<eLanguage>(1), "", out));
  EXPECT_STREQ(out.Str(), "");
}

// A part whose translation writes a fixed text and answers a fixed result.
class Translated : public tInstrVar {
 public:
  Translated(const char* text_, bool ok_) : text(text_), ok(ok_) {}
  bool translate(tLocalEnv*, eLanguage, const char*, tString& out) override {
    out += text;
    return ok;
  }
  const char* text;
  bool ok;
};

TEST(PrintersTest, IIfTranslatesTheBranchItsConditionChooses) {
  // Other targets run the condition and translate one branch; the text goes
  // out only when that branch translated.
  const struct {
    bool holds;
    bool thenOk, elseOk;
    const char* elseText;
    bool result;
    const char* out;
  } cases[] = {
      {true, true, true, "else", true, ">then"},
      {false, true, true, "else", true, ">else"},
      {false, true, true, "", true, ">"},
      {true, false, true, "else", false, ">"},
      {false, true, false, "else", false, ">"},
  };
  for (const auto& c : cases) {
    tIIfStmt choice(1u);
    auto* condition = new tInstrVar();
    *condition = static_cast<unsigned char>(c.holds ? 1 : 0);
    choice.condition = condition;
    choice.thenPart = new Translated("then", c.thenOk);
    choice.elsePart = new Translated(c.elseText, c.elseOk);
    tString out(">");
    EXPECT_EQ(choice.translate(nullptr, static_cast<eLanguage>(1), "", out), c.result) << c.holds << c.thenOk;
    EXPECT_STREQ(out.Str(), c.out) << c.holds << c.thenOk;
  }
}

}  // namespace
