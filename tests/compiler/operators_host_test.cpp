// Operators and inline built-ins in compiled programs: every table runs as
// compiled and as saved and read back, and the two agree except where the
// reader's rewrites are meant to differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/dblround.h"
#include "lib_base/decimal.h"
#include "lib_base/stringz.h"
#include "tests/support/engine_host.h"
#include "tests/vm/operator_fixtures.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/nodes/function.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

// "|" stands for a line break ("/" is an operator here).
std::string Lines(const std::string& text) { return SourceLines(text, '|'); }

// Test-only built-ins until the built-in families exist: values of the types
// source text cannot write, a switch for the settings, a marker that tells
// whether a term ran, and a printer that shows a value with its type.
class HostBuiltin : public tFunction {
 public:
  using Body = void (*)(tPublicEnv*, tStatList*, tInstrVar*);
  HostBuiltin(const char* name_, const char* signature, Body body_) : tFunction(signature), fname(name_), body(body_) {}
  const char* name() override { return fname; }
  void execute(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) override { body(app, args, result); }

 private:
  const char* fname;
  Body body;
};

int marks = 0;
std::string lastOperatorCall;

tInstrVar* Arg(tStatList* args, int i) { return args && i < args->Count() ? (*args)[i] : nullptr; }

// A value with its type, numbers to 17 digits so that a result that is only
// close shows.
std::string Describe(tInstrVar& v) { return opfix::Describe(v, 17); }

// An operator method of the test class: remembers its name and argument and
// answers a new object of the same class.
class OperatorMethod : public tFunction {
 public:
  explicit OperatorMethod(const char* name_) : fname(name_) {}
  const char* name() override { return fname; }
  void execute(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) override {
    tInstrVar* right = Arg(args, 0);
    lastOperatorCall = std::string(fname) + ":" + (right ? Describe(*right) : "none");
    result->assignObj(new tClassInstance(intf, app));
  }
  tClassInterface* intf = nullptr;

 private:
  const char* fname;
};

tClassInterface* VectorClass() {
  static tClassInterface* cls = [] {
    auto* c = new tClassInterface("VECTOR");
    // Letter case differs from the names the operators look for.
    for (const char* name : {"operatorADD", "OperatorSub", "OPERATORMULT", "operatordiv"}) {
      auto* method = new OperatorMethod(name);
      method->intf = c;
      c->AddMethod(method);
    }
    return c;
  }();
  return cls;
}

std::vector<HostBuiltin*>& Builtins() {
  static std::vector<HostBuiltin*>* list = new std::vector<HostBuiltin*>{
      new HostBuiltin("TDATE", "NR",
                      [](tPublicEnv*, tStatList* a, tInstrVar* r) {
                        r->ValueType('D');
                        *r = static_cast<long double>(Arg(a, 0)->get_vekdouble());
                      }),
      new HostBuiltin("TDEC", "NR",
                      [](tPublicEnv*, tStatList* a, tInstrVar* r) {
                        r->ValueType('F');
                        delete r->Data()->dec;
                        r->Data()->dec = new tDecimal(16, 2);
                        r->Data()->dec->fromDouble(Arg(a, 0)->get_vekdouble());
                      }),
      new HostBuiltin("TARR", "NR",
                      [](tPublicEnv*, tStatList* a, tInstrVar* r) {
                        r->ValueType('A');
                        for (int i = 0; i < static_cast<int>(Arg(a, 0)->get_vekdouble()); ++i)
                          r->get_tVarList()->newEle();
                      }),
      new HostBuiltin("TJSON", "", [](tPublicEnv*, tStatList*, tInstrVar* r) { *r = new tHashMap(nullptr); }),
      new HostBuiltin("TOBJ", "",
                      [](tPublicEnv* app, tStatList*, tInstrVar* r) {
                        r->assignObj(new tClassInstance(VectorClass(), app));
                      }),
      new HostBuiltin("TSET", "CRLR",
                      [](tPublicEnv* app, tStatList* a, tInstrVar*) {
                        const std::string what = Arg(a, 0)->get_tString().Str();
                        const unsigned char on = static_cast<unsigned char>(*Arg(a, 1)) ? 1 : 0;
                        if (what == "EXACT") app->setGlobalExact(on);
                        if (what == "CURSORMODE") app->cursorMode = on;
                      }),
      new HostBuiltin("TMARK", "*R",
                      [](tPublicEnv*, tStatList* a, tInstrVar* r) {
                        ++marks;
                        r->assign(*Arg(a, 0));
                      }),
      new HostBuiltin("TSHOW", "*O",
                      [](tPublicEnv*, tStatList* a, tInstrVar* r) {
                        tInstrVar* v = Arg(a, 0);
                        *r = tString(v ? Describe(*v).c_str() : "U");
                      }),
  };
  return *list;
}

