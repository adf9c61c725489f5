// Comparisons, unary operators, increments, shifts and inline built-ins
// printed as Norel source, as C++ over the calculator and in the query
// dialects, over identifier, constant and NIL terms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/print/translate.h"

namespace {

tInstrVar* Id(const char* name = "A") { return new tIdentifier(1u, name); }
tInstrVar* Nil() { return new tNil(1u); }
tInstrVar* Num(const char* text) { return new tConst(1u, eConstNumber, text); }
tInstrVar* Text(const char* text) { return new tConst(1u, eConstText, text); }

// A term its dialect cannot express: it translates to the marker.
class Unsupported : public tInstrVar {
 public:
  bool translate(tLocalEnv*, eLanguage, const char*, tString& out) override {
    out += "#NOT_SUPPORTED#";
    return true;
  }
};

// The printed lines joined by "/".
std::string Joined(tSrcFile& out) {
  std::string joined;
  for (const char c : std::string(out.sprintf().Str())) joined += c == '\n' ? '/' : c;
  return joined;
}

// Norel text, "fails" when the node refuses.
std::string Norel(tInstrVar& node) {
  tSrcFile out;
  const bool ok = node.transNorel(nullptr, out);
  return ok ? Joined(out) : "fails: " + Joined(out);
}

// The C++ lines, then "|" and the pending value; "fails" when refused.
std::string Cpp(tInstrVar& node) {
  tSrcFile out;
  const bool ok = node.transCpp(nullptr, out);
  return (ok ? "" : "fails: ") + Joined(out) + "|" + out.expr.Str();
}

// The dialect text appended to `before`; "fails" when refused (the output
// must then be as it was).
std::string Sql(tInstrVar& node, int code, const char* separator = nullptr, const char* before = "") {
  tString out(before);
  if (!node.translate(nullptr, static_cast<eLanguage>(code), separator, out)) {
    EXPECT_STREQ(out.Str(), before) << "a refused translation left text behind, code " << code;
    return "fails";
  }
  return out.Str();
}

template <class T>
T* Compare(char kind, tInstrVar* left, tInstrVar* right) {
  auto* node = new T(1u, kind);
  node->setTerms(left, right);
  return node;
}

tUnary* Unary(char op, tInstrVar* operand) {
  auto* node = new tUnary(1u, op);
  node->operand = operand;
  return node;
}

template <class T>
T* Inline(std::initializer_list<tInstrVar*> args) {
  auto* node = new T();
  node->line = 1;
  int i = 0;
  for (tInstrVar* a : args) node->parms[i++] = a;
  return node;
}

class OperatorPrintersTest : public HookedTest {};

// ---- Comparisons -------------------------------------------------------------------------------

TEST_F(OperatorPrintersTest, ComparisonsAsNorelAndCpp) {
  const struct {
    char kind;
    const char* norel;
    const char* cpp;
  } cases[] = {
      {0, "A=NIL/", "eEq"},   {1, "A==NIL/", "eAEq"},  {2, "A<NIL/", "eLe"}, {3, "A<=NIL/", "eLeEq"},
      {4, "A>NIL/", "eGr"},   {5, "A>=NIL/", "eGrEq"}, {6, "A<>NIL/", "eDif"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<tCompare> node(Compare<tCompare>(c.kind, Id(), Nil()));
    EXPECT_EQ(Norel(*node), c.norel);
    // A constant is pushed; a NIL right term prints nothing and is not pushed.
    std::unique_ptr<tCompare> pushed(Compare<tCompare>(c.kind, Num("5"), Nil()));
    EXPECT_EQ(Cpp(*pushed), std::string("__rpnCalc.Enter(5);/__rpnCalc.Cmp(") + c.cpp + ");/|__rpnCalc.Use()");
  }
  // A left term that prints no C++ leaves nothing printed, and succeeds.
  std::unique_ptr<tCompare> byName(Compare<tCompare>(0, Id(), Num("5")));
  EXPECT_EQ(Cpp(*byName), "|");
  // Both constants pushed in order.
  std::unique_ptr<tCompare> both(Compare<tCompare>(2, Num("1"), Num("2")));
  EXPECT_EQ(Cpp(*both), "__rpnCalc.Enter(1);/__rpnCalc.Enter(2);/__rpnCalc.Cmp(eLe);/|__rpnCalc.Use()");
  // A failing term fails the Norel print.
  std::unique_ptr<tCompare> missing(Compare<tCompare>(0, Id(), nullptr));
  EXPECT_EQ(Norel(*missing), "fails: A=/");
}

TEST_F(OperatorPrintersTest, ComparisonsByDialect) {
  struct Case {
    char kind;
    int code;
    const char* before;
    const char* want;
  };
  const Case cases[] = {
      {2, 0, "", "A less than 5"},
      {3, 0, "", "A less or equal than 5"},
      {4, 0, "", "A greather than 5"},
      {6, 0, "x ", "x A not equal 5"},
      {2, 3, "x ", "A<5"},  // codes 3, 4, 5, 7, 9, 12 and 21 replace the output
      {1, 3, "", "A==5"},
      {6, 9, "", "A<>5"},
      {1, 7, "", "A=5"},
      {6, 12, "", "A<>5"},
      {5, 21, "x", "A >= 5"},
      {6, 21, "", "A != 5"},
      {0, 4, "", "A *EQ 5"},
      {1, 5, "", "A *EQ 5"},
      {3, 5, "", "A *LE 5"},
      {2, 16, "x ", "x A<5"},  // 16 to 20 append
      {6, 20, "", "A!=5"},
      {1, 17, "", "A=5"},
      {0, 1, "", "fails"},
      {0, 2, "", "fails"},
      {0, 6, "", "fails"},
      {0, 8, "", "fails"},
      {0, 10, "", "fails"},
      {0, 13, "", "fails"},
      {0, 22, "", "fails"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<tCompare> node(Compare<tCompare>(c.kind, Id(), Num("5")));
    EXPECT_EQ(Sql(*node, c.code, nullptr, c.before), c.want) << "kind " << int(c.kind) << " code " << c.code;
  }
  // NIL translates only in the SQL dialects; elsewhere the comparison fails.
  std::unique_ptr<tCompare> withNil(Compare<tCompare>(0, Id(), Nil()));
  EXPECT_EQ(Sql(*withNil, 16), "A=NULL");
  EXPECT_EQ(Sql(*withNil, 3, nullptr, "kept"), "fails");
}

TEST_F(OperatorPrintersTest, ComparisonLiteralRules) {
  // An empty literal compares as one blank under the orderings only.
  std::unique_ptr<tCompare> less(Compare<tCompare>(2, Id(), Text("")));
  const std::string emptyLiteral = Sql(*less, 3);
  EXPECT_TRUE(emptyLiteral == "A<\" \"" || emptyLiteral == "A<' '") << emptyLiteral;
  std::unique_ptr<tCompare> equal(Compare<tCompare>(0, Id(), Text("")));
  EXPECT_EQ(Sql(*equal, 3).find(' '), std::string::npos);
  // Code 7: "=" against a literal compares the prefix as long as the literal.
  std::unique_ptr<tCompare> prefix(Compare<tCompare>(0, Id(), Text("abc")));
  const std::string text = Sql(*prefix, 7);
  EXPECT_EQ(text.substr(0, 11), " left(A,3)=") << text;
  std::unique_ptr<tCompare> exact(Compare<tCompare>(1, Id(), Text("abc")));
  EXPECT_EQ(Sql(*exact, 7).substr(0, 2), "A=");
  // The marker of a term stands alone in 4, 5 and 21, appended.
  for (int code : {4, 5, 21}) {
    std::unique_ptr<tCompare> marked(Compare<tCompare>(0, new Unsupported(), Text("x")));
    EXPECT_EQ(Sql(*marked, code, nullptr, "kept "), "kept #NOT_SUPPORTED#");
    std::unique_ptr<tCompare> markedRight(Compare<tCompare>(2, Id(), new Unsupported()));
    EXPECT_EQ(Sql(*markedRight, code, nullptr, "kept "), "kept #NOT_SUPPORTED#");
  }
}

TEST_F(OperatorPrintersTest, ComparisonsForTheCTree) {
  const struct {
    char kind;
    tInstrVar* (*left)();
    tInstrVar* (*right)();
    const char* want;
  } cases[] = {
      {0, [] { return Num("1"); }, [] { return Num("2"); }, "1==2"},
      {6, [] { return Num("1"); }, [] { return Num("2"); }, "1!=2"},
      {1, [] { return Num("1"); }, [] { return Num("2"); }, "fails"},
      {2, [] { return Text("ab"); }, [] { return Text("abcd"); }, "strncmp(\"ab\",\"abcd\",4)<0"},
      {1, [] { return Text("ab"); }, [] { return Text("cd"); }, "strncmp(\"ab\",\"cd\",2)==0"},
      {1, [] { return Text("ab"); }, [] { return Text("abcd"); }, "0"},
      {0, [] { return Num("1"); }, [] { return Text("ab"); }, "fails"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<tCompare> node(Compare<tCompare>(c.kind, c.left(), c.right()));
    EXPECT_EQ(Sql(*node, 11), c.want) << "kind " << int(c.kind);
  }
}

// ---- Unary, increments, shifts -------------------------------------------------------------------

TEST_F(OperatorPrintersTest, UnaryOperators) {
  const struct {
    char op;
    const char* norel;
    const char* cppOperation;
  } forms[] = {{0, "+ (A)/", "UnaryPlus"}, {1, "- (A)/", "UnaryMinus"}, {2, ".not. (NIL)/", "UnaryNot"}};
  for (const auto& f : forms) {
    std::unique_ptr<tUnary> node(Unary(f.op, f.op == 2 ? Nil() : Id()));
    EXPECT_EQ(Norel(*node), f.norel);
    // An operand without C++ prints nothing; a constant is pushed first.
    EXPECT_EQ(Cpp(*node), "|");
    std::unique_ptr<tUnary> pushed(Unary(f.op, Num("5")));
    EXPECT_EQ(Cpp(*pushed), std::string("__rpnCalc.Enter(5);/__rpnCalc.") + f.cppOperation + "();/|__rpnCalc.Use()");
  }
  std::unique_ptr<tUnary> unknown(Unary(3, Id()));
  EXPECT_EQ(Norel(*unknown), "fails: ");
  EXPECT_EQ(Cpp(*unknown), "fails: |");
  EXPECT_EQ(Sql(*unknown, 3), "fails");

  // plus, minus, .NOT. of the identifier A by code.
  const struct {
    int code;
    const char* texts[3];
  } dialects[] = {
      {0, {"+A", "-A", " not A"}},
      {3, {"+A", "-A", ".not.(A)"}},
      {7, {"+A", "-A", ".not.(A)"}},
      {12, {"+A", "-A", ".not.(A)"}},
      {11, {"+A", "-A", "!(A)"}},
      {4, {" *CAT (A)", " -A", " *NOT (A)"}},
      {5, {" *CAT (A)", " -A", " *NOT (A)"}},
      {21, {" || (A)", " -A", " NOT (A)"}},
      {16, {"+A", "-A", " not A"}},
      {20, {"+A", "-A", " not A"}},
      {1, {"fails", "fails", "fails"}},
      {8, {"fails", "fails", "fails"}},
  };
  for (const auto& d : dialects)
    for (char op = 0; op < 3; ++op) {
      std::unique_ptr<tUnary> node(Unary(op, Id()));
      EXPECT_EQ(Sql(*node, d.code), d.texts[static_cast<int>(op)]) << "op " << int(op) << " code " << d.code;
    }
  // The marker in the operand stands alone in 4, 5 and 21.
  for (int code : {4, 5, 21}) {
    std::unique_ptr<tUnary> marked(Unary(0, new Unsupported()));
    EXPECT_EQ(Sql(*marked, code), "#NOT_SUPPORTED#");
  }
  // In the SQL dialects the prefix is written first and stays when the
  // operand fails; elsewhere a failing operand leaves the output alone.
  std::unique_ptr<tUnary> failing(Unary(1, Unary(3, Id())));
  tString out;
  EXPECT_FALSE(failing->translate(nullptr, static_cast<eLanguage>(16), nullptr, out));
  EXPECT_STREQ(out.Str(), "-");
  EXPECT_EQ(Sql(*failing, 3), "fails");
}

TEST_F(OperatorPrintersTest, IncrementsAndShifts) {
  const struct {
    bool decrement;
    char position;
    const char* norel;
    const char* cpp;
  } cases[] = {
      {false, 0, "++A/", "PreIncr"},
      {false, 1, "A++/", "PosIncr"},
      {true, 0, "--A/", "PreDecr"},
      {true, 1, "A--/", "PosDecr"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<tIncr> node(c.decrement ? new tDecr() : new tIncr());
    node->line = 1;
    node->position = c.position;
    node->operand = Id();
    EXPECT_EQ(Norel(*node), c.norel);
    EXPECT_EQ(Cpp(*node), std::string("__rpnCalc.") + c.cpp + "();/|__rpnCalc.Use()");
    delete node->operand;
    node->operand = Num("5");
    EXPECT_EQ(Cpp(*node), std::string("__rpnCalc.EnterRef(5);/__rpnCalc.") + c.cpp + "();/|__rpnCalc.Use()");
    for (int code : {0, 3, 16, 21}) EXPECT_EQ(Sql(*node, code), "fails");
  }
  tLeftShift left(1u, Id(), Nil());
  tRightShift right(1u, Num("8"), Id("B"));
  EXPECT_EQ(Norel(left), "(A) << (NIL)/");
  EXPECT_EQ(Norel(right), "(8) >> (B)/");
  EXPECT_EQ(Cpp(left), "fails: |");
  for (int code : {0, 3, 16, 21}) {
    EXPECT_EQ(Sql(left, code), "fails");
    EXPECT_EQ(Sql(right, code), "fails");
  }
}

// ---- Inline built-ins --------------------------------------------------------------------------

TEST_F(OperatorPrintersTest, InlineBuiltinsAsNorelAndCpp) {
  std::unique_ptr<tInstrVar> two(Inline<tSubStrTwoParms>({Id(), Nil()}));
  EXPECT_EQ(Norel(*two), " substr(A,NIL)/");
  std::unique_ptr<tInstrVar> three(Inline<tSubStrThreeParms>({Id(), Num("1"), Num("2")}));
  EXPECT_EQ(Norel(*three), " substr(A,1,2)/");
  // Missing optional slots print nothing.
  std::unique_ptr<tInstrVar> zero(Inline<tStrZero>({Id(), nullptr, nullptr}));
  EXPECT_EQ(Norel(*zero), " strzero(A)/");
  std::unique_ptr<tInstrVar> failing(Inline<tTrim>({Unary(3, Id())}));
  EXPECT_EQ(Norel(*failing), "fails:  alltrim(/");

  const struct {
    tInstrVar* node;
    const char* norel;
    const char* operation;
  } each[] = {
      {Inline<tTrim>({Id()}), " alltrim(A)/", "Trim"},     {Inline<tRTrim>({Id()}), " rtrim(A)/", "RTrim"},
      {Inline<tLTrim>({Id()}), " ltrim(A)/", "LTrim"},     {Inline<tUpper>({Id()}), " upper(A)/", "Upper"},
      {Inline<tLower>({Id()}), " lower(A)/", "Lower"},     {Inline<tLen>({Id()}), " len(A)/", "Len"},
      {Inline<tRound>({Id(), Nil()}), " round(A,NIL)/", "Round"}, {Inline<tVal>({Id()}), " val(A)/", "Val"},
  };
  for (const auto& e : each) {
    std::unique_ptr<tInstrVar> node(e.node);
    EXPECT_EQ(Norel(*node), e.norel);
    // Identifier and NIL arguments push nothing.
    EXPECT_EQ(Cpp(*node), std::string("__rpnCalc.") + e.operation + "();/|__rpnCalc.Use()");
  }
  EXPECT_EQ(Cpp(*two), "__rpnCalc.Substr2();/|__rpnCalc.Use()");
  EXPECT_EQ(Cpp(*three), "__rpnCalc.Enter(1);/__rpnCalc.Enter(2);/__rpnCalc.Substr3();/|__rpnCalc.Use()");
  EXPECT_EQ(Cpp(*zero), "__rpnCalc.StrZero();/|__rpnCalc.Use()");
  // An inline argument leaves its value on the stack: no Enter for it.
  std::unique_ptr<tInstrVar> nested(Inline<tRound>({Inline<tLen>({Num("7")}), Num("2")}));
  EXPECT_EQ(Cpp(*nested),
            "__rpnCalc.Enter(7);/__rpnCalc.Len();/__rpnCalc.Enter(2);/__rpnCalc.Round();/|__rpnCalc.Use()");
}

TEST_F(OperatorPrintersTest, InlineBuiltinsByDialect) {
  using Make = tInstrVar* (*)();
  const Make trim = [] { return static_cast<tInstrVar*>(Inline<tTrim>({Id()})); };
  const Make rtrim = [] { return static_cast<tInstrVar*>(Inline<tRTrim>({Id()})); };
  const Make ltrim = [] { return static_cast<tInstrVar*>(Inline<tLTrim>({Id()})); };
  const Make upper = [] { return static_cast<tInstrVar*>(Inline<tUpper>({Id()})); };
  const Make lower = [] { return static_cast<tInstrVar*>(Inline<tLower>({Id()})); };
  const Make len = [] { return static_cast<tInstrVar*>(Inline<tLen>({Id()})); };
  const Make round = [] { return static_cast<tInstrVar*>(Inline<tRound>({Id(), Num("2")})); };
  const Make val = [] { return static_cast<tInstrVar*>(Inline<tVal>({Id()})); };
  // The identifier upper-cases the whole output outside the SQL dialects.
  const Make valOfNumber = [] { return static_cast<tInstrVar*>(Inline<tVal>({Num("5")})); };
  const Make zero = [] { return static_cast<tInstrVar*>(Inline<tStrZero>({Id(), Num("5"), nullptr})); };
  const Make sub2 = [] { return static_cast<tInstrVar*>(Inline<tSubStrTwoParms>({Id(), Num("2")})); };
  const Make sub3 = [] { return static_cast<tInstrVar*>(Inline<tSubStrThreeParms>({Id(), Num("1"), Num("2")})); };
  const Make subMarked = [] {
    return static_cast<tInstrVar*>(Inline<tSubStrTwoParms>({new Unsupported(), Num("2")}));
  };
  struct Case {
    const char* name;
    Make make;
    int code;
    const char* want;
  };
  const Case cases[] = {
      {"alltrim", trim, 3, " TRIM(A)"},       {"alltrim", trim, 4, " TRIM(A)"},
      {"alltrim", trim, 21, " TRIM(A)"},      {"alltrim", trim, 8, "A"},
      {"alltrim", trim, 16, "fails"},         {"rtrim", rtrim, 12, " RTRIM(A)"},
      {"rtrim", rtrim, 4, "fails"},           {"ltrim", ltrim, 7, " LTRIM(A)"},
      {"upper", upper, 4, " UPPER(A)"},       {"upper", upper, 5, "#NOT_SUPPORTED#"},
      {"upper", upper, 8, "A"},               {"lower", lower, 3, " LOWER(A)"},
      {"lower", lower, 21, "fails"},          {"len", len, 18, " LEN(A)"},
      {"len", len, 11, " strlen(A)"},         {"len", len, 16, " LENGTH(A)"},
      {"len", len, 5, "#NOT_SUPPORTED#"},     {"len", len, 21, "fails"},
      {"round", round, 17, " ROUND(A,2)"},    {"round", round, 4, " ROUND(A;2)"},
      {"round", round, 21, "fails"},          {"val", val, 3, "VAL(A)"},
      {"val", valOfNumber, 11, "atof(5)"},            {"val", val, 16, "fails"},
      {"strzero", zero, 3, " STRZERO(A,5)"},  {"strzero", zero, 7, "; STRZERO(A,5)"},
      {"strzero", zero, 5, "#NOT_SUPPORTED#"}, {"strzero", zero, 16, "fails"},
      {"substr", sub2, 3, " SUBSTR(A,2)"},    {"substr", sub3, 12, " SUBSTR(A,1,2)"},
      {"substr", sub3, 4, "%SST(A 1 2)"},     {"substr", sub3, 21, " SUBSTR(A;1;2)"},
      {"substr", sub2, 8, "A"},               {"substr", sub2, 16, "fails"},
      {"substr", subMarked, 21, "#NOT_SUPPORTED#"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<tInstrVar> node(c.make());
    EXPECT_EQ(Sql(*node, c.code, ";", "x"), std::string(c.want == std::string("fails") ? "" : "x") + c.want)
        << c.name << " code " << c.code;
  }
  // A failing argument fails the call and leaves the output as it was.
  std::unique_ptr<tInstrVar> nilArgument(Inline<tTrim>({Nil()}));
  EXPECT_EQ(Sql(*nilArgument, 3, nullptr, "kept"), "fails");
  EXPECT_EQ(Sql(*nilArgument, 16), "fails");
}

// The argument lists of the bases in the dialects no function uses.
TEST_F(OperatorPrintersTest, InlineArgumentLists) {
  class Lister : public tThreeParmInstr {
   public:
    std::string List(int code, int slots, const char* separator) {
      tString out;
      forced = slots;
      return translateArguments(nullptr, static_cast<eLanguage>(code), separator, out) ? out.Str() : "fails";
    }
    int slotCount() override { return forced; }
    int forced = 3;
  };
  Lister node;
  node.parms[0] = Id();
  node.parms[1] = Id("B");
  node.parms[2] = Id("C");
  EXPECT_EQ(node.List(10, 1, ";"), "A");
  EXPECT_EQ(node.List(10, 3, ";"), "A,B,C");
  EXPECT_EQ(node.List(11, 1, ";"), "(A");
  EXPECT_EQ(node.List(11, 2, ";"), "fails");
  EXPECT_EQ(node.List(16, 3, ";"), "(A,B;C");
  EXPECT_EQ(node.List(3, 3, ";"), "(A,B,C");
  EXPECT_EQ(node.List(5, 3, nullptr), "(ABC");
  delete node.parms[2];
  node.parms[2] = nullptr;
  EXPECT_EQ(node.List(10, 3, ";"), "fails");
  EXPECT_EQ(node.List(3, 3, ";"), "(A,B");
}

}  // namespace

// ---- Arithmetic and logical operators ---------------------------------------------------------

namespace {

template <class T>
std::unique_ptr<tSum> Binary(tInstrVar* left, tInstrVar* right) {
  return std::unique_ptr<tSum>(new T(1u, left, right));
}

std::unique_ptr<tSum> ByOperator(const std::string& op, tInstrVar* l, tInstrVar* r) {
  if (op == "+") return Binary<tSum>(l, r);
  if (op == "-") return Binary<tSub>(l, r);
  if (op == "*") return Binary<tMult>(l, r);
  if (op == "/") return Binary<tDiv>(l, r);
  if (op == "%") return Binary<tMod>(l, r);
  if (op == "^") return Binary<tPow>(l, r);
  if (op == "$") return Binary<tInStr>(l, r);
  if (op == ".or.") return Binary<tOr>(l, r);
  return Binary<tAnd>(l, r);
}

tStatList* ListOf(std::initializer_list<tInstrVar*> nodes) {
  auto* list = new tStatList(1u);
  for (tInstrVar* node : nodes) list->Add(node);
  return list;
}

}  // namespace

TEST_F(OperatorPrintersTest, BinaryOperatorsAsNorel) {
  // With A and NIL, then with an expression list on each side: the flag makes
  // it print as one comma-separated expression.
  const struct {
    const char* op;
    const char* plain;
    const char* lists;
  } cases[] = {
      {"+", "A+NIL/", "A, B+C, D/"},
      {"-", "A-NIL/", "A, B-C, D/"},
      {"*", "(A) * (NIL)/", "(A, B) * (C, D)/"},
      {"/", "(A) / (NIL)/", "(A, B) / (C, D)/"},
      {"%", "(A) % (NIL)/", "(A; B) % (C; D)/"},
      {"^", "(A) ^ (NIL)/", "(A; B) ^ (C; D)/"},
      {"$", "(A) $ (NIL)/", "(A; B) $ (C, D)/"},
      {".or.", "(A) .or. (NIL)/", "(A, B) .or. (C, D)/"},
      {".and.", "A .and. NIL/", "(A, B) .and. (C, D)/"},
  };
  tPublicEnv app;
  for (const auto& c : cases) {
    auto plain = ByOperator(c.op, Id(), Nil());
    EXPECT_EQ(Norel(*plain), c.plain) << c.op;
    auto lists = ByOperator(c.op, ListOf({Id("A"), Id("B")}), ListOf({Id("C"), Id("D")}));
    tSrcFile out;
    EXPECT_TRUE(lists->transNorel(&app.baseFrame, out)) << c.op;
    EXPECT_EQ(Joined(out), c.lists) << c.op;
    EXPECT_EQ(app.baseFrame.exprListFlag, 0) << c.op;
  }
  // .AND. keeps the grouping of an .OR. term; a failing term fails the print.
  auto grouped = Binary<tAnd>(Binary<tOr>(Id("A"), Id("B")).release(), Binary<tOr>(Id("C"), Id("D")).release());
  EXPECT_EQ(Norel(*grouped), "((A) .or. (B)) .and. ((C) .or. (D))/");
  auto failing = Binary<tSum>(Id(), Unary(3, Id()));
  EXPECT_EQ(Norel(*failing), "fails: A+/");
}

TEST_F(OperatorPrintersTest, BinaryOperatorsAsCpp) {
  const struct {
    const char* op;
    const char* operation;
  } cases[] = {{"+", "Sum"}, {"-", "Sub"}, {"*", "Mul"}, {"/", "Div"}, {"%", "Mod"}, {"^", "Pow"}, {"$", "InStr"}};
  for (const auto& c : cases) {
    auto both = ByOperator(c.op, Num("1"), Num("2"));
    EXPECT_EQ(Cpp(*both),
              std::string("__rpnCalc.Enter(1);/__rpnCalc.Enter(2);/__rpnCalc.") + c.operation + "();/|__rpnCalc.Use()");
    // A right term without C++ is not pushed; a left one stops the print.
    auto nilRight = ByOperator(c.op, Num("1"), Nil());
    EXPECT_EQ(Cpp(*nilRight), std::string("__rpnCalc.Enter(1);/__rpnCalc.") + c.operation + "();/|__rpnCalc.Use()");
    auto byName = ByOperator(c.op, Id(), Num("2"));
    EXPECT_EQ(Cpp(*byName), "|");
  }
  // The right term of .AND. and .OR. is computed inside a condition.
  auto conj = Binary<tAnd>(Num("1"), Num("2"));
  EXPECT_EQ(Cpp(*conj),
            "__rpnCalc.Enter(1);/if( (vekboolean) __rpnCalc )/{/    __rpnCalc.Enter(2);/    __rpnCalc.And();/}/|"
            "__rpnCalc.Use()");
  auto disj = Binary<tOr>(Num("1"), Nil());
  EXPECT_EQ(Cpp(*disj), "__rpnCalc.Enter(1);/if( !(vekboolean) __rpnCalc )/{/    __rpnCalc.Or();/}/|__rpnCalc.Use()");
  auto skipped = Binary<tOr>(Id(), Num("2"));
  EXPECT_EQ(Cpp(*skipped), "|");
}

TEST_F(OperatorPrintersTest, BinaryOperatorsByDialect) {
  struct Case {
    const char* op;
    int code;
    const char* want;
  };
  const Case cases[] = {
      {"+", 0, "A+B"},          {"+", 3, "A+B"},         {"+", 6, "A+B"},
      {"+", 16, "A+B"},         {"+", 4, "A *CAT B"},    {"+", 5, "A *CAT B"},
      {"+", 21, "A || B"},      {"+", 8, "A,B"},         {"+", 1, "fails"},
      {"+", 9, "fails"},        {"-", 0, "A-B"},         {"-", 11, "A-B"},
      {"-", 20, "A-B"},         {"-", 4, "fails"},       {"-", 21, "fails"},
      {"*", 3, "(A)*(B)"},      {"*", 21, "fails"},      {"/", 12, "(A)/(B)"},
      {"/", 6, "fails"},        {"^", 3, "(A)^(B)"},     {"^", 7, "(A)^(B)"},
      {"^", 0, "fails"},        {"^", 16, "fails"},      {"%", 0, "fails"},
      {"%", 3, "fails"},        {"%", 16, "fails"},      {"$", 3, "(A)$(B)"},
      {"$", 4, " (B) *CT (A)"}, {"$", 5, " %NONNULL(B \" \") *CT A"},
      {"$", 21, " INSTR(B,A) > 0  AND LENGTH(A) > 0  AND LENGTH(B) > 0 "},
      {"$", 0, "fails"},        {".or.", 0, "A or B"},   {".or.", 18, "A or B"},
      {".or.", 3, "(A).or.(B)"}, {".or.", 4, "(A) *OR (B)"}, {".or.", 21, "(A) OR (B)"},
      {".or.", 9, "A .or. B"},  {".or.", 8, "fails"},    {".and.", 0, "(A) and (B)"},
      {".and.", 17, "(A) and (B)"}, {".and.", 3, "A.and.B"}, {".and.", 21, "A AND B"},
      {".and.", 5, "A *AND B"}, {".and.", 9, ""},        {".and.", 8, "fails"},
  };
  for (const Case& c : cases) {
    auto node = ByOperator(c.op, Id("A"), Id("B"));
    EXPECT_EQ(Sql(*node, c.code), c.want) << c.op << " code " << c.code;
  }
  // The marker of a term stands alone where the dialect uses it; .AND. keeps
  // it as a term unless both terms are the marker.
  for (const char* op : {"+", "$", ".or.", ".and."}) {
    auto node = ByOperator(op, new Unsupported(), Id("B"));
    EXPECT_EQ(Sql(*node, 21, nullptr, "x "),
              std::string("x #NOT_SUPPORTED#") + (std::string(op) == ".and." ? " AND B" : ""))
        << op;
    auto both = ByOperator(op, new Unsupported(), new Unsupported());
    EXPECT_EQ(Sql(*both, 4), "#NOT_SUPPORTED#") << op;
  }
}

// A literal as the constant printer writes it in the dialect.
std::string Literal(tInstrVar* constant, int code) {
  std::unique_ptr<tInstrVar> owned(constant);
  tString text;
  transConst(constant, static_cast<eLanguage>(code), text);
  return text.Str();
}

TEST_F(OperatorPrintersTest, DialectRulesOfTheTermsTypesAndConstants) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<tSum>()> make;
    int code;
    std::string want;
  };
  const std::string a21 = Literal(Text("a"), 21), abc21 = Literal(Text("abc"), 21);
  const std::string t11 = Literal(new tConst(1u, eConstLogical, "T"), 11);
  const std::string f11 = Literal(new tConst(1u, eConstLogical, "F"), 11);
  const Case cases[] = {
      // c-tree: texts join into one literal, numbers add, mixed types refuse.
      {"texts joined", [] { return Binary<tSum>(Text("ab"), Text("cd")); }, 11, "\"abcd\""},
      {"numbers added", [] { return Binary<tSum>(Num("1"), Num("2")); }, 11, "1+2"},
      {"text and number", [] { return Binary<tSum>(Text("ab"), Num("2")); }, 11, "fails"},
      {"logical .or.",
       [] { return Binary<tOr>(new tConst(1u, eConstLogical, "T"), new tConst(1u, eConstLogical, "F")); },
       11, "(" + t11 + ")||(" + f11 + ")"},
      {"logical .and.",
       [] { return Binary<tAnd>(new tConst(1u, eConstLogical, "T"), new tConst(1u, eConstLogical, "F")); }, 11,
       "(" + t11 + ")&&(" + f11 + ")"},
      {"number .and.", [] { return Binary<tAnd>(Num("1"), new tConst(1u, eConstLogical, "F")); }, 11, "fails"},
      // $ in SQLite: no LENGTH condition for a constant term.
      {"$ of constants", [] { return Binary<tInStr>(Text("a"), Text("abc")); }, 21,
       " INSTR(" + abc21 + "," + a21 + ") > 0 "},
      {"$ of a constant left", [] { return Binary<tInStr>(Text("a"), Id("B")); }, 21,
       " INSTR(B," + a21 + ") > 0  AND LENGTH(B) > 0 "},
      {"$ of a quoted left", [] { return Binary<tInStr>(Text("a\"b"), Id("B")); }, 5,
       "B *CT (" + Literal(Text("a\"b"), 5) + ")"},
      // .AND.: a true constant adds nothing in 4, 5 and 21; untranslatable
      // terms drop out in 0 and the SQL dialects.
      {"true constant left", [] { return Binary<tAnd>(new tConst(1u, eConstLogical, "T"), Id("B")); }, 21, "B"},
      {"true constant right", [] { return Binary<tAnd>(Id("A"), Num("2")); }, 4, "A"},
      {"false constant", [] { return Binary<tAnd>(Id("A"), Num("0")); }, 21, "A AND 0"},
      {"both true", [] { return Binary<tAnd>(Num("1"), new tConst(1u, eConstLogical, "T")); }, 21, "fails"},
      {"untranslatable left", [] { return Binary<tAnd>(Unary(3, Id()), Id("B")); }, 0, "(B)"},
      {"untranslatable both", [] { return Binary<tAnd>(Unary(3, Id()), Unary(3, Id())); }, 16, ""},
      {"an .OR. term grouped", [] { return Binary<tAnd>(Binary<tOr>(Id("A"), Id("B")).release(), Id("C")); }, 3,
       "((A).or.(B)).and.C"},
      {"an .OR. term in SQLite", [] { return Binary<tAnd>(Id("C"), Binary<tOr>(Id("A"), Id("B")).release()); }, 21,
       "C AND ((A) OR (B))"},
  };
  for (const Case& c : cases) {
    auto node = c.make();
    EXPECT_EQ(Sql(*node, c.code), c.want) << c.name;
  }
}
