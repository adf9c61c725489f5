// Expression texts compiled by the application and translated into the
// query and filter languages of the table drivers, from running programs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "host_builtin.h"
#include "tests/support/engine_host.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

// What the built-in TRANS() translates, set by the test before each run.
int gCode = 0;
std::string gExpression;
const char* gSeparator = nullptr;
unsigned char gStrict = 0;

void RegisterBuiltins(tPublicEnv* app) {
  static HostBuiltin* all[] = {
      // The translation, or "fails" when refused (adding " wrote" when
      // something was written).
      new HostBuiltin("TRANS", [](tPublicEnv* a, tStatList*, tInstrVar* r) {
        tString out;
        a->strictTranslation = gStrict;
        if (a->translate(static_cast<eLanguage>(gCode), gExpression.c_str(), gSeparator, out))
          *r = out;
        else
          *r = tString(out.Len() == 0 ? "fails" : "fails wrote");
      }),
  };
  for (HostBuiltin* f : all) app->baseFrame.func(f, 0);
}

class TranslateHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override {
    EngineHost::prepareApp = nullptr;
    gSeparator = nullptr;
    gStrict = 0;
  }

  std::string Translate(int code, const std::string& expression) {
    gCode = code;
    gExpression = expression;
    EngineHost host(false);
    return host.Run("FUNCTION U_T()\nRETURN TRANS()\n", "trans.yelk", "U_T");
  }
};

struct Case {
  int code;
  const char* expression;
  const char* want;
};