void RegisterBuiltins(tPublicEnv* app) {
  for (HostBuiltin* b : Builtins()) app->baseFrame.func(b, 0);
}

// A program, what it prints as compiled, and what it prints read back when
// that differs (null: the same).
struct Case {
  const char* source;
  const char* compiled;
  const char* reloaded = nullptr;
};

class OperatorsHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override {
    EngineHost::prepareApp = nullptr;
    bNewArithmetic = true;
    glbUsedEncodingVar = 0;
  }

  static std::string Run(const std::string& source, bool reloaded) {
    EngineHost host(reloaded);
    marks = 0;
    lastOperatorCall.clear();
    return host.Run(Lines(source), "src/t.gdw", "T");
  }

  // Each case as compiled and as reloaded.
  static void RunTable(const std::vector<Case>& cases, const char* label = "") {
    for (const Case& c : cases) {
      EXPECT_EQ(Run(c.source, false), c.compiled) << label << c.source;
      EXPECT_EQ(Run(c.source, true), c.reloaded ? c.reloaded : c.compiled) << label << c.source << " (reloaded)";
    }
  }
};

// ---- Arithmetic ------------------------------------------------------------------------------

// One row per operand pair: the result of + - * / % ^ in turn; "mm" is the
// operator's mismatch error.
struct PairRow {
  const char* left;
  const char* right;
  const char* results[6];
};

std::vector<Case> ArithmeticCases(const std::vector<PairRow>& rows) {
  static std::vector<std::string> texts;
  texts.clear();
  texts.reserve(rows.size() * 12);
  const char* ops[] = {"+", "-", "*", "/", "%", "^"};
  std::vector<Case> cases;
  for (const PairRow& row : rows) {
    for (int i = 0; i < 6; ++i) {
      texts.push_back(std::string("FUNCTION T()|LOCAL l := ") + row.left + ", r := " + row.right +
                      "|RETURN TSHOW(l " + ops[i] + " r)");
      const std::string want = row.results[i];
      texts.push_back(want == "mm" ? std::string("error 33: type mismatch on ") + ops[i] + " " : want);
      cases.push_back({nullptr, nullptr});
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].source = texts[2 * i].c_str();
    cases[i].compiled = texts[2 * i + 1].c_str();
  }
  return cases;
}

