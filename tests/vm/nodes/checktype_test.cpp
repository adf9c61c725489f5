// The Yelk type checker and its type-pair tables, driven through a parser
// stand-in that answers the operands' letters and records the reports.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "stream_fixtures.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/checktype.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/values/namedvar.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/typecartesian.h"
#include "vm/nodes/vars.h"
#include "vm/nodes/yaccintf.h"

namespace {

// Answers the letter given to a node (else the node's own), reports as "(line) text".
class LetterParser : public tYaccClassAbs {
 public:
  void Init(const char*, tProgramAbs*, tPublicEnv*) override {}
  bool Parse(tString&) override { return true; }
  void setLineOffset(int) override {}
  int lineOffset() const override { return 0; }
  int currentLine() const override { return line; }
  void setCurrentLine(int l) override { line = l; }
  int errorColumn() const override { return 0; }
  void disableComplexityGuard() override {}
  void setMessagesSuppressed(bool) override {}
  int warningCount() const override { return 0; }
  const char* warning(int) const override { return ""; }
  int annotationDefinitionCount() const override { return 0; }
  const char* currentSourceName() const override { return ""; }
  char getDatatype(tInstrVar* node) override {
    if (auto found = letters.find(node); found != letters.end()) return found->second;
    const char letter = node ? node->currentLetter() : 'U';
    return letter ? letter : 'U';
  }
  int parseLine() const override { return line; }
  void typeError(int at, const char* text) override { reports.push_back("(" + std::to_string(at) + ") " + text); }

  std::map<tInstrVar*, char> letters;
  std::vector<std::string> reports;
  int line = 0;
};

using Reports = std::vector<std::string>;

// ---- The tables as written down -------------------------------------------------------------

// A table in the written form: a header row naming the second letters, a
// rule row, then one row per first letter ("**X**") with one cell per column,
// "-" for a refused pair.
class Grid {
 public:
  explicit Grid(const char* text) {
    std::istringstream lines(text);
    std::string line;
    std::vector<char> columns;
    while (std::getline(lines, line)) {
      std::vector<std::string> cells;
      std::istringstream parts(line);
      std::string cell;
      while (std::getline(parts, cell, '|')) {
        const auto first = cell.find_first_not_of(" *"), last = cell.find_last_not_of(" *");
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      }
      if (cells.size() < 3 || cells[1].rfind("---", 0) == 0) continue;
      if (columns.empty()) {
        for (size_t i = 2; i < cells.size(); ++i) columns.push_back(cells[i][0]);
        continue;
      }
      for (size_t i = 2; i < cells.size() && i - 2 < columns.size(); ++i)
        if (cells[i] != "-") result[cells[1][0]][columns[i - 2]] = cells[i][0];
    }
  }
  // Every pair of `firsts` with `seconds` gives `letter`.
  Grid& pairs(const char* firsts, const char* seconds, char letter) {
    for (const char* f = firsts; *f; ++f)
      for (const char* s = seconds; *s; ++s) result[*f][*s] = letter;
    return *this;
  }
  char at(char first, char second) const {
    auto row = result.find(first);
    if (row == result.end()) return 0;
    auto cell = row->second.find(second);
    return cell == row->second.end() ? 0 : cell->second;
  }

 private:
  std::map<char, std::map<char, char>> result;
};

const char* const kAssign = R"(
| left \ right | A | B | C | D | E | F | I | J | L | N | O | R | U | Y |
|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|
| **A** | A | - | - | - | - | - | - | - | - | - | - | - | U | - |
| **B** | - | B | - | - | - | - | - | - | - | - | - | - | U | - |
| **C** | - | - | C | - | - | - | - | - | - | - | - | - | U | - |
| **D** | - | - | - | D | - | - | - | - | - | - | - | - | U | - |
| **E** | - | - | - | - | E | - | I | - | - | N | - | - | U | - |
| **F** | - | - | - | - | - | F | - | - | - | - | - | - | F | - |
| **I** | - | - | - | - | - | - | I | - | - | N | - | - | U | - |
| **J** | - | - | - | - | - | - | - | J | - | - | - | - | U | - |
| **L** | - | - | - | - | - | - | - | - | L | - | - | - | U | - |
| **N** | - | - | - | - | E | F | I | - | - | N | - | - | U | - |
| **O** | - | - | - | - | - | - | - | - | - | - | O | - | U | - |
| **R** | - | - | - | - | - | - | - | - | - | - | - | R | U | - |
| **U** | A | B | C | D | E | F | I | J | L | N | O | R | U | Y |
| **Y** | - | - | - | - | - | - | - | - | - | - | - | - | U | Y |
)";

