#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "lib_base/dblround.h"
#include "operator_fixtures.h"
#include "stream_fixtures.h"
#include "vm/classinst.h"
#include "vm/nodereader.h"
#include "vm/operators.h"

using namespace opfix;

namespace {

template <class T>
std::unique_ptr<tInstrVar> Bin(tInstrVar* l, tInstrVar* r) {
  return std::unique_ptr<tInstrVar>(new T(0u, l, r));
}

std::unique_ptr<tInstrVar> Make(char op, tInstrVar* l, tInstrVar* r) {
  switch (op) {
    case '+':
      return Bin<tSum>(l, r);
    case '-':
      return Bin<tSub>(l, r);
    case '*':
      return Bin<tMult>(l, r);
    case '/':
      return Bin<tDiv>(l, r);
    case '%':
      return Bin<tMod>(l, r);
    default:
      return Bin<tPow>(l, r);
  }
}

// The tree as a loaded program holds it: written, then read back by an
// application without error handling (so nothing that raises is folded),
// which lives as long as the process because loaded constants share its
// value cache.
std::unique_ptr<tInstrVar> Reloaded(tInstrVar& tree, bool keepAsCompiled = false) {
  static tPublicEnv* loader = new tPublicEnv();
  loader->baseFrame.keepAsCompiled = keepAsCompiled ? 1 : 0;
  return ReadBack(Record(tree), loader);
}

// A right term that counts its runs, to see whether an operator ran it.
class CountingTerm : public tConst {
 public:
  explicit CountingTerm(int& runs_) : runs(runs_) { static_cast<tInstrVar&>(*this) = tString("r"); }
  int eType() override { return 31; }
  int run(tLocalEnv*, tDebugger*) override {
    ++runs;
    return 0;
  }
  int& runs;
};

}  // namespace

// Every operand-type pair of the six arithmetic operators, as built and after
// a save and reload, in both arithmetic modes. Pairs not listed raise the
// operator's mismatch.
TEST_F(OperatorTest, ArithmeticByTypePair) {
  const std::map<std::tuple<char, char, char>, std::string> accepted = {
      {{'+', 'C', 'C'}, "C:ab cd"}, {{'+', 'N', 'N'}, "N:9"},      {{'+', 'D', 'N'}, "D:102"},
      {{'+', 'N', 'D'}, "D:37"},    {{'+', 'D', 'D'}, "D:130"},    {{'-', 'C', 'C'}, "C:abcd "},
      {{'-', 'N', 'N'}, "N:5"},     {{'-', 'D', 'N'}, "D:98"},     {{'-', 'D', 'D'}, "N:70"},
      {{'*', 'N', 'N'}, "N:14"},    {{'/', 'N', 'N'}, "N:3.5"},    {{'%', 'N', 'N'}, "N:1"},
      {{'^', 'N', 'N'}, "N:49"},
  };
  const std::string letters = "CNDULFAJ";
  for (const bool newMode : {true, false}) {
    bNewArithmetic = newMode;
    for (const char op : std::string("+-*/%^")) {
      for (const char l : letters) {
        for (const char r : letters) {
          SCOPED_TRACE(std::string(1, l) + " " + op + " " + r + (newMode ? " new" : " old"));
          std::string want = std::string("E:type mismatch on ") + op + " :33";
          if (auto it = accepted.find({op, l, r}); it != accepted.end()) want = it->second;
          // NIL against anything else is NIL for "-" only.
          if (op == '-' && (l == 'U') != (r == 'U')) want = "U";
          auto tree = Make(op, Operand(l, true), Operand(r, false));
          EXPECT_EQ(Outcome(*tree), want);
          // Decimals, arrays and JSON values are never stored constants.
          if (std::string("FAJ").find_first_of(std::string{l, r}) != std::string::npos) continue;
          auto loaded = Reloaded(*tree);
          EXPECT_EQ(Outcome(*loaded), want) << "reloaded";
        }
      }
    }
  }
  bNewArithmetic = true;
}