TEST_F(OperatorsHostTest, ArithmeticByOperandPairInBothModes) {
  const std::vector<PairRow> rows = {
      {"\"ab  \"", "\"cd\"", {"C:ab  cd", "C:abcd  ", "mm", "mm", "mm", "mm"}},
      {"7", "2", {"N:9", "N:5", "N:14", "N:3.5", "N:1", "N:49"}},
      {"TDATE(100)", "2", {"D:102", "D:98", "mm", "mm", "mm", "mm"}},
      {"2", "TDATE(100)", {"D:102", "mm", "mm", "mm", "mm", "mm"}},
      {"TDATE(100)", "TDATE(30)", {"D:130", "N:70", "mm", "mm", "mm", "mm"}},
      {"NIL", "5", {"mm", "U", "mm", "mm", "mm", "mm"}},
      {"5", "NIL", {"mm", "U", "mm", "mm", "mm", "mm"}},
      {"NIL", "NIL", {"mm", "mm", "mm", "mm", "mm", "mm"}},
      {".T.", ".T.", {"mm", "mm", "mm", "mm", "mm", "mm"}},
      {"TDEC(1.5)", "TDEC(1.5)", {"mm", "mm", "mm", "mm", "mm", "mm"}},
      {"TARR(1)", "TARR(1)", {"mm", "mm", "mm", "mm", "mm", "mm"}},
      {"TJSON()", "TJSON()", {"mm", "mm", "mm", "mm", "mm", "mm"}},
      {".T.", "NIL", {"mm", "U", "mm", "mm", "mm", "mm"}},
      {"NIL", "TJSON()", {"mm", "U", "mm", "mm", "mm", "mm"}},
      {"TOBJ()", "\"x\"", {"O", "O", "O", "O", "mm", "mm"}},
      // Results go through the 15-digit rounding: "close" is wrong.
      {"0.1", "0.2", {"N:0.29999999999999999", "N:-0.10000000000000001", "N:0.02", "N:0.5", "N:0.10000000000000001",
                      "N:0.63095734448019325"}},
  };
  const std::vector<Case> cases = ArithmeticCases(rows);
  for (bool mode : {true, false}) {
    bNewArithmetic = mode;
    RunTable(cases, mode ? "new arithmetic: " : "old arithmetic: ");
  }
}

TEST_F(OperatorsHostTest, ArithmeticEdges) {
  const std::vector<Case> cases = {
      {"FUNCTION T()|LOCAL a := 0.1, b := 0.2|RETURN a + b == 0.3", ".T."},
      {"FUNCTION T()|LOCAL a := 7, b := 0|RETURN TSHOW(a / b)", "N:0"},
      {"FUNCTION T()|LOCAL a := 7, b := 0|RETURN a % b", "error 5: Division By Zero"},
      {"FUNCTION T()|LOCAL a := 7, b := 0.0000001|RETURN a % b", "error 5: Division By Zero"},
      {"FUNCTION T()|LOCAL a := 7, b := 0.000001|RETURN TSHOW(a % b)", "N:0"},
      {"FUNCTION T()|LOCAL a := -7.5, b := 2|RETURN TSHOW(a % b)", "N:-1.5"},
      {"FUNCTION T()|LOCAL a := 2, b := 0.5|RETURN TSHOW(a ^ b)", "N:1.4142135623730951"},
      // Not a number and infinity are stored without an error.
      {"FUNCTION T()|LOCAL a := -8, b := 0.5|RETURN TSHOW(a ^ b)", "N:-nan"},
      {"FUNCTION T()|LOCAL a := 0, b := -1|RETURN TSHOW(a ^ b)", "N:inf"},
      // The same pairs as constants: read back, they are folded at load.
      {"FUNCTION T()|RETURN TSHOW(7 / 0)", "N:0"},
      {"FUNCTION T()|RETURN 7 % 0", "error 5: Division By Zero"},
      {"FUNCTION T()|RETURN \"ab  \" - \"cd\" + \"!\"", "abcd  !"},
      {"FUNCTION T()|RETURN TSHOW(\"  \" - \"x\")", "C:x  "},
  };
  RunTable(cases);
}

TEST_F(OperatorsHostTest, DivisionRoundsByMode) {
  const char* source = "FUNCTION T()|LOCAL a := 2, b := 3|RETURN TSHOW(a / b)";
  bNewArithmetic = true;
  RunTable({{source, "N:0.66666666666666696"}}, "new arithmetic: ");
  bNewArithmetic = false;
  RunTable({{source, "N:0.66666666666670005"}}, "old arithmetic: ");
}