const char* const kAdd = R"(
| left \ right | C | D | E | I | N | U |
|---|---|---|---|---|---|---|
| **C** | C | - | - | - | - | C |
| **D** | - | D | - | D | D | D |
| **E** | - | - | E | E | N | N |
| **I** | - | D | E | I | N | N |
| **N** | - | D | N | N | N | N |
| **U** | C | D | E | I | N | U |
)";

const char* const kMul = R"(
| left \ right | E | I | N | U |
|---|---|---|---|---|
| **E** | E | E | N | N |
| **I** | E | I | N | N |
| **N** | N | N | N | N |
| **U** | N | N | N | N |
)";

const char* const kIf3 = R"(
| left \ right | A | B | C | D | E | F | G | I | J | L | N | O | R | U | Y |
|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|
| **A** | A | - | - | - | - | - | - | - | - | - | - | - | - | A | - |
| **B** | - | B | - | - | - | - | - | - | - | - | - | - | - | B | - |
| **C** | - | - | C | - | - | - | - | - | - | - | - | - | - | C | - |
| **D** | - | - | - | D | - | - | - | - | - | - | - | - | - | D | - |
| **E** | - | - | - | - | E | - | - | - | - | - | N | - | - | E | - |
| **F** | - | - | - | - | - | F | - | - | - | - | - | - | - | F | - |
| **G** | - | - | - | - | - | - | G | - | - | - | - | - | - | - | - |
| **I** | - | - | - | - | - | - | - | I | - | - | N | - | - | I | - |
| **J** | - | - | - | - | - | - | - | - | J | - | - | - | - | J | - |
| **L** | - | - | - | - | - | - | - | - | - | L | - | - | - | L | - |
| **N** | - | - | - | - | N | - | - | N | - | - | N | - | - | N | - |
| **O** | - | - | - | - | - | - | - | - | - | - | - | O | - | O | - |
| **R** | - | - | - | - | - | - | - | - | - | - | - | - | R | R | - |
| **U** | A | B | C | D | E | F | - | I | J | L | N | O | R | U | Y |
| **Y** | - | - | - | - | - | - | - | - | - | - | - | - | - | Y | Y |
)";

const char* const kArguments = R"(
| param \ arg | A | B | C | D | E | F | H | I | J | L | N | O | R | U | Y |
|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|
| **A** | A | - | - | - | - | - | - | - | - | - | - | - | - | A | - |
| **B** | - | B | - | - | - | - | - | - | - | - | - | - | - | B | - |
| **C** | - | - | C | - | - | - | - | - | - | - | - | - | - | C | - |
| **D** | - | - | - | D | - | - | - | - | - | - | - | - | - | D | - |
| **E** | - | - | - | - | E | - | - | I | - | - | N | - | - | E | - |
| **F** | - | - | - | - | - | F | - | - | - | - | - | - | - | F | - |
| **H** | A | B | C | D | E | F | H | I | J | L | N | O | R | H | Y |
| **I** | - | - | - | - | - | - | - | I | - | - | I | - | - | I | - |
| **J** | - | - | - | - | - | - | - | - | J | - | - | - | - | J | - |
| **L** | - | - | - | - | - | - | - | - | - | L | - | - | - | L | - |
| **N** | - | - | - | - | E | F | - | I | - | - | N | - | - | N | - |
| **O** | - | - | - | - | - | - | - | - | - | - | - | O | - | O | - |
| **R** | - | - | - | - | - | - | - | - | - | - | - | - | R | R | - |
| **U** | A | B | C | D | E | F | - | I | J | L | N | O | R | U | Y |
| **Y** | - | - | - | - | - | - | - | - | - | - | - | - | - | Y | Y |
)";