// Rounding, zero divisors, powers and the text difference, one case a row.
TEST_F(OperatorTest, ArithmeticValues) {
  struct Case {
    const char* name;
    char op;
    std::function<tInstrVar*()> left, right;
    std::string want;
  };
  const Case cases[] = {
      {"a sum is rounded to 15 digits", '+', [] { return Num(0.1); }, [] { return Num(0.2); }, "N:0.3"},
      {"a product is rounded", '*', [] { return Num(0.1); }, [] { return Num(3); }, "N:0.3"},
      {"a difference is rounded", '-', [] { return Num(0.3); }, [] { return Num(0.1); }, "N:0.2"},
      {"division by zero gives 0", '/', [] { return Num(7); }, [] { return Num(0); }, "N:0"},
      {"modulus by zero raises", '%', [] { return Num(7); }, [] { return Num(0); }, "E:Division By Zero:5"},
      {"a divisor rounding to zero raises", '%', [] { return Num(7); }, [] { return Num(0.0000001); },
       "E:Division By Zero:5"},
      {"a divisor of six decimals divides", '%', [] { return Num(7); }, [] { return Num(0.000001); }, "N:0"},
      {"a negative modulus keeps the left sign", '%', [] { return Num(-7); }, [] { return Num(2); }, "N:-1"},
      {"a power is not rounded", '^', [] { return Num(2); }, [] { return Num(0.5); }, "N:1.4142135623731"},
      {"trailing blanks go to the end", '-', [] { return Text("ab  "); }, [] { return Text("cd"); },
       "C:abcd  "},
      {"blanks only move behind", '-', [] { return Text("  "); }, [] { return Text("x"); }, "C:x  "},
      {"an empty left text", '-', [] { return Text(""); }, [] { return Text("x"); }, "C:x"},
      {"only byte 32 is a blank", '-', [] { return Text("a\t"); }, [] { return Text("b"); }, "C:a\tb"},
      {"a join keeps inner NUL bytes", '+', [] { return Text("a\0b", 3); }, [] { return Text("c"); },
       std::string("C:a\0bc", 6)},
      {"NIL minus NIL raises", '-', [] { return Nil(); }, [] { return Nil(); }, "E:type mismatch on - :33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = Make(c.op, c.left(), c.right());
    const std::string got = Outcome(*tree);
    // %.15g shows the power's digits only to 15 places; its exactness is
    // checked on the value below.
    EXPECT_EQ(got.substr(0, c.want.size()), c.want);
    if (c.op == '^') EXPECT_EQ(tree->get_vekdouble(), std::sqrt(2.0));
  }
}

TEST_F(OperatorTest, DivisionRoundsByMode) {
  auto tree = Bin<tDiv>(Num(2), Num(3));
  tree->run(frame(), nullptr);
  EXPECT_EQ(tree->get_vekdouble(), xbround(2.0 / 3.0));
  bNewArithmetic = false;
  tree->run(frame(), nullptr);
  bNewArithmetic = true;
  EXPECT_EQ(tree->get_vekdouble(), xdblround(2.0 / 3.0, 13));
  EXPECT_NE(xbround(2.0 / 3.0), xdblround(2.0 / 3.0, 13));
}

TEST_F(OperatorTest, PowersOutsideTheRealsAreStoredWithoutError) {
  auto nan = Bin<tPow>(Num(-8), Num(0.5));
  EXPECT_EQ(Outcome(*nan).substr(0, 2), "N:");
  EXPECT_TRUE(std::isnan(nan->get_vekdouble()));
  auto inf = Bin<tPow>(Num(0), Num(-1));
  EXPECT_EQ(Outcome(*inf), "N:inf");
}

// Without error handling the mismatch ends the run; with it, the node takes
// the handler's value and the next successful run replaces it.
TEST_F(OperatorTest, ARefusedPairEndsTheRunOrKeepsTheHandlersValue) {
  auto tree = Bin<tMult>(Text("a"), Num(2));
  app.errorBlock = 0;
  try {
    tree->run(frame(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (tRtException* e) {
    EXPECT_STREQ(e->message.Str(), "type mismatch on * ");
    EXPECT_EQ(e->code, 33);
    delete e;
  }
  app.errorBlock = 1;
  *app.errorValue = tString("recovered");
  tree->run(frame(), nullptr);
  EXPECT_EQ(Describe(*tree), "C:recovered");
  auto sum = Bin<tSum>(Text("x"), Num(1));
  sum->run(frame(), nullptr);
  static_cast<tSum&>(*sum).setTerms(Num(1), Num(2));
  sum->run(frame(), nullptr);
  EXPECT_EQ(Describe(*sum), "N:3");
}

// An object whose class has no operator method: no call, no error, the node
// keeps its last value.
TEST_F(OperatorTest, AnObjectWithoutTheOperatorLeavesTheNodeAlone) {
  tClassInterface intf("PLAIN");
  for (const char op : std::string("+-*/")) {
    SCOPED_TRACE(op);
    auto* left = new tConst();
    left->assignObj(new tClassInstance(&intf, nullptr));
    auto tree = Make(op, left, Text("anything"));
    EXPECT_EQ(Outcome(*tree), "U");
  }
  for (const char op : std::string("%^")) {
    auto* left = new tConst();
    left->assignObj(new tClassInstance(&intf, nullptr));
    auto tree = Make(op, left, Num(1));
    EXPECT_EQ(Outcome(*tree), std::string("E:type mismatch on ") + op + " :33");
  }
}

// .AND. and .OR.: the truth of the left term, the right term's value as it
// is, and whether the right term ran.
TEST_F(OperatorTest, LogicalOperators) {
  struct Case {
    const char* name;
    bool isAnd;
    std::function<tInstrVar*()> left;
    std::string want;
    int rightRuns;
  };
  const Case cases[] = {
      {"NIL .AND. is false", true, Nil, "L:F", 0},
      {"0.5 .AND. is false", true, [] { return Num(0.5); }, "L:F", 0},
      {"2 .AND. gives the right value", true, [] { return Num(2); }, "C:r", 1},
      {"a huge number is true", true, [] { return Num(1e12); }, "C:r", 1},
      {"not a number is true", true, [] { return Num(std::nan("")); }, "C:r", 1},
      {"true .AND.", true, [] { return Logical(true); }, "C:r", 1},
      {"false .AND.", true, [] { return Logical(false); }, "L:F", 0},
      {"a text refuses .AND.", true, [] { return Text("t"); }, "E:type mismatch on .AND. :33", 0},
      {"a date refuses .AND.", true, [] { return Operand('D'); }, "E:type mismatch on .AND. :33", 0},
      {"an array refuses .AND.", true, [] { return Operand('A'); }, "E:type mismatch on .AND. :33", 0},
      {"NIL .OR. gives the right value", false, Nil, "C:r", 1},
      {"-1 .OR. is true", false, [] { return Num(-1); }, "L:T", 0},
      {"0 .OR. gives the right value", false, [] { return Num(0); }, "C:r", 1},
      {"false .OR.", false, [] { return Logical(false); }, "C:r", 1},
      {"true .OR.", false, [] { return Logical(true); }, "L:T", 0},
      {"a text refuses .OR.", false, [] { return Text("t"); }, "E:type mismatch on .OR.:33", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int runs = 0;
    std::unique_ptr<tInstrVar> tree;
    if (c.isAnd) {
      tree = Bin<tAnd>(c.left(), new CountingTerm(runs));
    } else {
      tree = Bin<tOr>(c.left(), new CountingTerm(runs));
    }
    EXPECT_EQ(Outcome(*tree), c.want);
    EXPECT_EQ(runs, c.rightRuns);
  }
  // The right value is not made logical.
  auto numeric = Bin<tAnd>(Logical(true), Num(5));
  EXPECT_EQ(Outcome(*numeric), "N:5");
  EXPECT_EQ(numeric->eType(), 20);
  EXPECT_EQ(Bin<tOr>(Nil(), Nil())->eType(), 21);
}

TEST_F(OperatorTest, SubstringTest) {
  struct Case {
    std::function<tInstrVar*()> left, right;
    std::string want;
    bool stored = true;  // the stream keeps texts up to a NUL byte
  };
  const Case cases[] = {
      {[] { return Text(""); }, [] { return Text(""); }, "L:F"},
      {[] { return Text(""); }, [] { return Text("abc"); }, "L:F"},
      {[] { return Text("abc"); }, [] { return Text(""); }, "L:F"},
      {[] { return Text("abc"); }, [] { return Text("ab"); }, "L:F"},
      {[] { return Text("bc"); }, [] { return Text("abc"); }, "L:T"},
      {[] { return Text("abc"); }, [] { return Text("abc"); }, "L:T"},
      {[] { return Text("a"); }, [] { return Text("ABC"); }, "L:F"},
      {[] { return Text("\0b", 2); }, [] { return Text("a\0b", 3); }, "L:T", false},
      {[] { return Text("\0c", 2); }, [] { return Text("a\0b", 3); }, "L:F", false},
      {[] { return Num(1); }, [] { return Text("1"); }, "E:type mismatch on $ :33"},
      {[] { return Text("1"); }, Nil, "E:type mismatch on $ :33"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    auto tree = Bin<tInStr>(c.left(), c.right());
    EXPECT_EQ(Outcome(*tree), c.want);
    if (c.stored) EXPECT_EQ(Outcome(*Reloaded(*tree)), c.want) << "reloaded";
  }
}