// The object operators call the class's method (found in any case) with the
// right term, of any type, as its argument.
TEST_F(OperatorsHostTest, ObjectOperatorsCallTheirMethod) {
  const struct {
    const char* op;
    const char* right;
    const char* call;
  } cases[] = {
      {"+", "5", "operatorADD:N:5"},
      {"-", "\"x\"", "OperatorSub:C:x"},
      {"*", "NIL", "OPERATORMULT:U"},
      {"/", ".T.", "operatordiv:L:T"},
  };
  for (bool reloaded : {false, true}) {
    for (const auto& c : cases) {
      const std::string source =
          std::string("FUNCTION T()|LOCAL o := TOBJ()|RETURN TSHOW(o ") + c.op + " " + c.right + ")";
      EXPECT_EQ(Run(source, reloaded), "O") << source;
      EXPECT_EQ(lastOperatorCall, c.call) << source << (reloaded ? " (reloaded)" : "");
    }
  }
}

// ---- .AND., .OR. and $ ---------------------------------------------------------------------

TEST_F(OperatorsHostTest, LogicalOperatorsAndSubstring) {
  struct LogicalCase {
    const char* expression;
    const char* prints;
    bool rightRan;
  };
  const LogicalCase cases[] = {
      {"NIL .AND. TMARK(1)", "L:F", false},
      {"NIL .OR. TMARK(1)", "N:1", true},
      {"0.5 .AND. TMARK(1)", "L:F", false},
      {"2 .AND. TMARK(\"x\")", "C:x", true},
      {"-1 .OR. TMARK(1)", "L:T", false},
      {".T. .AND. TMARK(5)", "N:5", true},
      {".F. .OR. TMARK(\"y\")", "C:y", true},
      {"\"a\" .AND. TMARK(1)", "error 33: type mismatch on .AND. ", false},
      {"TDATE(1) .OR. TMARK(1)", "error 33: type mismatch on .OR.", false},
      {"TARR(1) .AND. TMARK(1)", "error 33: type mismatch on .AND. ", false},
      {"\"bc\" $ \"abcd\"", "L:T", false},
      {"\"\" $ \"abcd\"", "L:F", false},
      {"\"\" $ \"\"", "L:F", false},
      {"\"abcd\" $ \"bc\"", "L:F", false},
      {"\"a\" $ \"ABC\"", "L:F", false},
      {"1 $ \"abc\"", "(3) warning W0015 Incompatible types between N and C\nerror 33: type mismatch on $ ", false},
  };
  for (bool reloaded : {false, true}) {
    for (const LogicalCase& c : cases) {
      // Through a variable, so that the reader's folding of a constant left
      // term does not take the node away.
      const std::string source = std::string("FUNCTION T()|LOCAL v := NIL|v := ") + c.expression + "|RETURN TSHOW(v)";
      EXPECT_EQ(Run(source, reloaded), c.prints) << c.expression << (reloaded ? " (reloaded)" : "");
      EXPECT_EQ(marks > 0, c.rightRan) << c.expression << (reloaded ? " (reloaded)" : "");
    }
  }
}

// ---- Comparisons -----------------------------------------------------------------------------

TEST_F(OperatorsHostTest, ComparisonsWithNilByOperator) {
  // Left NIL and right NIL, left NIL only, right NIL only.
  const struct {
    const char* op;
    const char* results[3];
  } rows[] = {
      {"=", {".T.", ".F.", ".F."}},  {"==", {".T.", ".F.", ".F."}}, {"<", {".F.", ".T.", ".T."}},
      {"<=", {".T.", ".F.", ".F."}}, {">", {".T.", ".F.", ".T."}},  {">=", {".T.", ".F.", ".F."}},
      {"!=", {".F.", ".T.", ".T."}},
  };
  const char* sides[3][2] = {{"NIL", "NIL"}, {"NIL", "5"}, {"5", "NIL"}};
  std::vector<std::string> sources;
  std::vector<Case> cases;
  for (const auto& row : rows)
    for (int s = 0; s < 3; ++s)
      sources.push_back(std::string("FUNCTION T()|LOCAL a := ") + sides[s][0] + ", b := " + sides[s][1] +
                        "|RETURN a " + row.op + " b");
  size_t i = 0;
  for (const auto& row : rows)
    for (int s = 0; s < 3; ++s) cases.push_back({sources[i++].c_str(), row.results[s]});
  RunTable(cases);
}