// The tables given as rules rather than grids.
Grid Shift() { return Grid("").pairs("INU", "INU", 'I'); }
Grid Logical() {
  Grid grid("");
  for (const char* right = "ABCDFIJLNORUY"; *right; ++right) grid.pairs("LNU", std::string(1, *right).c_str(), *right);
  return grid;
}
Grid Ordering() {
  Grid grid("");
  for (const char* same = "ABCDEFIJLNO"; *same; ++same) {
    const char pair[] = {*same, 0};
    grid.pairs(pair, pair, 'L');
  }
  return grid.pairs("EIN", "EIN", 'L').pairs("U", "ABCDEFIJLNOU", 'L').pairs("ABCDEFIJLNOU", "U", 'L');
}
Grid Diagonal(const char* letters) {
  Grid grid("");
  for (const char* x = letters; *x; ++x) {
    const char one[] = {*x, 0};
    grid.pairs(one, one, *x);
  }
  return grid;
}

std::string Incompatible(int line, char first, char second) {
  return "(" + std::to_string(line) + ") Incompatible types between " + first + " and " + second;
}
std::string Variadic(int line) { return "(" + std::to_string(line) + ") Invalid use of 'variadic' type"; }

class CheckTypeTest : public ::testing::Test {
 protected:
  // Two operand nodes on lines 3 and 4 with the given letters, and a result node.
  void Operands(char first, char second) {
    parser.letters = {{&left, first}, {&right, second}};
    parser.reports.clear();
    result = std::make_unique<tInstrVar>(9u);
  }

  LetterParser parser;
  tInstrVar left{3u};
  tInstrVar right{4u};
  std::unique_ptr<tInstrVar> result;
};

// Every letter pair of every two-operand table: accepted or not, the letter
// stamped on the node, and the reports, including the two of a variadic operand.
TEST_F(CheckTypeTest, TwoOperandTablesWalkEveryPair) {
  struct Table {
    const char* name;
    tTypeCartesian* table;
    Grid expected;
  };
  Table tables[] = {
      {"additive", &tTypeCartesian4AddArithmetic::instance(), Grid(kAdd)},
      {"multiplicative", &tTypeCartesian4MulArithmetic_1::instance(), Grid(kMul)},
      {"shift", &tTypeCartesian4MulArithmetic_2::instance(), Shift()},
      {"logical", &tTypeCartesian4Logical::instance(), Logical()},
      {"IIF", &tTypeCartesian4IF3::instance(), Grid(kIf3)},
  };
  for (Table& t : tables) {
    for (char l = 'A'; l <= 'Z'; ++l) {
      for (char r = 'A'; r <= 'Z'; ++r) {
        Operands(l, r);
        const char want = t.expected.at(l, r);
        ASSERT_EQ(t.table->entry(l, r), want) << t.name << " " << l << r;
        const bool accepted = t.table->check(&parser, result.get(), &left, &right);
        Reports reports;
        if (l == 'H') reports.push_back(Variadic(3));
        else if (r == 'H') reports.push_back(Variadic(4));
        if (l == 'H' || r == 'H' || !want) reports.push_back(Incompatible(3, l, r));
        EXPECT_EQ(accepted, reports.empty()) << t.name << " " << l << r;
        EXPECT_EQ(parser.reports, reports) << t.name << " " << l << r;
        EXPECT_EQ(result->currentLetter(), want ? want : 'U') << t.name << " " << l << r;
      }
    }
  }
}

