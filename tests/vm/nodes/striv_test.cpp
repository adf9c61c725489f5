#include <gtest/gtest.h>
#include "error_answer.h"
#include "lib_base/quitexception.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/dblround.h"
#include "operator_fixtures.h"
#include "stream_fixtures.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/nodereader.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

using namespace opfix;

namespace {

template <class T>
std::unique_ptr<tInstrVar> Call(std::initializer_list<tInstrVar*> args, unsigned line = 0) {
  auto* node = new T();
  node->line = static_cast<int>(line);
  int slot = 0;
  for (tInstrVar* a : args) node->parms[slot++] = a;
  return std::unique_ptr<tInstrVar>(node);
}

tPublicEnv& Loader() {
  static tPublicEnv* loader = new tPublicEnv();
  return *loader;
}

// The message of the assertion f raises ("" when none).
template <class F>
std::string AssertionOf(F&& f) {
  try {
    f();
  } catch (tAssertException* e) {
    std::string message = e->message ? e->message : "";
    delete e;
    return message;
  }
  return "";
}

struct Case {
  const char* name;
  std::function<std::unique_ptr<tInstrVar>()> build;
  std::string want;
};

}  // namespace

class InlineTest : public OperatorTest {
 protected:
  // Each call as built and as stored (a constant call is stored as its
  // result) gives the same answer.
  void RunTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto tree = c.build();
      EXPECT_EQ(Outcome(*tree), c.want);
      if (c.want.rfind("E:", 0) == 0) continue;
      auto stored = ReadBack(Record(*tree), &Loader());
      EXPECT_EQ(Outcome(*stored), c.want) << "stored";
    }
  }
};

TEST_F(InlineTest, SubStr) {
  auto two = [](int s) { return [s] { return Call<tSubStrTwoParms>({Text("abcdef"), Num(s)}); }; };
  auto three = [](double s, double n) { return [s, n] { return Call<tSubStrThreeParms>({Text("abcdef"), Num(s), Num(n)}); }; };
  RunTable({
      {"start 0", two(0), "C:abcdef"},
      {"start 2", two(2), "C:bcdef"},
      {"from the end", two(-2), "C:ef"},
      {"the whole from the end", two(-6), "C:abcdef"},
      {"before the start", two(-7), "C:"},
      {"just past the end", two(7), "C:"},
      {"past the end", two(8), "C:"},
      {"a count", three(2, 3), "C:bcd"},
      {"count 0", three(2, 0), "C:"},
      {"negative count", three(2, -1), "C:"},
      {"count beyond the end", three(5, 10), "C:ef"},
      {"positions truncate", three(2.9, 2.9), "C:bc"},
      {"negative start and count", three(-3, 2), "C:de"},
      {"a number for the text", [] { return Call<tSubStrTwoParms>({Num(1), Num(1)}); },
       "E:argument #0 error, expected C->N,  function substr:1"},
  });
}

TEST_F(InlineTest, Trims) {
  RunTable({
      {"alltrim", [] { return Call<tTrim>({Text("  a b  ")}); }, "C:a b"},
      {"alltrim keeps tabs", [] { return Call<tTrim>({Text("\tx\t")}); }, "C:\tx\t"},
      {"alltrim of a number", [] { return Call<tTrim>({Num(12)}); }, "C:"},
      {"alltrim of NIL", [] { return Call<tTrim>({Nil()}); }, "C:"},
      {"rtrim", [] { return Call<tRTrim>({Text("  a  ")}); }, "C:  a"},
      {"ltrim", [] { return Call<tLTrim>({Text("  a  ")}); }, "C:a  "},
      {"rtrim of blanks", [] { return Call<tRTrim>({Text("   ")}); }, "C:"},
      {"ltrim of blanks", [] { return Call<tLTrim>({Text("   ")}); }, "C:"},
      {"rtrim keeps a line end", [] { return Call<tRTrim>({Text("a\n")}); }, "C:a\n"},
      {"rtrim of a number", [] { return Call<tRTrim>({Num(1)}); }, "E:argument #0 error, expected C->N,  function rtrim:1"},
  });
}

TEST_F(InlineTest, CaseByCodePage) {
  const int saved = glbUsedEncodingVar;
  struct PageCase {
    int page;
    bool upper;
    std::string in, want;
  };
  const PageCase cases[] = {
      {0, true, "a\xE7\xE3z", "A\xC7\xC3Z"},  {0, false, "A\xC7\xC3Z", "a\xE7\xE3z"},
      {1, true, "a\xE0\xFF", "A\xC0\xDF"},    {1, false, "A\xC0\xDF", "a\xE0\xFF"},
      {2, true, "a\xE7", "a\xE7"},            {2, false, "A\xC7", "A\xC7"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + (c.upper ? " upper" : " lower"));
    glbUsedEncodingVar = c.page;
    auto node = c.upper ? Call<tUpper>({Text(c.in.c_str())}) : Call<tLower>({Text(c.in.c_str())});
    EXPECT_EQ(Outcome(*node), "C:" + c.want);
  }
  glbUsedEncodingVar = saved;
  auto wrong = Call<tUpper>({Num(1)});
  EXPECT_EQ(Outcome(*wrong), "E:argument #0 error, expected C->N,  function upper:1");
}