TEST_F(OperatorsHostTest, ComparisonValues) {
  const std::vector<Case> cases = {
      {"FUNCTION T()|LOCAL a := 1|RETURN a = 1.00000001", ".T."},
      {"FUNCTION T()|LOCAL a := 1|RETURN a = 1.0000001", ".F."},
      {"FUNCTION T()|LOCAL a := 1, b := 1.00000001|RETURN a = b", ".T."},
      // Numbers compare within the tolerance under "==" too: only texts
      // compare exactly there.
      {"FUNCTION T()|LOCAL a := 1, b := 1.00000001|RETURN a == b", ".T."},
      {"FUNCTION T()|LOCAL a := 1, b := 1.0000001|RETURN a == b", ".F."},
      {"FUNCTION T()|LOCAL a := 1, b := \"1\"|RETURN a = b", "error 33: type mismatch on compare "},
      {"FUNCTION T()|LOCAL a := TDATE(5), b := TDATE(6)|RETURN a < b", ".T."},
      // An object on the left compares with any type; against a numeric
      // constant the class read back accepts only numbers and NIL.
      {"FUNCTION T()|LOCAL o := TOBJ()|RETURN TSHOW(o = 1)", "L:F", "error 33: type mismatch on compare "},
      {"FUNCTION T()|LOCAL o := TOBJ(), n := 1|RETURN TSHOW(o = n)", "L:F"},
      // Texts: SET EXACT off compares as far as the right text goes.
      {"FUNCTION T()|LOCAL a := \"ABCD\", b := \"AB\"|RETURN a = b", ".T."},
      {"FUNCTION T()|LOCAL a := \"AB\", b := \"ABCD\"|RETURN a = b", ".F."},
      {"FUNCTION T()|LOCAL a := \"ABCD\", b := \"AB\"|RETURN a == b", ".F."},
      {"FUNCTION T()|LOCAL a := \"ABCD\", b := \"\"|RETURN a = b", ".F."},
      {"FUNCTION T()|LOCAL a := \"ABCD\", b := \"AB\"|TSET(\"EXACT\", .T.)|RETURN a = b", ".F."},
      {"FUNCTION T()|LOCAL a := \"abc\", b := \"ABC\"|RETURN a = b", ".F."},
      {"FUNCTION T()|LOCAL a := \"abc\", b := \"ABC\"|TSET(\"CURSORMODE\", .T.)|RETURN a = b", ".T."},
      {"FUNCTION T()|LOCAL a := \"abc\", b := \"ABC\"|TSET(\"CURSORMODE\", .T.)|RETURN a == b", ".T."},
      // The same against a text constant: the character-constant class read back.
      {"FUNCTION T()|LOCAL a := \"ABCD\"|RETURN a = \"AB\"", ".T."},
      {"FUNCTION T()|LOCAL a := \"ABCD\"|RETURN a = \"\"", ".F."},
      {"FUNCTION T()|LOCAL a := \"ABCD\"|TSET(\"EXACT\", .T.)|RETURN a = \"AB\"", ".F."},
      {"FUNCTION T()|LOCAL a := \"ABCD\"|RETURN a == \"AB\"", ".F."},
      {"FUNCTION T()|LOCAL a := \"abcd\"|TSET(\"CURSORMODE\", .T.)|RETURN a = \"AB\"", ".T."},
      {"FUNCTION T()|LOCAL a := \"abc\"|TSET(\"CURSORMODE\", .T.)|RETURN a == \"ABC\"", ".T."},
      {"FUNCTION T()|LOCAL a := \"abc\"|RETURN a < \"abd\"", ".T."},
      {"FUNCTION T()|LOCAL a := 5|RETURN a >= 5.00000001", ".T."},
      {"FUNCTION T()|LOCAL a := 5|RETURN a = \"5\"", "error 33: type mismatch on compare "},
      // Against NIL: the NIL classes read back.
      {"FUNCTION T()|LOCAL a|RETURN a = NIL", ".T."},
      {"FUNCTION T()|LOCAL a := 0|RETURN a == NIL", ".F."},
      {"FUNCTION T()|LOCAL a := 0|RETURN a != NIL", ".T."},
      {"FUNCTION T()|LOCAL a|RETURN a != NIL", ".F."},
      // Where the specialised classes keep their own NIL rules.
      {"FUNCTION T()|LOCAL a|RETURN a < 5", ".T.", ".F."},
      {"FUNCTION T()|LOCAL a|RETURN a >= 5", ".F."},
      {"FUNCTION T()|LOCAL a|RETURN a != 5", ".T."},
      {"FUNCTION T()|LOCAL a|RETURN a > \"x\"", ".F.", "error 33: type mismatch on compare "},
      {"FUNCTION T()|LOCAL a|RETURN a < \"x\"", ".T.", "error 33: type mismatch on compare "},
      {"FUNCTION T()|LOCAL a|RETURN a = \"x\"", ".F."},
      {"FUNCTION T()|LOCAL a|RETURN a != \"x\"", ".T."},
      // Two constants are folded at load.
      {"FUNCTION T()|RETURN \"ABCD\" = \"AB\"", ".T."},
      // The type checker warns; the run refuses the pair.
      {"FUNCTION T()|RETURN 1 = \"AB\"",
       "(2) warning W0015 Incompatible types between N and C\nerror 33: type mismatch on compare "},
  };
  RunTable(cases);
}

