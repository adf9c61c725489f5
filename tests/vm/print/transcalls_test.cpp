// Built-in calls in the SQL of the connected database, with argument lists
// that bring their own parentheses as the 4GL statements' lists do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_fixtures.h"
#include "lib_base/assertexp.h"
#include "vm/nodes/funcall.h"
#include "vm/env/publicenv.h"

namespace {

// An argument that prints a fixed text, or fails when it has none.
class Piece : public tInstrVar {
 public:
  explicit Piece(const char* text_) : text(text_) {}
  bool translate(tLocalEnv*, eLanguage, const char*, tString& out) override {
    if (!text) return false;
    out += text;
    return true;
  }
  const char* text;
};

// The argument list of a 4GL statement: "(" elements ")".
class SqlArgs : public tStatList {
 public:
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override {
    tString inner;
    if (!tStatList::translate(frame, language, separator, inner)) return false;
    out += tString("(") + inner + ")";
    return true;
  }
};

struct SqlCase {
  const char* what;
  int code;
  const char* name;
  std::vector<const char*> args;
  const char* before;  // what the expression already holds
  bool result;
  const char* prints;  // the whole output afterwards
};

TEST(BuiltinSqlTranslation, NamesTheDatabasesSpellDifferently) {
  const SqlCase cases[] = {
      {"week day in SQL Server, earlier DATEPART untouched", 18, "WEEKDAY", {"a"}, "(DATEPART(x)", true,
       "(DATEPART(x)(DATEPART(dw,a)-1)"},
      {"week day in PostgreSQL", 19, "WEEKDAY", {"a"}, "", true, "(EXTRACT(dow from a)::int)"},
      {"week day elsewhere is the general rule", 17, "WEEKDAY", {"a"}, "", true, "WEEKDAY(a)"},
      {"MDY in Oracle", 16, "MDY", {"1", "2", "2024"}, "", true, "to_date('1,2,2024', 'MM,DD,YYYY')"},
      {"MDY in SQL Server", 18, "MDY", {"1", "2", "2024"}, "", true, "CONVERT(DATETIME,'1/2/2024', 102)"},
      {"MDY in PostgreSQL", 19, "MDY", {"1", "2", "2024"}, "", true, "to_date('1/2/2024', 'MMDDYY')"},
      {"MDY in DB2", 20, "MDY", {"1", "2", "2024"}, "", true, "MDY(1,2,2024)"},
      {"now in Informix", 17, "CURRENT", {}, "", true, "CURRENT YEAR TO SECOND"},
      {"now in DB2", 20, "CURRENT", {}, "", true, "TIMESTAMP(SUBSTR(CHAR(CURRENT TIMESTAMP),1,19))"},
      {"now in SQL Server", 18, "CURRENT", {}, "", true, "GETDATE()"},
      {"today in PostgreSQL", 19, "DATE", {}, "", true, "current_date"},
      {"4GL today in DB2", 20, "4GL_TODAY", {}, "", true, "CURRENT DATE"},
      {"today in Informix ignores its arguments", 17, "DATE", {nullptr}, "", true, "TODAY"},
      {"an argument that cannot print leaves the text", 18, "WEEKDAY", {nullptr}, "x", false, "x"},
  };
  for (const SqlCase& c : cases) {
    TestRegistry registry;
    FakeBuiltin* builtin = registry.Add(c.name, "", nullptr, true);
    auto* args = new SqlArgs();
    for (const char* piece : c.args) args->Add(new Piece(piece));
    tDirectFunctionCall call(1u, builtin, args);
    tString out(c.before);
    EXPECT_EQ(call.translate(registry.frame(), static_cast<eLanguage>(c.code), "  ", out), c.result) << c.what;
    EXPECT_STREQ(out.Str(), c.prints) << c.what;
  }
}

TEST(BuiltinSqlTranslation, SubstringsAreEvaluatedAtOnce) {
  const struct {
    const char* what;
    int kind;  // 0 text, 1 NIL, 2 number
    bool raises;
    const char* prints;
  } cases[] = {
      {"a text is quoted as it is", 0, false, "'ab'"},
      {"NIL is refused", 1, true, ""},
      {"a number is refused", 2, true, ""},
  };
  for (const auto& c : cases) {
    TestRegistry registry;
    const int kind = c.kind;
    FakeBuiltin* substr = registry.Add("4GLSUBSTR", "", [kind](tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* r) {
      if (kind == 0) *r = tString("ab");
      if (kind == 2) *r = 5.0;
    }, true);
    tDirectFunctionCall call(1u, substr, new SqlArgs());
    tString out;
    bool raised = false;
    try {
      call.translate(registry.frame(), static_cast<eLanguage>(16), ",", out);
    } catch (tAssertException* failure) {
      delete failure;
      raised = true;
    }
    EXPECT_EQ(raised, c.raises) << c.what;
    EXPECT_STREQ(out.Str(), c.prints) << c.what;
  }
}

}  // namespace