// The assignment table and its two copies; RETURN speaks its own message.
TEST_F(CheckTypeTest, AssignmentFamilyWalksEveryPair) {
  const Grid expected(kAssign);
  for (char l = 'A'; l <= 'Z'; ++l) {
    for (char r = 'A'; r <= 'Z'; ++r) {
      const char want = expected.at(l, r);
      ASSERT_EQ(tTypeCartesian4Return::instance().entry(l, r), want) << l << r;
      ASSERT_EQ(tTypeCartesian4PropertyInitialValue::instance().entry(l, r), want) << l << r;

      Operands(l, r);
      Reports reports;
      if (l == 'H') reports.push_back(Variadic(3));
      else if (r == 'H') reports.push_back(Variadic(4));
      if (l == 'H' || r == 'H' || !want) reports.push_back(Incompatible(3, l, r));
      EXPECT_EQ(tTypeCartesian4Assign::instance().check(&parser, result.get(), &left, &right), reports.empty())
          << l << r;
      EXPECT_EQ(parser.reports, reports) << l << r;
      EXPECT_EQ(result->currentLetter(), want ? want : 'U') << l << r;

      Operands(l, r);
      const bool accepted = TheCheckType.checkType(12, &parser, nullptr, &left, &right);
      if (!reports.empty() && reports.back().find("Incompatible") != std::string::npos)
        reports.back() = std::string("(3) 'return': cannot convert from ") + r + " to " + l;
      EXPECT_EQ(accepted, reports.empty()) << l << r;
      EXPECT_EQ(parser.reports, reports) << l << r;

      // A property's initial value: the table only, no variadic test.
      Operands(l, r);
      EXPECT_EQ(TheCheckType.checkType(0, &parser, &right, l, r), want != 0) << l << r;
      EXPECT_EQ(parser.reports, want ? Reports{} : Reports{Incompatible(4, l, r)}) << l << r;
    }
  }
}

// The one-operand tables are read on their diagonal only.
TEST_F(CheckTypeTest, OneOperandTablesReadTheirDiagonal) {
  struct Table {
    const char* name;
    tTypeCartesian4Unary* table;
    const char* accepted;
  };
  const Table tables[] = {
      {"not", &tTypeCartesian4UnaryNot::instance(), "LU"},
      {"condition", &tTypeCartesian4Condition::instance(), "LU"},
      {"sign", &tTypeCartesian4UnarySign::instance(), "EFINU"},
      {"increment", &tTypeCartesian4Increment::instance(), "DINU"},
  };
  for (const Table& t : tables) {
    const Grid expected = Diagonal(t.accepted);
    for (char x = 'A'; x <= 'Z'; ++x) {
      for (char y = 'A'; y <= 'Z'; ++y) ASSERT_EQ(t.table->entry(x, y), expected.at(x, y)) << t.name << x << y;
      Operands(x, 'U');
      const bool ok = std::strchr(t.accepted, x) != nullptr;
      EXPECT_EQ(t.table->checkOperand(&parser, &left), ok) << t.name << x;
      Reports reports;
      if (x == 'H') reports.push_back(Variadic(3));
      if (!ok) reports.push_back(std::string("(3) Incompatible type ") + x);
      EXPECT_EQ(parser.reports, reports) << t.name << x;
      EXPECT_EQ(left.currentLetter(), 'U') << t.name << x;  // nothing stamped
    }
  }
}

TEST_F(CheckTypeTest, ArgumentTableWalksEveryPairWithoutReports) {
  const Grid expected(kArguments);
  for (char p = 'A'; p <= 'Z'; ++p) {
    for (char a = 'A'; a <= 'Z'; ++a) {
      for (int operation : {13, 14}) {
        EXPECT_EQ(TheCheckType.checkType(operation, nullptr, nullptr, p, a), expected.at(p, a) != 0) << p << a;
        EXPECT_EQ(TheCheckType.checkType(operation, &parser, &left, p, a), expected.at(p, a) != 0) << p << a;
      }
    }
  }
  EXPECT_TRUE(parser.reports.empty());
}