// ---- Unary, increments and shifts ------------------------------------------------------------

TEST_F(OperatorsHostTest, UnaryIncrementsAndShifts) {
  const std::vector<Case> cases = {
      {"FUNCTION T()|LOCAL a := \"ab\"|RETURN TSHOW(+a)", "C:ab"},
      {"FUNCTION T()|LOCAL a := 5|RETURN TSHOW(-a)", "N:-5"},
      {"FUNCTION T()|LOCAL a := \"ab\"|RETURN -a", "error 33: type mismatch on unary - "},
      {"FUNCTION T()|LOCAL a := NIL|RETURN +a", "error 33: type mismatch on unary + "},
      {"FUNCTION T()|LOCAL a := TDEC(1.5)|RETURN TSHOW(-a)", "F"},
      {"FUNCTION T()|LOCAL a|RETURN .NOT. a", ".T."},
      {"FUNCTION T()|LOCAL a := 0|RETURN .NOT. a", ".T."},
      {"FUNCTION T()|LOCAL a := 0.5|RETURN .NOT. a", ".F."},
      {"FUNCTION T()|LOCAL a := .F.|RETURN .NOT. a", ".T."},
      {"FUNCTION T()|LOCAL a := \"x\"|RETURN .NOT. a", "error 33: type mismatch on .NOT. "},
      {"FUNCTION T()|LOCAL x := 5, y|y := x++|RETURN TSHOW(y) + TSHOW(x)", "N:5N:6"},
      {"FUNCTION T()|LOCAL x := 5, y|y := ++x|RETURN TSHOW(y) + TSHOW(x)", "N:6N:6"},
      {"FUNCTION T()|LOCAL x := 5, y|y := x--|RETURN TSHOW(y) + TSHOW(x)", "N:5N:4"},
      {"FUNCTION T()|LOCAL d := TDATE(10), y|y := --d|RETURN TSHOW(y) + TSHOW(d)", "D:9D:9"},
      {"FUNCTION T()|LOCAL s := \"ab\", y|y := ++s|RETURN TSHOW(y) + TSHOW(s)", "C:abC:ab"},
      {"FUNCTION T()|LOCAL a := 1, b := 31|RETURN a << b", "-2147483648"},
      {"FUNCTION T()|LOCAL a := -8, b := 1|RETURN a >> b", "-4"},
      {"FUNCTION T()|LOCAL a := 1, b := 33|RETURN a << b", "2"},
      {"FUNCTION T()|LOCAL a := 5.9, b := 1|RETURN a >> b", "2"},
      {"FUNCTION T()|LOCAL a, b := 1|RETURN a << b", "error 33: type mismatch on << "},
      {"FUNCTION T()|LOCAL a := 1, b := \"x\"|RETURN a >> b", "error 33: type mismatch on >> "},
  };
  RunTable(cases);
}