namespace {

class SizedField : public FakeField {
 public:
  SizedField(char type_, int size_, int kind) : FakeField("F", type_), size(size_) { code = kind; }
  int Size() override { return size; }
  int size;
};

// A value bound to a field (the field is the caller's).
tInstrVar* OnField(aFld* field) {
  auto* c = new tConst();
  c->assignFld(field);
  return c;
}

}  // namespace

TEST_F(InlineTest, Len) {
  SizedField text('C', 10, 0), memo('C', 10, 11), number('N', 8, 0);
  text.text = "abc";
  memo.text = "abcd";
  auto array = [](int n) {
    auto* c = new tConst();
    c->ValueType('A');
    for (int i = 0; i < n; ++i) c->get_tVarList()->newEle();
    return c;
  };
  auto json = [](bool isArray) {
    auto* h = new tHashMap(nullptr);
    if (isArray) {
      h->ValueType('A');
      h->get_tVarList()->newEle();
      h->get_tVarList()->newEle();
    }
    auto* c = new tConst();
    *c = h;
    return c;
  };
  const std::vector<Case> cases = {
      {"a text", [] { return Call<tLen>({Text("abcd")}); }, "N:4"},
      {"an empty text", [] { return Call<tLen>({Text("")}); }, "N:0"},
      {"a text field counts its size", [&] { return Call<tLen>({OnField(&text)}); }, "N:10"},
      {"a memo field counts its text", [&] { return Call<tLen>({OnField(&memo)}); }, "N:4"},
      {"a numeric field", [&] { return Call<tLen>({OnField(&number)}); }, "E:argument error in function Len():1"},
      {"an array", [&] { return Call<tLen>({array(3)}); }, "N:3"},
      {"a JSON array", [&] { return Call<tLen>({json(true)}); }, "N:2"},
      {"a JSON object", [&] { return Call<tLen>({json(false)}); }, "N:0"},
      {"a number", [] { return Call<tLen>({Num(5)}); }, "E:argument error in function Len():1"},
      {"NIL", [] { return Call<tLen>({Nil()}); }, "E:argument error in function Len():1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = c.build();
    EXPECT_EQ(Outcome(*tree), c.want);
  }
}

TEST_F(InlineTest, RoundInBothModes) {
  struct RoundCase {
    double value;
    int decimals;
    double want;
  };
  const RoundCase cases[] = {
      {2.5, 0, 3}, {-2.5, 0, -3}, {1250, -2, 1300}, {1.005, 2, 1.01}, {0.285, 2, 0.29}, {-1.005, 2, -1.01},
      {2.4, 0, 2}, {1234.5678, 2, 1234.57}, {1.5, 1000, 1.5}, {1.5, -1000, 0},
  };
  for (const bool newMode : {true, false}) {
    bNewArithmetic = newMode;
    for (const RoundCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.value) + " by " + std::to_string(c.decimals) + (newMode ? " new" : " old"));
      auto node = Call<tRound>({Num(c.value), Num(c.decimals)});
      node->run(frame(), nullptr);
      EXPECT_DOUBLE_EQ(node->get_vekdouble(), c.want);
    }
  }
  bNewArithmetic = true;
  auto text = Call<tRound>({Text("1"), Num(0)});
  EXPECT_EQ(Outcome(*text), "E:argument #0 error, expected N->C,  function round:1");
}

TEST_F(InlineTest, Val) {
  RunTable({
      {"leading blanks and a tail", [] { return Call<tVal>({Text("  12.5abc")}); }, "N:12.5"},
      {"no number", [] { return Call<tVal>({Text("abc")}); }, "N:0"},
      {"an exponent", [] { return Call<tVal>({Text("1e3")}); }, "N:1000"},
      {"a sign", [] { return Call<tVal>({Text("-7")}); }, "N:-7"},
  });
}

TEST_F(InlineTest, StrZero) {
  auto z = [](std::initializer_list<double> args) {
    return [args] {
      std::vector<tInstrVar*> nodes;
      for (double a : args) nodes.push_back(Num(a));
      auto* node = new tStrZero();
      for (size_t i = 0; i < nodes.size(); ++i) node->parms[i] = nodes[i];
      return std::unique_ptr<tInstrVar>(node);
    };
  };
  RunTable({
      {"width 5", z({12, 5}), "C:00012"},
      {"negative", z({-12, 5}), "C:-0012"},
      {"decimals", z({3.14159, 8, 2}), "C:00003.14"},
      {"default width", z({5}), "C:" + std::string(29, '0') + "5"},
      {"width 0 is 10", z({5, 0}), "C:0000000005"},
      {"too many digits", z({123456, 5}), "C:*****"},
      {"decimals that do not fit", z({1.5, 3, 2}), "C:***"},
      {"negative zero", z({-0.0, 3}), "C:000"},
      {"negative too wide", z({-12345, 5}), "C:*****"},
      {"a negative needs its sign", z({-1.5, 4, 2}), "C:****"},
      {"width 1", z({7, 1}), "C:7"},
      {"width 1 with decimals", z({7, 1, 1}), "C:*"},
  });
  // After the error handling answers, the call goes on with the text's
  // numeric reading.
  auto text = Call<tStrZero>({Text("x"), Num(3)});
  const int before = app.errorCount;
  text->run(frame(), nullptr);
  EXPECT_EQ(app.errorCount, before + 1);
  EXPECT_STREQ(app.lastError.description.Str(), "argument #0 error, expected N or F->C,  function strzero");
  EXPECT_EQ(app.lastError.genCode, 1);
  EXPECT_EQ(Describe(*text), "C:000");
}