// The comparison tables through the checker's letter form: which node picks
// which table, the L stamped, and NIL compared with a sensitive letter.
TEST_F(CheckTypeTest, ComparisonTablesWalkEveryPair) {
  struct Table {
    const char* name;
    std::function<tInstrVar*()> make;
    Grid expected;
  };
  Table tables[] = {
      {"<", [] { return new tCompare(6u, 2); }, Ordering()},
      {">=", [] { return new tCompare(6u, 5); }, Ordering()},
      {"==", [] { return new tCompare(6u, 1); }, Ordering().pairs("H", "U", 'L').pairs("U", "H", 'L')},
      {"!=", [] { return new tCompare(6u, 6); }, Ordering().pairs("H", "U", 'L').pairs("U", "H", 'L')},
      {"$", [] { return new tInStr(6u, nullptr, nullptr); }, Grid("").pairs("CU", "CU", 'L')},
  };
  for (Table& t : tables) {
    for (char l = 'A'; l <= 'Z'; ++l) {
      for (char r = 'A'; r <= 'Z'; ++r) {
        std::unique_ptr<tInstrVar> node(t.make());
        parser.reports.clear();
        const char want = t.expected.at(l, r);
        EXPECT_EQ(TheCheckType.checkType(6, &parser, node.get(), l, r), want != 0) << t.name << l << r;
        EXPECT_EQ(parser.reports, want ? Reports{} : Reports{Incompatible(6, l, r)}) << t.name << l << r;
        EXPECT_EQ(node->currentLetter(), want ? 'L' : 'U') << t.name << l << r;
      }
    }
  }
  // Other nodes, and no node, are not compared.
  parser.reports.clear();
  tInstrVar plain(6u);
  EXPECT_TRUE(TheCheckType.checkType(6, &parser, &plain, 'C', 'N'));
  EXPECT_TRUE(TheCheckType.checkType(6, &parser, nullptr, 'C', 'N'));
  EXPECT_TRUE(parser.reports.empty());

  // a == NIL with a C operand: accepted, still reported; an O operand is silent.
  for (char letter : {'C', 'D', 'E', 'I', 'L', 'N', 'O', 'A'}) {
    tCompare compare(7u, 1);
    compare.left = new tInstrVar(7u);
    compare.right = new tNil(7u, 0, "NULL");
    parser.reports.clear();
    EXPECT_TRUE(TheCheckType.checkType(6, &parser, &compare, letter, 'U')) << letter;
    const bool sensitive = std::strchr("CDEILN", letter) != nullptr;
    EXPECT_EQ(parser.reports, sensitive ? Reports{Incompatible(7, letter, 'U')} : Reports{}) << letter;
  }
}

// NIL assigned to a target of a sensitive type is reported although the table
// takes it; a date plus a number with an untyped term is let through unless
// the sum has been recoded to 120.
TEST_F(CheckTypeTest, NilRuleAndDateSumException) {
  struct Case {
    const char* what;
    char target;
    std::function<tInstrVar*()> value;
    char valueLetter;
    bool accepted;
    Reports reports;
    char stamped;
  };
  const Case cases[] = {
      {"NIL to C", 'C', [] { return new tNil(5u, 0, "NULL"); }, 'U', true, {Incompatible(9, 'C', 'U')}, 'U'},
      {"NIL to N", 'N', [] { return new tNil(5u, 0, "NULL"); }, 'U', true, {Incompatible(9, 'N', 'U')}, 'U'},
      {"NIL to O", 'O', [] { return new tNil(5u, 0, "NULL"); }, 'U', true, {}, 'U'},
      {"NIL to F", 'F', [] { return new tNil(5u, 0, "NULL"); }, 'U', true, {}, 'F'},
      {"a number to D", 'D', [] { return new tInstrVar(5u); }, 'N', false, {Incompatible(3, 'D', 'N')}, 'U'},
      {"date sum to D", 'D', [] { return new tSum(5u, nullptr, nullptr); }, 'N', false, {}, 'U'},
      {"date difference to D", 'D', [] { return new tSub(5u, nullptr, nullptr); }, 'N', false, {}, 'U'},
      {"numeric sum to D", 'D', [] { return new tSumCoded<120>(5u, nullptr, nullptr); }, 'N', false,
       {Incompatible(3, 'D', 'N')}, 'U'},
      {"date sum to C", 'C', [] { return new tSum(5u, nullptr, nullptr); }, 'N', false, {Incompatible(3, 'C', 'N')}, 'U'},
  };
  for (const Case& c : cases) {
    std::unique_ptr<tInstrVar> value(c.value());
    parser.letters = {{&left, c.target}, {value.get(), c.valueLetter}};
    parser.reports.clear();
    tInstrVar node(9u);
    EXPECT_EQ(TheCheckType.checkType(0, &parser, &node, &left, value.get()), c.accepted) << c.what;
    EXPECT_EQ(parser.reports, c.reports) << c.what;
    EXPECT_EQ(node.currentLetter(), c.stamped) << c.what;
  }
  // Without a node the NIL report has line 0.
  parser.letters = {{&left, 'C'}};
  parser.reports.clear();
  tNil nil(5u, 0, "NULL");
  EXPECT_TRUE(tTypeCartesian4Assign::instance().check(&parser, nullptr, &left, &nil));
  EXPECT_EQ(parser.reports, Reports{Incompatible(0, 'C', 'U')});
}

