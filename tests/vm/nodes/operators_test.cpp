#include <gtest/gtest.h>
#include "error_answer.h"
#include "lib_base/quitexception.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>

#include "lib_base/dblround.h"
#include "lib_base/vekmem.h"
#include "builtin_fixtures.h"
#include "operator_fixtures.h"
#include "stream_fixtures.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/nodereader.h"
#include "vm/nodes/operators.h"
#include "tests/vm/replay_recording.h"
#include "vm/nodes/vars.h"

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
tPublicEnv& Loader() {
  static tPublicEnv* loader = new tPublicEnv();
  return *loader;
}

std::unique_ptr<tInstrVar> Reloaded(tInstrVar& tree, bool keepAsCompiled = false) {
  Loader().baseFrame.keepAsCompiled = keepAsCompiled ? 1 : 0;
  return ReadBack(Record(tree), &Loader());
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
    if (c.op == '^') {
      EXPECT_EQ(tree->get_vekdouble(), std::sqrt(2.0));
    }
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
  StopAnsweringErrors(app);
  try {
    tree->run(frame(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (tQuitException* e) {
    EXPECT_STREQ(app.lastError.description.Str(), "type mismatch on * ");
    EXPECT_EQ(app.lastError.genCode, 33);
    delete e;
    app.quitting = 0;
  }
  AnswerErrors(app);
  app.ResultValue() = tString("recovered");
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

namespace {
// An operator method of a hand-built class: records its argument and answers
// as the test asks (an object, NIL, a number, or a raised error).
class OperatorMethod : public tFunction {
 public:
  OperatorMethod(const char* name_, tClassInterface* intf_) : fname(name_), intf(intf_) {}
  const char* name() override { return fname; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    seen = args && args->Count() == 1 ? Describe(*(*args)[0]) : "no argument";
    switch (answer) {
      case 'O':
        result->assignObj(new tClassInstance(intf, app));
        break;
      case 'N':
        *result = 5.0;
        break;
      case 'E':
        RaiseRunError(frame, "method failed");
        break;
      default:
        result->setNil();
        break;
    }
  }
  const char* fname;
  tClassInterface* intf;
  static inline char answer = 'O';
  static inline std::string seen;
};
}  // namespace

// The object operators call the method found in any letter case with the
// right term as the one argument; an object result is kept as a reference
// and anything else as an empty one; both terms stay the operator's, also
// when the method raises.
TEST_F(OperatorTest, ObjectOperatorsCallTheirMethod) {
  tClassInterface intf("VECTOR");
  for (const char* name : {"operatoradd", "OPERATORSUB", "OperatorMult", "operatorDIV"})
    intf.AddMethod(new OperatorMethod(name, &intf));
  const struct {
    char op;
    char answer;
    const char* result;
  } cases[] = {
      {'+', 'O', "O"}, {'-', 'O', "O"}, {'*', 'O', "O"}, {'/', 'O', "O"},
      {'+', 'U', "U"}, {'*', 'N', "U"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.op) + c.answer);
    OperatorMethod::answer = c.answer;
    OperatorMethod::seen.clear();
    auto* left = new tConst();
    left->assignObj(new tClassInstance(&intf, nullptr));
    tInstrVar* right = Text("x");
    auto tree = Make(c.op, left, right);
    EXPECT_EQ(Outcome(*tree), c.result);
    EXPECT_EQ(OperatorMethod::seen, "C:x");
    auto& sum = static_cast<tSum&>(*tree);
    EXPECT_EQ(sum.left, left);
    EXPECT_EQ(sum.right, right);
  }
  // A raising method: the error leaves the run, the terms stay in place.
  StopAnsweringErrors(app);
  OperatorMethod::answer = 'E';
  auto* left = new tConst();
  left->assignObj(new tClassInstance(&intf, nullptr));
  tInstrVar* right = Num(2);
  auto tree = Make('+', left, right);
  const RaisedError raised = CatchRunError(frame(), [&] { tree->run(frame(), nullptr); });
  EXPECT_EQ(raised.message, "method failed");
  EXPECT_EQ(static_cast<tSum&>(*tree).left, left);
  EXPECT_EQ(static_cast<tSum&>(*tree).right, right);
  // An empty object reference on the left has no class: no call.
  OperatorMethod::seen.clear();
  auto* empty = new tConst();
  empty->ValueType('O');
  auto none = Make('+', empty, Num(1));
  tree.reset();
  none->run(frame(), nullptr);
  EXPECT_EQ(OperatorMethod::seen, "");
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
    if (c.stored) {
      EXPECT_EQ(Outcome(*Reloaded(*tree)), c.want) << "reloaded";
    }
  }
}

// ---- Typed forms ------------------------------------------------------------------------

namespace {

template <class T>
std::unique_ptr<tInstrVar> Typed(tInstrVar* l, tInstrVar* r) {
  auto* node = new T();
  node->left = l;
  node->right = r;
  return std::unique_ptr<tInstrVar>(node);
}

}  // namespace

// Each typed class runs its one pair without the general dispatch; where it
// differs from the general operator is the point of the row.
TEST_F(OperatorTest, TypedForms) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<tInstrVar>()> build;
    std::string want;
  };
  const Case cases[] = {
      {"numeric sum rounds", [] { return Typed<tSumNumeric>(Num(0.1), Num(0.2)); }, "N:0.3"},
      {"double sum does not", [] { return Typed<tSumDouble>(Num(0.1), Num(0.2)); }, "N:0.300000000000000"},
      {"double division by zero", [] { return Typed<tDivDouble>(Num(1), Num(0)); }, "N:inf"},
      {"double product", [] { return Typed<tMultDouble>(Num(0.1), Num(3)); }, "N:0.300000000000000"},
      {"double difference", [] { return Typed<tSubDouble>(Num(0.3), Num(0.1)); }, "N:0.2"},
      {"text sum", [] { return Typed<tSumChar>(Text("ab"), Text("cd")); }, "C:abcd"},
      {"NIL plus a text", [] { return Typed<tSumChar>(Nil(), Text("cd")); }, "C:cd"},
      {"a text plus NIL", [] { return Typed<tSumChar>(Text("ab"), Nil()); }, "C:ab"},
      {"NIL plus NIL", [] { return Typed<tSumChar>(Nil(), Nil()); }, "C:"},
      {"date plus days", [] { return Typed<tSumDate>(Operand('D'), Num(30)); }, "D:130"},
      {"days plus date", [] { return Typed<tSumDate>(Num(30), Operand('D')); }, "D:130"},
      {"dates summed", [] { return Typed<tSumDate>(Operand('D'), Operand('D', false)); }, "D:130"},
      {"numbers through the date sum", [] { return Typed<tSumDate>(Num(0.1), Num(0.2)); }, "N:0.3"},
      {"a date plus a text", [] { return Typed<tSumDate>(Operand('D'), Text("5")); }, "E:type mismatch on + :33"},
      {"a text plus a date", [] { return Typed<tSumDate>(Text("5"), Operand('D')); }, "E:type mismatch on + :33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = c.build();
    std::string got = Outcome(*tree);
    // The unrounded double shows its binary error beyond 15 digits.
    if (c.want == "N:0.300000000000000") {
      EXPECT_NE(tree->get_vekdouble(), 0.3);
      EXPECT_EQ(tree->get_vekdouble(), std::string(c.name) == "double sum does not" ? 0.1 + 0.2 : 0.1 * 3);
    } else if (c.name == std::string("double difference")) {
      EXPECT_EQ(tree->get_vekdouble(), 0.3 - 0.1);
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

// Each typed code loads as its class; written again, the numeric sum becomes
// a plain sum and the others keep their codes.
TEST_F(OperatorTest, TypedCodesLoadAndSave) {
  struct Case {
    int code;
    std::function<std::unique_ptr<tInstrVar>()> build;
    int written;
  };
  const Case cases[] = {
      {118, [] { return Typed<tSumChar>(Nil(), Nil()); }, 118},
      {119, [] { return Typed<tSumDate>(Nil(), Nil()); }, 119},
      {120, [] { return Typed<tSumNumeric>(Nil(), Nil()); }, 16},
      {4004, [] { return Typed<tSumDouble>(Nil(), Nil()); }, 4004},
      {4006, [] { return Typed<tMultDouble>(Nil(), Nil()); }, 4006},
      {4007, [] { return Typed<tDivDouble>(Nil(), Nil()); }, 4007},
      {4008, [] { return Typed<tSubDouble>(Nil(), Nil()); }, 4008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A general sum given the typed code is what the compiler writes.
    auto compiled = Make(c.code == 4006 ? '*' : c.code == 4007 ? '/' : c.code == 4008 ? '-' : '+', Nil(), Nil());
    static_cast<tSum&>(*compiled).typeCode = c.code;
    auto loaded = Reloaded(*compiled, true);
    const tInstrVar& node = *loaded;
    const auto expected = c.build();
    EXPECT_EQ(typeid(node), typeid(*expected));
    EXPECT_EQ(Reloaded(*loaded, true)->eType(), c.written);
  }
}

// A sum with an integer left operand has no typed class to load as: it is
// written as a plain sum and runs as one.
TEST_F(OperatorTest, AnIntegerSumIsWrittenAsAPlainSum) {
  auto sum = Bin<tSum>(Num(1), Num(2));
  EXPECT_TRUE(static_cast<tSum&>(*sum).setDatatype('I', 'I'));
  EXPECT_EQ(static_cast<tSum&>(*sum).typeCode, 4005);
  EXPECT_EQ(sum->eType(), 16);
  auto loaded = Reloaded(*sum, true);
  EXPECT_EQ(typeid(*loaded), typeid(tSum));
  EXPECT_EQ(Outcome(*loaded), "N:3");
}

// The static retyping: whether the pair is accepted and the code recorded.
TEST_F(OperatorTest, StaticRetyping) {
  struct Case {
    char op, l, r;
    bool accepted;
    int code;
  };
  const Case cases[] = {
      {'+', 'U', 'D', true, 16},  {'+', 'N', 'U', true, 16},  {'+', 'D', 'N', true, 119}, {'+', 'N', 'D', true, 119},
      {'+', 'E', 'N', true, 4004}, {'+', 'N', 'E', true, 4004}, {'+', 'D', 'E', true, 119}, {'+', 'N', 'C', true, 120},
      {'+', 'I', 'N', true, 4005}, {'+', 'C', 'C', true, 118}, {'+', 'L', 'L', false, 16}, {'+', 'F', 'F', false, 16},
      {'-', 'U', 'C', true, 17},  {'-', 'E', 'E', true, 4008}, {'-', 'E', 'N', false, 17}, {'-', 'D', 'N', true, 17},
      {'-', 'N', 'D', true, 17},  {'-', 'C', 'C', true, 17},  {'-', 'C', 'N', false, 17}, {'*', 'E', 'E', true, 4006},
      {'*', 'N', 'N', true, 18},  {'*', 'N', 'C', false, 18}, {'*', 'U', 'C', true, 18},  {'*', 'D', 'N', false, 18},
      {'/', 'E', 'E', true, 4007}, {'/', 'N', 'N', true, 19},  {'/', 'C', 'N', false, 19}, {'/', 'N', 'U', true, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((std::string{c.l, c.op, c.r}));
    auto node = Make(c.op, Nil(), Nil());
    auto& sum = static_cast<tSum&>(*node);
    EXPECT_EQ(sum.setDatatype(c.l, c.r), c.accepted);
    EXPECT_EQ(sum.typeCode, c.code);
  }
}

// ---- Comparisons ------------------------------------------------------------------------

namespace {

constexpr const char* kOps[] = {"=", "==", "<", "<=", ">", ">=", "!="};

std::unique_ptr<tInstrVar> Cmp(int kind, tInstrVar* l, tInstrVar* r) {
  auto* c = new tCompare(0u, static_cast<char>(kind));
  c->left = l;
  c->right = r;
  return std::unique_ptr<tInstrVar>(c);
}

}  // namespace

// With NIL on a side the values are not compared; every operator has its row.
TEST_F(OperatorTest, ComparisonsWithNil) {
  // Columns: NIL and NIL, NIL and 5, 5 and NIL.
  const char* table[7] = {"TFF", "TFF", "FTT", "TFF", "TFT", "TFF", "FTT"};
  for (int kind = 0; kind < 7; ++kind) {
    for (int column = 0; column < 3; ++column) {
      SCOPED_TRACE(std::string(kOps[kind]) + " column " + std::to_string(column));
      auto tree = Cmp(kind, column == 2 ? Num(5) : Nil(), column == 1 ? Num(5) : Nil());
      const std::string want = std::string("L:") + table[kind][column];
      EXPECT_EQ(Outcome(*tree), want);
      // Kept as compiled the general class answers the same.
      EXPECT_EQ(Outcome(*Reloaded(*tree, true)), want) << "reloaded";
    }
  }
}

TEST_F(OperatorTest, ComparisonValues) {
  struct Case {
    const char* name;
    int kind;
    std::function<tInstrVar*()> left, right;
    bool exact, cursorMode;
    std::string want;
  };
  const Case cases[] = {
      {"inside the tolerance", 0, [] { return Num(1); }, [] { return Num(1.00000001); }, false, false, "L:T"},
      {"outside the tolerance", 0, [] { return Num(1); }, [] { return Num(1.0000001); }, false, false, "L:F"},
      {"less", 2, [] { return Num(1); }, [] { return Num(2); }, false, false, "L:T"},
      {"not greater or equal", 5, [] { return Num(1); }, [] { return Num(2); }, false, false, "L:F"},
      {"a prefix is soft-equal", 0, [] { return Text("ABCD"); }, [] { return Text("AB"); }, false, false, "L:T"},
      {"but not the other way", 0, [] { return Text("AB"); }, [] { return Text("ABCD"); }, false, false, "L:F"},
      {"== is never soft", 1, [] { return Text("ABCD"); }, [] { return Text("AB"); }, false, false, "L:F"},
      {"SET EXACT on", 0, [] { return Text("ABCD"); }, [] { return Text("AB"); }, true, false, "L:F"},
      {"an empty right text", 0, [] { return Text("A"); }, [] { return Text(""); }, false, false, "L:F"},
      {"two empty texts", 0, [] { return Text(""); }, [] { return Text(""); }, false, false, "L:T"},
      {"trailing blanks count", 1, [] { return Text("A "); }, [] { return Text("A"); }, false, false, "L:F"},
      {"case counts", 0, [] { return Text("abc"); }, [] { return Text("ABC"); }, false, false, "L:F"},
      {"CURSORMODE ignores case", 0, [] { return Text("abc"); }, [] { return Text("ABC"); }, false, true, "L:T"},
      {"CURSORMODE ignores case exactly", 1, [] { return Text("abc"); }, [] { return Text("ABC"); }, false, true,
       "L:T"},
      {"dates", 4, [] { return Operand('D'); }, [] { return Operand('D', false); }, false, false, "L:T"},
      {"logicals", 2, [] { return Logical(false); }, [] { return Logical(true); }, false, false, "L:T"},
      {"a number and a text", 0, [] { return Num(1); }, [] { return Text("1"); }, false, false,
       "E:type mismatch on compare :33"},
      {"a date and a number", 6, [] { return Operand('D'); }, [] { return Num(1); }, false, false,
       "E:type mismatch on compare :33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Constant comparisons fold at load under the loading application's
    // settings.
    for (tPublicEnv* env : {&app, &Loader()}) {
      env->setGlobalExact(c.exact ? 1 : 0);
      env->cursorMode = c.cursorMode ? 1 : 0;
    }
    auto tree = Cmp(c.kind, c.left(), c.right());
    EXPECT_EQ(Outcome(*tree), c.want);
    // Loaded, a constant right side makes a specialised class; the answers
    // are the same off the NIL rows.
    EXPECT_EQ(Outcome(*Reloaded(*tree, false)), c.want) << "reloaded";
    EXPECT_EQ(Outcome(*Reloaded(*tree, true)), c.want) << "kept as compiled";
  }
  for (tPublicEnv* env : {&app, &Loader()}) {
    env->setGlobalExact(0);
    env->cursorMode = 0;
  }
}

// An object on the left is compared with anything; without an
// OperatorCompare method, by identity.
TEST_F(OperatorTest, AnObjectComparesWithAnyType) {
  tClassInterface intf("PLAIN");
  auto* left = new tConst();
  left->assignObj(new tClassInstance(&intf, nullptr));
  auto tree = Cmp(6, left, Num(1));
  EXPECT_EQ(Outcome(*tree), "L:T");
}

// The specialised classes a loaded program gets keep their own NIL rules and
// are written back as the general comparison.
// Operands that the reader does not fold (typed nodes never are), so that
// the comparison over them is loaded as a comparison.
tInstrVar* NumExpr(double x) { return Typed<tSumDouble>(Num(x), Num(0)).release(); }
tInstrVar* TextExpr(const char* text) { return Typed<tSumChar>(Text(text), Nil()).release(); }
tInstrVar* NilNode() { return new tNil(); }
tInstrVar* NilExpr() { return new tSub(0u, Nil(), NumExpr(1)); }

TEST_F(OperatorTest, SpecialisedComparisons) {
  struct Case {
    const char* name;
    int kind;
    std::function<tInstrVar*()> left, right;
    int loadedCode;
    std::string loaded, compiled;
  };
  const Case cases[] = {
      {"NIL < a number constant", 2, NilExpr, [] { return Num(5); }, 4003, "L:F", "L:T"},
      {"NIL != a number constant", 6, NilExpr, [] { return Num(5); }, 4003, "L:T", "L:T"},
      {"a number constant", 3, [] { return NumExpr(5); }, [] { return Num(5); }, 4003, "L:T", "L:T"},
      {"a text against a number constant", 0, [] { return TextExpr("5"); }, [] { return Num(5); }, 4003,
       "E:type mismatch on compare :33", "E:type mismatch on compare :33"},
      {"NIL < a text constant", 2, NilExpr, [] { return Text("a"); }, 4002, "E:type mismatch on compare :33", "L:T"},
      {"NIL = a text constant", 0, NilExpr, [] { return Text("a"); }, 4002, "L:F", "L:F"},
      {"NIL != a text constant", 6, NilExpr, [] { return Text("a"); }, 4002, "L:T", "L:T"},
      {"a number against a text constant", 0, [] { return NumExpr(1); }, [] { return Text("a"); }, 4002,
       "E:type mismatch on compare :33", "E:type mismatch on compare :33"},
      {"= NIL", 0, [] { return NumExpr(1); }, NilNode, 4000, "L:F", "L:F"},
      {"== NIL", 1, NilExpr, NilNode, 4000, "L:T", "L:T"},
      {"!= NIL", 6, [] { return NumExpr(1); }, NilNode, 4001, "L:T", "L:T"},
      {"< NIL stays general", 2, [] { return NumExpr(1); }, NilNode, 34, "L:T", "L:T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = Cmp(c.kind, c.left(), c.right());
    EXPECT_EQ(Outcome(*tree), c.compiled);
    auto kept = Reloaded(*tree, true);
    EXPECT_EQ(kept->eType(), 34);
    EXPECT_EQ(Outcome(*kept), c.compiled) << "kept as compiled";
    auto loaded = Reloaded(*tree);
    ASSERT_EQ(loaded->eType(), c.loadedCode);
    EXPECT_EQ(Outcome(*loaded), c.loaded) << "loaded";
    // Written again, the node is a comparison with its operator byte.
    const Bytes again = Record(*loaded);
    EXPECT_EQ(again, Record(*tree));
  }
}

// ---- Unary operators, increments and shifts ---------------------------------------------

TEST_F(OperatorTest, UnaryOperators) {
  struct Case {
    char op;
    std::function<tInstrVar*()> operand;
    std::string want;
  };
  const Case cases[] = {
      {0, [] { return Text("ab"); }, "C:ab"},
      {0, [] { return Num(-3); }, "N:-3"},
      {0, Nil, "E:type mismatch on unary + :33"},
      {0, [] { return Logical(true); }, "E:type mismatch on unary + :33"},
      {1, [] { return Num(3); }, "N:-3"},
      {1, [] { return Text("ab"); }, "E:type mismatch on unary - :33"},
      {1, [] { return Operand('D'); }, "E:type mismatch on unary - :33"},
      {2, Nil, "L:T"},
      {2, [] { return Num(0); }, "L:T"},
      {2, [] { return Num(0.5); }, "L:F"},
      {2, [] { return Logical(true); }, "L:F"},
      {2, [] { return Logical(false); }, "L:T"},
      {2, [] { return Text("x"); }, "E:type mismatch on .NOT. :33"},
      {2, [] { return Operand('A'); }, "E:type mismatch on .NOT. :33"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    tUnary node(0u, c.op);
    node.operand = c.operand();
    const bool storable = node.operand->Type() != 'A';
    EXPECT_EQ(Outcome(node), c.want);
    if (storable) {
      EXPECT_EQ(Outcome(*Reloaded(node)), c.want) << "reloaded";
    }
  }
}

TEST_F(OperatorTest, UnaryOnDecimals) {
  for (const char op : {0, 1}) {
    tUnary node(0u, op);
    node.operand = Operand('F');
    EXPECT_EQ(Outcome(node), "F");
    EXPECT_EQ(node.get_vekdouble(), op == 0 ? 1.5 : -1.5);
    // The operand keeps its own value.
    EXPECT_EQ(node.operand->get_vekdouble(), 1.5);
  }
}

TEST_F(OperatorTest, IncrementsAndDecrements) {
  struct Case {
    const char* name;
    bool decrement;
    char position;  // 0 prefix, 1 postfix
    std::function<tInstrVar*()> operand;
    std::string result, after;
  };
  const Case cases[] = {
      {"postfix ++", false, 1, [] { return Num(5); }, "N:5", "N:6"},
      {"prefix ++", false, 0, [] { return Num(5); }, "N:6", "N:6"},
      {"postfix --", true, 1, [] { return Num(5); }, "N:5", "N:4"},
      {"prefix -- of a date", true, 0, [] { return Operand('D'); }, "D:99", "D:99"},
      {"postfix ++ of a date", false, 1, [] { return Operand('D'); }, "D:100", "D:101"},
      {"++ of a text changes nothing", false, 0, [] { return Text("ab"); }, "C:ab", "C:ab"},
      {"-- of NIL changes nothing", true, 1, Nil, "U", "U"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<tIncr> node(c.decrement ? new tDecr() : new tIncr());
    node->position = c.position;
    node->operand = c.operand();
    EXPECT_EQ(Outcome(*node), c.result);
    EXPECT_EQ(Describe(*node->operand), c.after);
    EXPECT_EQ(node->eType(), c.decrement ? 45 : 44);
  }
}

TEST_F(OperatorTest, Shifts) {
  struct Case {
    bool left;
    std::function<tInstrVar*()> value, count;
    std::string want;
  };
  const Case cases[] = {
      {true, [] { return Num(1); }, [] { return Num(31); }, "N:-2147483648"},
      {true, [] { return Num(1); }, [] { return Num(33); }, "N:2"},
      {true, [] { return Num(3); }, [] { return Num(-1); }, "N:-2147483648"},
      {false, [] { return Num(-8); }, [] { return Num(1); }, "N:-4"},
      {false, [] { return Num(5.9); }, [] { return Num(1); }, "N:2"},
      {false, [] { return Num(-5.9); }, [] { return Num(0); }, "N:-5"},
      {true, [] { return Num(1); }, Nil, "E:type mismatch on << :33"},
      {false, [] { return Text("8"); }, [] { return Num(1); }, "E:type mismatch on >> :33"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    std::unique_ptr<tInstrVar> node;
    if (c.left) {
      node = Bin<tLeftShift>(c.value(), c.count());
    } else {
      node = Bin<tRightShift>(c.value(), c.count());
    }
    EXPECT_EQ(Outcome(*node), c.want);
  }
  // Out of the 32-bit range and not a number do not reach undefined
  // conversions.
  EXPECT_EQ(Outcome(*Bin<tRightShift>(Num(1e300), Num(std::nan("")))), "N:-2147483648");
}

// ---- Allocation ----------------------------------------------------------------------------

// Results live in the nodes: running again a numeric expression, a
// comparison or a text join that fits the node's buffer allocates nothing.
TEST_F(OperatorTest, RerunningAllocatesNothing) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<tInstrVar>()> build;
  };
  const Case cases[] = {
      {"arithmetic", [] { return Bin<tDiv>(Bin<tMult>(Num(3), Num(4)).release(), Bin<tSub>(Num(9), Num(2)).release()); }},
      {"a comparison", [] { return Cmp(3, Num(1), Num(2)); }},
      {"a text comparison", [] { return Cmp(0, Text("abc"), Text("ab")); }},
      {"a text join", [] { return Bin<tSum>(Text("abc"), Text("def")); }},
      {"a typed text join", [] { return Typed<tSumChar>(Text("abc"), Text("def")); }},
      {"logical operators", [] { return Bin<tAnd>(Num(1), Bin<tOr>(Logical(false), Logical(true)).release()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = c.build();
    tree->run(frame(), nullptr);
    const unsigned long before = vekAllocCount();
    for (int i = 0; i < 3; ++i) tree->run(frame(), nullptr);
    EXPECT_EQ(vekAllocCount(), before);
  }
  // A longer join grows the buffer once, then fits again.
  auto join = Bin<tSum>(Text("a"), Text("b"));
  join->run(frame(), nullptr);
  static_cast<tSum&>(*join).setTerms(Text("a much longer text"), Text(" than before"));
  join->run(frame(), nullptr);
  const unsigned long before = vekAllocCount();
  join->run(frame(), nullptr);
  EXPECT_EQ(vekAllocCount(), before);
  EXPECT_EQ(Describe(*join), "C:a much longer text than before");
}

// ---- Execution replay --------------------------------------------------------------------------

namespace {
// A variable as the replay sees it: a named variable node holding a value.
class NamedTerm : public tCreateVarAbs {
 public:
  NamedTerm(const char* name_, tInstrVar* value) : name(name_) { assign(*value); delete value; }
  int run(tLocalEnv*, tDebugger*) override { return 0; }
  tString vName(tLocalEnv*) override { return tString(name); }
  const char* name;
};
}  // namespace

// "*", "/", "%" and "<<" write their left term when it is a variable, also
// after a refused pair; the increments write their operand; the others and
// constant terms write nothing.
TEST_F(OperatorTest, ReplayLinesOfTheLeftTerm) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<tInstrVar>()> build;
    const char* lines;
  };
  auto incr = [](tIncr* node, tInstrVar* operand) {
    node->operand = operand;
    return std::unique_ptr<tInstrVar>(node);
  };
  ReplayRecording recording(app);
  const Case cases[] = {
      {"*", [] { return Bin<tMult>(new NamedTerm("N", Num(3)), Num(2)); }, "<V>N (N) (0) = 3\r\n"},
      {"/", [] { return Bin<tDiv>(new NamedTerm("N", Num(3)), Num(0)); }, "<V>N (N) (0) = 3\r\n"},
      {"%", [] { return Bin<tMod>(new NamedTerm("N", Num(3)), Num(2)); }, "<V>N (N) (0) = 3\r\n"},
      {"% by zero", [] { return Bin<tMod>(new NamedTerm("N", Num(3)), Num(0)); }, "<V>N (N) (0) = 3\r\n"},
      {"* refused", [] { return Bin<tMult>(new NamedTerm("S", Text("x")), Num(2)); }, "<V>S (C) (0) = \"x\"\r\n"},
      {"<<", [] { return Bin<tLeftShift>(new NamedTerm("N", Num(1)), Num(2)); }, "<V>N (N) (0) = 1\r\n"},
      {"++", [&] { return incr(new tIncr(), new NamedTerm("N", Num(1))); }, "<V>N (N) (0) = 2\r\n"},
      {"--", [&] { return incr(new tDecr(), new NamedTerm("N", Num(1))); }, "<V>N (N) (0) = 0\r\n"},
      {"* of a constant", [] { return Bin<tMult>(Num(3), new NamedTerm("N", Num(2))); }, ""},
      {">>", [] { return Bin<tRightShift>(new NamedTerm("N", Num(8)), Num(1)); }, ""},
      {"+", [] { return Bin<tSum>(new NamedTerm("N", Num(3)), Num(2)); }, ""},
      {"-", [] { return Bin<tSub>(new NamedTerm("N", Num(3)), Num(2)); }, ""},
      {"^", [] { return Bin<tPow>(new NamedTerm("N", Num(3)), Num(2)); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = c.build();
    recording.Clear();
    app.setDEZMOReplayProfiler(1);
    Outcome(*tree);
    EXPECT_EQ(recording.Lines(), c.lines);
    // Nothing without the recorder.
    recording.Clear();
    app.setDEZMOReplayProfiler(0);
    Outcome(*tree);
    EXPECT_EQ(recording.Lines(), "");
  }
}