// ---- Inline built-ins ------------------------------------------------------------------------

TEST_F(OperatorsHostTest, InlineBuiltins) {
  const std::vector<Case> cases = {
      {"FUNCTION T()|LOCAL s := \"abcdef\"|RETURN SubStr(s, 2, 3)", "bcd"},
      {"FUNCTION T()|LOCAL s := \"abcdef\"|RETURN SubStr(s, -2)", "ef"},
      {"FUNCTION T()|LOCAL s := \"abcdef\"|RETURN SubStr(s, 0)", "abcdef"},
      {"FUNCTION T()|LOCAL s := \"abcdef\"|RETURN TSHOW(SubStr(s, -7))", "C:"},
      {"FUNCTION T()|LOCAL s := \"abcdef\"|RETURN SubStr(s, 2.9, 2.9)", "bc"},
      {"FUNCTION T()|LOCAL s := \"abcdef\"|RETURN SubStr(s, 5, 10)", "ef"},
      {"FUNCTION T()|LOCAL n := 1|RETURN SubStr(n, 1)", "error 1: argument #0 error, expected C->N,  function substr"},
      // Trims take byte 32 only.
      {"FUNCTION T()|LOCAL s := \"  a b  \"|RETURN TSHOW(AllTrim(s)) + TSHOW(RTrim(s)) + TSHOW(LTrim(s))",
       "C:a bC:  a bC:a b  "},
      {"FUNCTION T()|LOCAL s := \"\tx\t\"|RETURN TSHOW(AllTrim(s))", "C:\tx\t"},
      {"FUNCTION T()|LOCAL n := 5|RETURN TSHOW(AllTrim(n))", "C:"},
      {"FUNCTION T()|LOCAL s := \"   \"|RETURN TSHOW(RTrim(s))", "C:"},
      {"FUNCTION T()|LOCAL s := \"aBc\"|RETURN Upper(s) + Lower(s)", "ABCabc"},
      {"FUNCTION T()|LOCAL s := \"abc\"|RETURN Len(s)", "3"},
      {"FUNCTION T()|RETURN Len(TARR(3))", "3"},
      {"FUNCTION T()|RETURN Len(TJSON())", "0"},
      {"FUNCTION T()|LOCAL n := 5|RETURN Len(n)", "error 1: argument error in function Len()"},
      {"FUNCTION T()|LOCAL s := \"  12.5abc\"|RETURN Val(s)", "12.5"},
      {"FUNCTION T()|LOCAL s := \"abc\"|RETURN Val(s)", "0"},
      {"FUNCTION T()|LOCAL s := \"1e3\"|RETURN Val(s)", "1000"},
      {"FUNCTION T()|LOCAL n := 12|RETURN StrZero(n, 5)", "00012"},
      {"FUNCTION T()|LOCAL n := -12|RETURN StrZero(n, 5)", "-0012"},
      {"FUNCTION T()|LOCAL n := 5|RETURN StrZero(n)", "000000000000000000000000000005"},
      {"FUNCTION T()|LOCAL n := 123456|RETURN StrZero(n, 5)", "*****"},
      {"FUNCTION T()|LOCAL n := 3.14159|RETURN StrZero(n, 8, 2)", "00003.14"},
      {"FUNCTION T()|LOCAL n := -1.5|RETURN StrZero(n, 4, 2)", "****"},
      {"FUNCTION T()|LOCAL s := \"x\"|RETURN StrZero(s, 3)",
       "error 1: argument #0 error, expected N or F->C,  function strzero"},
      // Constant calls: folded when saved, so the reloaded program holds the result.
      {"FUNCTION T()|RETURN SubStr(\"abcdef\", 2, 3)", "bcd"},
      {"FUNCTION T()|RETURN StrZero(12, 5)", "00012"},
      {"FUNCTION T()|RETURN Upper(\"abc\") + Lower(\"DEF\")", "ABCdef"},
  };
  RunTable(cases);
}