// Constant terms and expressions of them: variables print through their
// own nodes.
TEST_F(TranslateHostTest, OperatorsPerLanguage) {
  const Case cases[] = {
      // Concatenation and sums.
      {3, "1 + 2", "1+2"},
      {16, "1 + 2", "1+2"},
      {4, "'a' + 'b'", "\"a\" *CAT \"b\""},
      {21, "'a' + 'b'", "'a' || 'b'"},
      {8, "1 + 2", "1,2"},
      {11, "'ab' + 'cd'", "\"abcd\""},
      {11, "'ab' + 2", "fails"},
      {17, "(4 - 1) * 2 / 5", "((4-1)*(2))/(5)"},
      // Powers only in the xBase-like languages, the remainder nowhere.
      {3, "2 ^ 3", "(2)^(3)"},
      {7, "2 ^ 3", "(2)^(3)"},
      {12, "2 ^ 3", "(2)^(3)"},
      {16, "2 ^ 3", "fails"},
      {21, "2 ^ 3", "fails"},
      {3, "5 % 2", "fails"},
      {21, "5 % 2", "fails"},
      // The substring test; a term that is no constant must not be empty.
      {21, "'a' $ 'abc'", " INSTR('abc','a') > 0 "},
      {21, "('x' + 'a') $ 'abc'", " INSTR('abc','x' || 'a') > 0  AND LENGTH('x' || 'a') > 0 "},
      {3, "'a' $ 'abc'", "(\"a\")$(\"abc\")"},
      {4, "'a' $ 'abc'", " (\"abc\") *CT (\"a\")"},
      // Conjunctions and disjunctions.
      {4, "'a' $ 'b' .AND. 'c' $ 'd'", " (\"b\") *CT (\"a\") *AND  (\"d\") *CT (\"c\")"},
      {21, ".F. .AND. .F.", " \"F\"  AND  \"F\" "},
      {21, ".T. .AND. .F.", " \"F\" "},
      {21, ".T. .AND. .T.", "fails"},
      {5, ".F. .OR. .T.", "( \"F\" ) *OR ( \"T\" )"},
      {0, ".F. .OR. .T.", " false  or  true "},
      {11, ".T. .AND. .F.", "( 1 )&&( 0 )"},
      {11, ".T. .OR. .F.", "( 1 )||( 0 )"},
      {3, ".F. .AND. .T.", " .F. .and. .T. "},
      // In the description and SQL a term that cannot be expressed drops
      // out of a conjunction.
      {0, "5 % 2 .AND. .T.", "( true )"},
      {16, "1 + 1 .AND. 5 % 2", "(1+1)"},
      {16, "5 % 2 .AND. 5 % 2", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Translate(c.code, c.expression), c.want) << c.code << ": " << c.expression;
}

TEST_F(TranslateHostTest, ConstantsAndRefusals) {
  const Case cases[] = {
      {13, "123.456", "123.456"},
      {16, "\"O'Brien\"", "'O''Brien'"},
      {21, "\"O'Brien\"", "'O''Brien'"},
      {13, "\"O'Brien\"", "\"O'Brien\""},
      {3, "'say \"hi\"'", "'say \"hi\"'"},
      {18, "NIL", "NULL"},
      {21, "NIL", "fails"},
      {21, ".T.", " \"T\" "},
      {16, ".T.", "fails"},
      // A text that does not compile translates to nothing.
      {21, "1 +", "fails"},
  };
  for (const Case& c : cases) EXPECT_EQ(Translate(c.code, c.expression), c.want) << c.code << ": " << c.expression;
}

TEST_F(TranslateHostTest, StrictTranslationKeepsEveryTermOfAConjunction) {
  EXPECT_EQ(Translate(21, "'a' $ 'b' .AND. 5 % 2"), " INSTR('b','a') > 0 ");
  EXPECT_EQ(Translate(4, "5 % 2 .AND. 'a' $ 'b'"), " (\"b\") *CT (\"a\")");
  gStrict = 1;
  EXPECT_EQ(Translate(21, "'a' $ 'b' .AND. 5 % 2"), "fails");
  EXPECT_EQ(Translate(4, "5 % 2 .AND. 'a' $ 'b'"), "fails");
  EXPECT_EQ(Translate(21, ".F. .AND. .F."), " \"F\"  AND  \"F\" ");
}

TEST_F(TranslateHostTest, TheSeparatorFollowsEachElementButTheLast) {
  gSeparator = ",";
  EXPECT_EQ(Translate(21, "(1, 'a', 2)"), "1,'a',2");
}

// The SQLite filters select the rows the expression selects.
TEST_F(TranslateHostTest, SqliteFiltersRunOnARealDatabase) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE t(NAME TEXT, QTY REAL, CODE TEXT);"
                         "INSERT INTO t VALUES('O''Brien', 3, 'ab'), ('Smith', 1, 'xa'), ('Lee', 5, 'zz');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Constant filters select every row or none.
  const struct {
    const char* expression;
    const char* rows;
  } cases[] = {
      {"('a' + 'b') $ 'xaby' .AND. 5 > 2", "Lee O'Brien Smith"},
      {".T. .AND. 'b' $ 'abc' .AND. 'ab' + 'c' == 'abc'", "Lee O'Brien Smith"},
      {"'d' $ 'abc' .OR. 'e' $ 'abc'", ""},
      {"'abc' == 'ab' + 'c' .AND. .F.", ""},
      {"\"O'Brien\" == \"O'Brien\"", "Lee O'Brien Smith"},
      // A value cannot end its literal and widen the filter.
      {"\"x' OR 1=1 --\" == 'y'", ""},
  };
  gSeparator = ",";
  for (const auto& c : cases) {
    const std::string filter = Translate(21, std::string("(") + c.expression + ")");
    ASSERT_NE(filter, "fails") << c.expression;
    const std::string query = "SELECT NAME FROM t WHERE " + filter + " ORDER BY NAME";
    std::string rows;
    char* error = nullptr;
    const int rc = sqlite3_exec(
        db, query.c_str(),
        [](void* sink, int, char** values, char**) {
          auto* out = static_cast<std::string*>(sink);
          if (!out->empty()) *out += " ";
          *out += values[0] ? values[0] : "NULL";
          return 0;
        },
        &rows, &error);
    EXPECT_EQ(rc, SQLITE_OK) << query << ": " << (error ? error : "");
    sqlite3_free(error);
    EXPECT_EQ(rows, c.rows) << query;
  }
  sqlite3_close(db);
}

}  // namespace
