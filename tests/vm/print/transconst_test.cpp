// Values written as constant literals of the target languages: the quoting
// of texts, the splicing of line breaks, number digits, dates, NIL and
// logicals per language code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "vm/builtins/corefuncs.h"
#include "vm/print/translate.h"

namespace {

using Fill = std::function<void(tInstrVar&)>;

Fill Text(const char* text) {
  return [text](tInstrVar& v) { v = tString(text); };
}
Fill Number(double n) {
  return [n](tInstrVar& v) { v = n; };
}
Fill Logical(bool yes) {
  return [yes](tInstrVar& v) { v = static_cast<unsigned char>(yes ? 1 : 0); };
}
Fill Date(int year, int month, int day) {
  return [=](tInstrVar& v) { v = EncodeDate(year, month, day, 0, dateZero()); };
}
Fill Decimal(const char* text) {
  return [text](tInstrVar& v) {
    v.ValueType('F');
    v.get_tDecimal()->fromString(tString(text));
  };
}
Fill Nil() {
  return [](tInstrVar& v) { v.setNil(); };
}

// The literal after "x ", or "fails" when refused (the output must then be
// left as it was).
std::string Literal(const Fill& fill, int code) {
  tInstrVar value;
  fill(value);
  tString out("x ");
  if (!transConst(&value, static_cast<eLanguage>(code), out)) return std::string(out.Str()) == "x " ? "fails" : "fails, wrote";
  return out.Str() + 2;
}

struct Case {
  const char* what;
  Fill fill;
  std::vector<int> codes;
  const char* want;
};

void Check(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i)
    for (int code : cases[i].codes) EXPECT_EQ(Literal(cases[i].fill, code), cases[i].want) << cases[i].what << " code " << code;
}

const std::vector<int> kSql = {16, 17, 18, 19, 20};
const std::vector<int> kOthers = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};

TEST(TransConstTest, NumbersKeepFifteenSignificantDigits) {
  const Case cases[] = {
      {"integer", Number(5), {0, 13, 21}, "5"},
      {"fraction", Number(123.456), {13, 16}, "123.456"},
      {"negative", Number(-2.25), {3, 21}, "-2.25"},
      {"zero", Number(0), {13}, "0"},
      {"negative zero", Number(-0.0), {13}, "0"},
      {"below one", Number(0.5), {13}, "0.5"},
      {"one third", Number(1.0 / 3), {13, 21}, "0.333333333333333"},
      {"long integer part", Number(123456.7890123456), {13}, "123456.789012346"},
      {"decimal in its own scale", Decimal("10.50"), {3, 13, 16}, "10.50"},
  };
  Check(cases, std::size(cases));
}

TEST(TransConstTest, TextsAreQuotedSoTheyCannotEndTheirLiteral) {
  const Case cases[] = {
      {"plain text", Text("abc"), kOthers, "\"abc\""},
      {"plain text in SQL", Text("abc"), kSql, "'abc'"},
      {"single quote doubled in SQL and SQLite", Text("O'Brien"), {16, 17, 18, 19, 20, 21}, "'O''Brien'"},
      {"single quote kept between double quotes", Text("O'Brien"), {13, 3}, "\"O'Brien\""},
      {"double quote between single quotes", Text("say \"hi\""), {13, 0, 3}, "'say \"hi\"'"},
      {"double quote in SQLite", Text("say \"hi\""), {21}, "'say \"hi\"'"},
      // No delimiter of those languages holds both kinds.
      {"both quote kinds", Text("it's \"x\""), kOthers, "fails"},
      {"both quote kinds in SQL", Text("it's \"x\""), {17}, "'it''s \"x\"'"},
      {"empty text", Text(""), {13}, "\"\""},
      {"empty text in SQL", Text(""), {18}, "''"},
      {"carriage return", Text("\r"), {0, 3, 13, 21}, "CHR(13)"},
      {"carriage return in SQL", Text("\r"), kSql, "'\r'"},
      {"line feed", Text("\n"), {13}, "CHR(10)"},
      {"line break pair", Text("\r\n"), {13}, "CHR(13)+CHR(10)"},
      {"reversed pair", Text("\n\r"), {13}, "CHR(10)+CHR(13)"},
      {"tab", Text("\t"), {13, 21}, "CHR(9)"},
      {"line break inside", Text("a\r\nb"), {13}, "\"a\"+CHR(13)+CHR(10)+\"b\""},
      {"several breaks inside", Text("a\nb\rc\n\rd"), {3}, "\"a\"+CHR(10)+\"b\"+CHR(13)+\"c\"+CHR(10)+CHR(13)+\"d\""},
      {"break inside a single-quoted literal", Text("a\"\nb"), {13}, "'a\"'+CHR(10)+'b'"},
      {"break inside in SQLite", Text("it's\nx"), {21}, "'it''s'+CHR(10)+'x'"},
      {"break inside kept in SQL", Text("a\r\nb"), {16}, "'a\r\nb'"},
  };
  Check(cases, std::size(cases));
}

TEST(TransConstTest, DatesNilAndLogicalsByCode) {
  std::vector<int> all = kOthers;
  all.insert(all.end(), kSql.begin(), kSql.end());
  all.push_back(21);
  std::vector<int> noLogical = kSql;
  noLogical.insert(noLogical.end(), {6, 8, 9, 15});
  std::vector<int> noNil = kOthers;
  noNil.push_back(21);
  const Case cases[] = {
      {"date", Date(2024, 3, 1), all, "\"20240301\""},
      {"early year right-aligned", Date(812, 11, 9), {13}, "\" 8121109\""},
      {"NIL in SQL", Nil(), kSql, "NULL"},
      {"NIL elsewhere", Nil(), noNil, "fails"},
      {"true described", Logical(true), {0}, " true "},
      {"false described", Logical(false), {0}, " false "},
      {"true in xBase and source", Logical(true), {3, 7, 12, 13}, " .T. "},
      {"false in xBase and source", Logical(false), {3, 7, 12, 13}, " .F. "},
      {"true in IBM i and SQLite", Logical(true), {4, 5, 21}, " \"T\" "},
      {"false in IBM i and SQLite", Logical(false), {4, 5, 21}, " \"F\" "},
      {"true in C++", Logical(true), {10}, "True"},
      {"false in C++", Logical(false), {10}, "False"},
      {"true in c-tree", Logical(true), {11}, " 1 "},
      {"false in c-tree", Logical(false), {11}, " 0 "},
      {"logical without a form", Logical(true), noLogical, "fails"},
  };
  Check(cases, std::size(cases));
}

TEST(TransConstTest, ValuesWithoutALiteralFail) {
  tInstrVar array;
  array.ValueType('A');
  tString out("x");
  EXPECT_EQ(transConst(&array, static_cast<eLanguage>(13), out), 0);
  EXPECT_EQ(transConst(nullptr, static_cast<eLanguage>(13), out), 0);
  EXPECT_EQ(std::string(out.Str()), "x");
}

}  // namespace