TEST_F(OperatorsHostTest, RoundInBothModes) {
  const std::vector<Case> cases = {
      {"FUNCTION T()|RETURN TSHOW(Round(2.5, 0))", "N:3"},
      {"FUNCTION T()|RETURN TSHOW(Round(-2.5, 0))", "N:-3"},
      {"FUNCTION T()|RETURN TSHOW(Round(1250, -2))", "N:1300"},
      {"FUNCTION T()|RETURN TSHOW(Round(1.005, 2))", "N:1.01"},
      {"FUNCTION T()|RETURN TSHOW(Round(0.285, 2))", "N:0.28999999999999998"},
  };
  for (bool mode : {true, false}) {
    bNewArithmetic = mode;
    RunTable(cases, mode ? "new arithmetic: " : "old arithmetic: ");
  }
}

// Upper and Lower go through the case table of the string code page.
TEST_F(OperatorsHostTest, CaseTablesByCodePage) {
  // Byte 0xFF is y with diaeresis in 1252 (upper 0x9F) and ya in 1251 (upper 0xDF).
  const char* source = "FUNCTION T()|LOCAL s := \"\xff\"|RETURN TSHOW(Upper(s))";
  const struct {
    int codePage;
    const char* prints;
  } cases[] = {{0, "C:\x9f"}, {1, "C:\xdf"}, {2, "C:\xff"}};
  for (const auto& c : cases) {
    glbUsedEncodingVar = c.codePage;
    RunTable({{source, c.prints}}, c.codePage == 0 ? "1252: " : c.codePage == 1 ? "1251: " : "none: ");
  }
}

// A constant call that fails when it is folded ends the save with the
// constants message, never with a wrong constant.
TEST_F(OperatorsHostTest, AFailingConstantCallEndsTheSave) {
  const std::string source = Lines("FUNCTION T()|RETURN Upper(1)");
  EXPECT_EQ(EngineHost(false).Run(source, "src/t.gdw", "T"),
            "error 1: argument #0 error, expected C->N,  function upper");
  std::string message;
  try {
    EngineHost(true).Run(source, "src/t.gdw", "T");
  } catch (tAssertException* e) {
    message = e->message ? e->message : "";
    delete e;
  }
  EXPECT_NE(message.find("ERROR IN CONSTANTS OPTIMIZATION ( Line 2 :"), std::string::npos) << message;
  EXPECT_NE(message.find("-- CHECK CONSTANT PARAMETERS INFORMED"), std::string::npos) << message;
}

}  // namespace

namespace {
// The applications keep loaded code as compiled: nothing is folded or
// specialised when the program is read back.
void RegisterBuiltinsUnoptimised(tPublicEnv* app) {
  RegisterBuiltins(app);
  app->baseFrame.keepAsCompiled = 1;
}
}  // namespace

// Read back without optimisation, the comparisons stay general (their NIL
// rules with them), constants are not folded, and the typed sums the type
// checker chose still run as their classes.
TEST_F(OperatorsHostTest, ReadBackUnoptimised) {
  EngineHost::prepareApp = RegisterBuiltinsUnoptimised;
  const std::vector<Case> cases = {
      {"FUNCTION T()|LOCAL a|RETURN a < 5", ".T."},
      {"FUNCTION T()|LOCAL a|RETURN a < \"x\"", ".T."},
      {"FUNCTION T()|LOCAL a|RETURN a = NIL", ".T."},
      {"FUNCTION T()|LOCAL o := TOBJ()|RETURN TSHOW(o = 1)", "L:F"},
      {"FUNCTION T()|RETURN TSHOW(\"ab\" + \"cd\")", "C:abcd"},
      {"FUNCTION T()|RETURN TSHOW(0.1 + 0.2)", "N:0.29999999999999999"},
      {"FUNCTION T()|RETURN TSHOW(7 / 0)", "N:0"},
      {"FUNCTION T()|LOCAL v|v := .T. .AND. TMARK(5)|RETURN TSHOW(v)", "N:5"},
      {"FUNCTION T()|RETURN SubStr(\"abcdef\", 2, 3)", "bcd"},
  };
  RunTable(cases);
}