// Arithmetic nodes take the code of their typed form when both operand types
// are known, and are read back as that form.
TEST_F(CheckTypeTest, ArithmeticNodesAreRecoded) {
  struct Case {
    int operation;
    std::function<tSum*()> make;
    char l, r;
    int code;
    const char* readBack;
  };
  const Case cases[] = {
      {1, [] { return new tSum(2u, nullptr, nullptr); }, 'I', 'I', 4004, "tSumDouble"},
      {1, [] { return new tSum(2u, nullptr, nullptr); }, 'E', 'N', 120, "tSumNumeric"},
      {1, [] { return new tSum(2u, nullptr, nullptr); }, 'N', 'N', 120, "tSumNumeric"},
      {1, [] { return new tSum(2u, nullptr, nullptr); }, 'I', 'U', 16, nullptr},
      {1, [] { return new tSum(2u, nullptr, nullptr); }, 'C', 'C', 16, nullptr},
      {1, [] { return new tSum(2u, nullptr, nullptr); }, 'D', 'N', 16, nullptr},
      {1, [] { return new tSub(2u, nullptr, nullptr); }, 'E', 'I', 4008, "tSubDouble"},
      {1, [] { return new tSub(2u, nullptr, nullptr); }, 'N', 'N', 17, nullptr},
      {2, [] { return new tMult(2u, nullptr, nullptr); }, 'I', 'E', 4006, "tMultDouble"},
      {2, [] { return new tMult(2u, nullptr, nullptr); }, 'U', 'I', 18, nullptr},
      {2, [] { return new tDiv(2u, nullptr, nullptr); }, 'E', 'E', 4007, "tDivDouble"},
      {2, [] { return new tDiv(2u, nullptr, nullptr); }, 'N', 'I', 19, nullptr},
      {2, [] { return new tMod(2u, nullptr, nullptr); }, 'I', 'I', 22, nullptr},
      {2, [] { return new tLeftShift(2u, nullptr, nullptr); }, 'N', 'N', 113, nullptr},
  };
  for (const Case& c : cases) {
    std::unique_ptr<tSum> node(c.make());
    node->setTerms(new tVarRefIdConst("A", 2), new tVarRefIdConst("B", 2));
    parser.letters = {{node->left, c.l}, {node->right, c.r}};
    TheCheckType.checkType(c.operation, &parser, node.get(), node->left, node->right);
    EXPECT_EQ(node->eType(), c.code) << c.l << c.r << " " << c.code;
    if (!c.readBack) continue;
    tPublicEnv env;
    std::unique_ptr<tInstrVar> loaded = ReadBack(Record(*node), &env);
    ASSERT_NE(loaded, nullptr);
    const std::string name = c.code == 4004   ? (dynamic_cast<tSumDouble*>(loaded.get()) ? "tSumDouble" : "")
                             : c.code == 120  ? (dynamic_cast<tSumNumeric*>(loaded.get()) ? "tSumNumeric" : "")
                             : c.code == 4008 ? (dynamic_cast<tSubDouble*>(loaded.get()) ? "tSubDouble" : "")
                             : c.code == 4006 ? (dynamic_cast<tMultDouble*>(loaded.get()) ? "tMultDouble" : "")
                                              : (dynamic_cast<tDivDouble*>(loaded.get()) ? "tDivDouble" : "");
    EXPECT_EQ(name, c.readBack) << c.code;
  }
  // Compound assignments check as their operator and keep their kind.
  tAssignSum add(nullptr);
  tInstrVar target(2u), value(2u);
  parser.letters = {{&target, 'I'}, {&value, 'I'}};
  parser.reports.clear();
  EXPECT_TRUE(TheCheckType.checkType(0, &parser, &add, &target, &value));
  EXPECT_EQ(add.eType(), 38);
  EXPECT_EQ(add.currentLetter(), 'I');
  tAssignMul mul(nullptr);
  parser.letters = {{&target, 'C'}, {&value, 'N'}};
  EXPECT_FALSE(TheCheckType.checkType(0, &parser, &mul, &target, &value));
  EXPECT_EQ(parser.reports, Reports{Incompatible(2, 'C', 'N')});
}