// A missing required argument and a wrong type end the call: without error
// handling the run error, with it the assertion that stops the evaluation.
TEST_F(InlineTest, ArgumentChecks) {
  auto missing = Call<tSubStrTwoParms>({Text("abc")});
  StopAnsweringErrors(app);
  try {
    missing->run(frame(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (tQuitException* e) {
    EXPECT_STREQ(app.lastError.description.Str(), "argument #1 expected, function substr");
    EXPECT_EQ(app.lastError.genCode, 1);
    delete e;
    app.quitting = 0;
  }
  AnswerErrors(app);
  EXPECT_EQ(AssertionOf([&] { missing->run(frame(), nullptr); }), "argument #1 expected, function substr");
  // Absent optional slots are accepted.
  auto optional = Call<tStrZero>({Num(1)});
  EXPECT_EQ(Outcome(*optional), "C:" + std::string(29, '0') + "1");
}

// Constant calls are stored as their result, except Round and calls with an
// empty slot; a constant call that fails ends the save.
TEST_F(InlineTest, FoldingAtSave) {
  struct FoldCase {
    const char* name;
    std::function<std::unique_ptr<tInstrVar>()> build;
    int storedCode;
  };
  const FoldCase cases[] = {
      {"substr", [] { return Call<tSubStrThreeParms>({Text("abcdef"), Num(2), Num(3)}); }, 25},
      {"upper", [] { return Call<tUpper>({Text("a")}); }, 25},
      {"len", [] { return Call<tLen>({Text("abc")}); }, 25},
      {"round never", [] { return Call<tRound>({Num(2.5), Num(0)}); }, 88},
      {"short strzero", [] { return Call<tStrZero>({Num(5)}); }, 90},
      {"full strzero", [] { return Call<tStrZero>({Num(5), Num(3), Num(0)}); }, 25},
      {"a variable argument", [] { return Call<tUpper>({new tSub(0u, Nil(), Num(1))}); }, 86},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = c.build();
    tPublicEnv keep;
    keep.baseFrame.keepAsCompiled = 1;
    auto stored = ReadBack(Record(*tree), &keep);
    EXPECT_EQ(stored->eType(), c.storedCode);
  }
  auto stored = ReadBack(Record(*Call<tSubStrThreeParms>({Text("abcdef"), Num(2), Num(3)})), &Loader());
  EXPECT_EQ(Describe(*stored), "C:bcd");
  auto bad = Call<tUpper>({Num(1)}, 7);
  EXPECT_EQ(AssertionOf([&] { Record(*bad); }),
            "ERROR IN CONSTANTS OPTIMIZATION ( Line 7 : argument #0 error, expected C->N,  function upper ) -- CHECK "
            "CONSTANT PARAMETERS INFORMED");
}

TEST_F(InlineTest, NamesAndSignatures) {
  struct NameCase {
    std::unique_ptr<tOneParmInstr> node;
    const char* name;
    const char* signature;
    int code;
  };
  NameCase cases[] = {
      {std::make_unique<tSubStrTwoParms>(), "substr", "CRNR", 80},
      {std::make_unique<tSubStrThreeParms>(), "substr", "CRNRNR", 81},
      {std::make_unique<tTrim>(), "alltrim", "*R", 82},
      {std::make_unique<tRTrim>(), "rtrim", "CR", 83},
      {std::make_unique<tLTrim>(), "ltrim", "CR", 84},
      {std::make_unique<tLower>(), "lower", "CR", 85},
      {std::make_unique<tUpper>(), "upper", "CR", 86},
      {std::make_unique<tLen>(), "len", "*R", 87},
      {std::make_unique<tRound>(), "round", "NRNR", 88},
      {std::make_unique<tVal>(), "val", "CR", 89},
      {std::make_unique<tStrZero>(), "strzero", "*RNONO", 90},
      {std::make_unique<tDbSelectArea>(), "dbselectarea", "*R", 91},
  };
  for (NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.node->name(), c.name);
    EXPECT_STREQ(c.node->parmType(), c.signature);
    EXPECT_EQ(c.node->eType(), c.code);
    EXPECT_EQ(static_cast<int>(strlen(c.signature)) / 2, c.node->slotCount());
  }
}
