#include "lib_base/decimal.h"  // before any other decNumber include

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lib_base/datetime.h"
#include "test_hooks.h"
#include "vm/values/codeblock.h"
#include "vm/env/datefrmt.h"
#include "vm/env/env.h"
#include "vm/builtins/funcs.h"
#include "vm/values/hashmap.h"
#include "vm/builtins/strfmt.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

class FuncsTest : public HookedTest {};

std::string Shown(tInstrVar& value, tLocalEnv* frame = nullptr) { return convStr(frame, &value).Str(); }

class DecimalsField : public FakeField {
 public:
  DecimalsField(int decimals_, double value) : FakeField("F", 'N'), decimals(decimals_) { number = value; }
  int Decimals() override { return decimals; }
  int decimals;
};

class SourceBody : public tCodeBlockRef {
 public:
  explicit SourceBody(const char* text_) { source = text_; }
};

TEST_F(FuncsTest, Numbers) {
  struct Case {
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {5, "5"},           {2.5, "2.5"},   {-0.0, "0"},         {1234567.5, "1234567.5"}, {1.0 / 3, "0.333333333333333"},
      {-12.75, "-12.75"}, {1e20, "100000000000000000000"}, {0.1, "0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    tInstrVar value;
    value = c.value;
    EXPECT_EQ(Shown(value), c.shown);
  }
  DecimalsField field(2, 3);
  tInstrVar bound;
  bound.assignFld(&field);
  EXPECT_EQ(Shown(bound), "3");
  field.number = 3.456;
  EXPECT_EQ(Shown(bound), "3.46");
}

TEST_F(FuncsTest, TextsLogicalsAndTheRest) {
  tInstrVar nil;
  EXPECT_EQ(Shown(nil), "NIL");
  EXPECT_EQ(convStr(nullptr, nullptr).Len(), 0);
  tInstrVar text;
  text = tString("a\0b", static_cast<unsigned char>(0), 3);
  EXPECT_EQ(Shown(text), "a b");
  tInstrVar empty;
  empty = tString("");
  EXPECT_EQ(Shown(empty), "");
  tInstrVar yes, no;
  yes = static_cast<unsigned char>(1);
  no = static_cast<unsigned char>(0);
  EXPECT_EQ(Shown(yes), ".T.");
  EXPECT_EQ(Shown(no), ".F.");
  tInstrVar array;
  array = new tVarList();
  EXPECT_EQ(Shown(array), "");
  tInstrVar records;
  records = new t4GLVarList();
  EXPECT_EQ(Shown(records), "");
  tInstrVar json;
  json = new tHashMap(nullptr);
  EXPECT_EQ(Shown(json), "J");

  tInstrVar block;
  auto* withSource = new tCodeBlock(nullptr);
  withSource->setBody(new SourceBody("{|x| x + 1}"));
  block.setCB(withSource);
  delete withSource;
  EXPECT_EQ(Shown(block), "{|x| x + 1}");
  tInstrVar compiled;
  tCodeBlock* without = MakeBlock([](tArray<tInstrVar>*, tInstrVar&) {});
  compiled.setCB(without);
  delete without;
  EXPECT_EQ(Shown(compiled), "");
}

TEST_F(FuncsTest, Decimals) {
  tInstrVar value;
  value.ValueType('F');
  ASSERT_TRUE(value.get_tDecimal()->fromString(tString("1.25")));
  EXPECT_EQ(Shown(value), "1,25");
  tPublicEnv app;
  EXPECT_EQ(Shown(value, &app.baseFrame), "1,25");
  app.set4GLDecimalSeparator('.');
  EXPECT_EQ(Shown(value, &app.baseFrame), "1.25");
}

TEST_F(FuncsTest, Dates) {
  tInstrVar date;
  date = EncodeDate(2020, 12, 31, 0, false);
  EXPECT_EQ(Shown(date), "2020/12/31");
  tInstrVar early;
  early = EncodeDate(812, 3, 4, 0, false);
  EXPECT_EQ(Shown(early), "812/03/04");

  tPublicEnv app;
  app.dbLanguage4GL = 0;  // a new environment says 17, one of the database codes
  EXPECT_EQ(Shown(date, &app.baseFrame), "12/31/20");
  tInstrVar stamp;
  stamp = EncodeDateTime(2020, 12, 31, 10, 30, 15, 250, 0, false);
  EXPECT_EQ(Shown(stamp, &app.baseFrame), "12/31/20");
  for (int code : {16, 20}) {
    app.dbLanguage4GL = code;
    EXPECT_EQ(Shown(stamp, &app.baseFrame), "2020/12/31 10:30:15:250");
    EXPECT_EQ(Shown(date, &app.baseFrame), "12/31/20");  // no time of day
  }
  app.dbLanguage4GL = 15;
  EXPECT_EQ(Shown(stamp, &app.baseFrame), "12/31/20");
  tInstrVar none;
  none = static_cast<long double>(0);
  app.dbLanguage4GL = 0;
  EXPECT_EQ(Shown(none, &app.baseFrame), "  /  /  ");  // day 0 is the empty date
}

TEST_F(FuncsTest, DatePictures) {
  struct Case {
    const char* picture;
    int y, m, d;
    const char* shown;
  };
  const Case cases[] = {
      {"dd/mm/yyyy", 2023, 3, 5, "05/03/2023"}, {"mm/dd/yy", 2023, 3, 5, "03/05/23"},
      {"dd/mm/yyyy", 0, 0, 0, "  /  /    "},   {"d.m.y", 2023, 12, 15, "*.*.3"},
      {"YYYY-MM-DD", 2023, 3, 5, "2023-03-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    tDateFrmtLst list(c.picture);
    tString out;
    list.format(nullptr, c.y, c.m, c.d, out);
    EXPECT_STREQ(out.Str(), c.shown);
  }
}

TEST_F(FuncsTest, StrFormatter) {
  struct Case {
    double value;
    int width, decimals;
    bool trim;
    const char* out;
  };
  const Case cases[] = {
      {2.5, 10, 2, false, "      2.50"}, {2.5, 10, 2, true, "      2.5"}, {3, 5, 2, true, " 3"},
      {1234.5, 4, 1, false, "****"},    {0.125, 6, 2, false, "  0.13"},  {-0.125, 6, 2, false, " -0.13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    tString out;
    STR(c.value, c.width, c.decimals, out, c.trim);
    EXPECT_STREQ(out.Str(), c.out);
  }
  tString nan;
  STR(std::nan(""), 10, 2, nan, false);
  EXPECT_STREQ(nan.Str(), "1.#IND");
}

// An array of texts, or of rows whose first element is the given text.
tInstrVar List(std::initializer_list<const char*> texts, bool rows) {
  tInstrVar value;
  auto* list = new tVarList();
  value = list;
  for (const char* text : texts) {
    tInstrVar* element = list->newEle();
    if (!rows) {
      *element = tString(text);
      continue;
    }
    auto* row = new tVarList();
    *element = row;
    *row->newEle() = tString(text);
    *row->newEle() = 1.0;
  }
  return tInstrVar(value);
}

TEST_F(FuncsTest, NamesInArrays) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> texts;
    bool rows;
    int found;
  };
  const Case cases[] = {
      {"NAME", {"other", "name  "}, false, 1},
      {"NAMEX", {"NAME"}, false, -1},
      {"NAMEX", {"NAME", "NAMEX"}, true, 0},
      {"name", {"NAME  "}, true, 0},
      {"NA", {"NAME"}, true, -1},
      {"ANY", {"   "}, true, 0},
      {"ANY", {}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tInstrVar list = List(c.texts, c.rows);
    EXPECT_EQ(StrInArray(c.name, list.get_tVarList()), c.found);
  }
  tInstrVar mixed;
  auto* list = new tVarList();
  mixed = list;
  *list->newEle() = 5.0;
  *list->newEle() = tString("name");
  EXPECT_EQ(StrInArray("NAME", list), 1);
}

TEST_F(FuncsTest, DateTimeWithMilliseconds) {
  tString out;
  DateTime2StrWithMills(EncodeDateTime(2021, 2, 3, 4, 5, 6, 789, 0, false), out);
  EXPECT_STREQ(out.Str(), "20210203 04:05:06.789");
}

}  // namespace