TEST_F(CheckTypeTest, TypeNamesAndTheirPreChecks) {
  struct Case {
    const char* name;
    bool noVariadic;
    bool ok;
    Reports reports;
  };
  const Case cases[] = {
      {"int", false, false, {"(8) Use Integer Type instead of Int Type.", "(8) Invalid Type int"}},
      {"FLOAT", false, false, {"(8) Use Double Type instead of Float Type.", "(8) Invalid Type FLOAT"}},
      {"char", false, false, {"(8) Use Character Type instead of Char Type.", "(8) Invalid Type char"}},
      {"block", false, false, {"(8) Use CodeBlock Type instead of Block Type.", "(8) Invalid Type block"}},
      {"Variadic", true, false, {"(8) Invalid use of 'variadic' type."}},
      {"variadic", false, true, {}},
      {"Customer", false, true, {"(8) Invalid Type Customer"}},
      {"VARIANT", false, true, {}},
      {"Integer", false, true, {}},
      {"", false, true, {}},
  };
  parser.line = 8;
  for (const Case& c : cases) {
    parser.reports.clear();
    EXPECT_EQ(TheCheckType.preChecking(&parser, c.name, c.noVariadic), c.ok) << c.name;
    EXPECT_EQ(parser.reports, c.reports) << c.name;
  }
  EXPECT_TRUE(TheCheckType.preChecking(&parser, nullptr, true));
  // Without a parser an unknown name is not reported.
  EXPECT_TRUE(TheCheckType.preChecking(nullptr, "Customer", true));

  const struct {
    const char* name;
    bool ok;
    Reports reports;
  } properties[] = {
      {"Customer", false, {"(8) Invalid Type Customer", "(8) Property must be of primitive type."}},
      {"Variant", true, {}},
      {"", true, {}},
      {"date", true, {}},
      {"int", false, {"(8) Use Integer Type instead of Int Type.", "(8) Invalid Type int"}},
      {"variadic", false, {"(8) Invalid use of 'variadic' type."}},
  };
  for (const auto& p : properties) {
    parser.reports.clear();
    EXPECT_EQ(TheCheckType.preCheckingProperty(&parser, p.name, true), p.ok) << p.name;
    EXPECT_EQ(parser.reports, p.reports) << p.name;
  }

  EXPECT_EQ(TheCheckType.getValType(nullptr), 'U');
  EXPECT_EQ(TheCheckType.getValType("Json"), 'J');
  EXPECT_EQ(TheCheckType.getValType("Customer"), 'U');
  EXPECT_EQ(TheCheckType.getContentType("DOUBLE"), 24);
  EXPECT_EQ(TheCheckType.getContentType("char"), 0);
}

TEST_F(CheckTypeTest, GroupsParametersDeclarationsAndMethods) {
  // A letter group, reported at the given line or the node's.
  parser.letters = {{&left, 'C'}};
  EXPECT_TRUE(TheCheckType.checkTypeGroup(&parser, &right, "INU", 0));
  EXPECT_FALSE(TheCheckType.checkTypeGroup(&parser, &left, "INU", 0));
  EXPECT_FALSE(TheCheckType.checkTypeGroup(&parser, &left, "INU", 12));
  EXPECT_EQ(parser.reports, (Reports{"(3) Incompatible type C", "(12) Incompatible type C"}));

  // Variadic parameters: one, last.
  struct Parms {
    const char* letters;
    Reports reports;
  };
  const Parms lists[] = {
      {"UH", {}},
      {"HU", {"(5) 'Variadic' parameter must be the last"}},
      {"HUH", {"(5) Too many parameters of 'variadic' type"}},
      {"", {}},
  };
  for (const Parms& p : lists) {
    tParmDef list(5u);
    for (const char* l = p.letters; *l; ++l) list.stats.Add(new tIdentifierTyped(5u, "P", *l));
    parser.reports.clear();
    EXPECT_EQ(TheCheckType.checkType(10, &parser, nullptr, &list), p.reports.empty()) << p.letters;
    EXPECT_EQ(parser.reports, p.reports) << p.letters;
  }
  EXPECT_TRUE(TheCheckType.checkType(10, &parser, nullptr, nullptr));

  // A typed declaration takes the type name's content type and a new descriptor.
  tCreateTypedVarIdConst creation(6u);
  creation.typeLetter = 'D';
  tInstrVar typeName(6u);
  typeName = tString("date");
  parser.reports.clear();
  EXPECT_TRUE(TheCheckType.checkType(11, &parser, nullptr, &creation, &typeName));
  EXPECT_EQ(creation.contentType, 7);
  ASSERT_NE(creation.descriptor, nullptr);
  EXPECT_EQ(creation.descriptor->typeID(), 1);
  // Without a type-name node the code stays and a descriptor is still made.
  tCreateTypedVarIdConst decimal(6u);
  decimal.typeLetter = 'F';
  decimal.contentType = 5;
  EXPECT_TRUE(TheCheckType.checkType(11, &parser, nullptr, &decimal, nullptr));
  EXPECT_EQ(decimal.contentType, 5);
  EXPECT_NE(decimal.descriptor, nullptr);
  tCreateTypedVarIdConst variadic(6u);
  variadic.typeLetter = 'H';
  parser.letters = {{&variadic, 'H'}};
  EXPECT_FALSE(TheCheckType.checkType(11, &parser, nullptr, &variadic, nullptr));
  EXPECT_EQ(parser.reports, Reports{"(6) A variable cannot be declared as 'variadic' type"});

  // A method implementation's return type against its declaration.
  tInterMethod method;
  method.line = 14;
  method.returnLetter = 'N';
  parser.reports.clear();
  EXPECT_TRUE(TheCheckType.checkMethodImpl(&parser, &method, 'N'));
  EXPECT_TRUE(TheCheckType.checkMethodImpl(&parser, nullptr, 'C'));
  EXPECT_FALSE(TheCheckType.checkMethodImpl(&parser, &method, 'C'));
  EXPECT_EQ(parser.reports, Reports{"(14) Return type ('C') is incompatible with its declaration ('N')."});

  // Operations without a check.
  for (int operation : {3, 6, 13, 99}) EXPECT_TRUE(TheCheckType.checkType(operation, &parser, &left, &left, &right));
  tInstrVar notUnary(2u);
  EXPECT_TRUE(TheCheckType.checkType(5, &parser, &notUnary, &left));
}

TEST_F(CheckTypeTest, InitialValuesByContentType) {
  struct Case {
    int contentType;
    bool applies;
    char letter;
  };
  const Case cases[] = {
      {1, true, 'C'},  {6, true, 'L'},  {7, true, 'D'},  {21, true, 'N'}, {24, true, 'N'}, {25, true, 'N'},
      {5, true, 'U'},  {10, true, 'U'}, {22, true, 'U'}, {26, true, 'U'}, {0, false, 'U'}, {23, false, 'U'},
      {2, false, 'U'}, {9, false, 'U'}, {27, false, 'U'},
  };
  for (const Case& c : cases) {
    tNamedVar var(0, "V", nullptr, 0);
    if (c.contentType == 7) {
      var.takeOwnContent();
      var.Content()->pType = rContentTypeFactory::CreateContentFor(7);
    }
    EXPECT_EQ(TheCheckType.initialize(&var, c.contentType), c.applies) << c.contentType;
    EXPECT_EQ(var.currentLetter(), c.letter) << c.contentType;
    switch (c.letter) {
      case 'C':
        EXPECT_STREQ(var.get_tString().Str(), "");
        break;
      case 'N':
      case 'L':
        EXPECT_EQ(var.get_vekdouble(), 0) << c.contentType;
        break;
      case 'D':
        EXPECT_EQ(var.get_vekdouble(), static_cast<double>(EncodeDate(1899, 12, 31, 1900, false)));
        EXPECT_EQ(static_cast<rContentTypeDateTime*>(var.Content()->pType)->valid, 1);
        break;
    }
  }
}

}  // namespace
