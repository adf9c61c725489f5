#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db_fixtures.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

class AFldTest : public HookedTest {};

// A field of the given storage holding a text or a number.
std::unique_ptr<BoundField> Holding(int ctype, int atype, int size, int decimals, int flags, const char* text,
                                    double number = 0) {
  auto f = std::make_unique<BoundField>(ctype, atype, size, decimals, flags);
  if (text)
    *f->field = text;
  else
    *f->field = number;
  return f;
}

TEST_F(AFldTest, NullValuesByKind) {
  const struct {
    const char* what;
    int ctype, atype, size, decimals, flags;
    const char* text;
    double number;
    bool null;
  } cases[] = {
      {"empty day number", 8, 4, 8, 0, 0, "", 0, true},
      {"empty day count (1900/00/00)", 8, 5, 8, 0, 0, "", 0, true},
      {"a date", 8, 4, 8, 0, 0, "2024/03/09", 0, false},
      {"blanks", 1, 1, 5, 0, 0, "   ", 0, true},
      {"a letter", 1, 1, 5, 0, 0, " x", 0, false},
      {"unsigned 0", 8, 2, 9, 0, 0, nullptr, 0, true},
      {"signed 7", 7, 2, 5, 0, 8, nullptr, 7, false},
      {"double 0", 12, 2, 10, 2, 8, nullptr, 0, true},
      {"double 0.5", 12, 2, 10, 2, 8, nullptr, 0.5, false},
      {"twelve digits kept as a double", 12, 2, 12, 0, 8, nullptr, 0, true},
  };
  for (const auto& c : cases) {
    auto f = Holding(c.ctype, c.atype, c.size, c.decimals, c.flags, c.text, c.number);
    EXPECT_EQ(f->field->isNull(), c.null) << c.what;
  }
}

TEST_F(AFldTest, ComparisonsByKindAndArgument) {
  auto text = Holding(1, 1, 2, 0, 0, "AB");
  tString longer("ABC"), lower("AA"), same("AB");
  EXPECT_LT(text->field->Cmp(longer), 0) << "a common prefix: the shorter is smaller";
  EXPECT_GT(text->field->Cmp(lower), 0);
  EXPECT_EQ(text->field->Cmp(same), 0);
  EXPECT_LT(text->field->Cmp("ABC"), 0);

  auto whole = Holding(7, 2, 5, 0, 8, nullptr, 12);
  EXPECT_EQ(whole->field->Cmp("12abc"), 0) << "a signed whole number reads the text's leading digits";
  EXPECT_EQ(whole->field->Cmp(13), -1);
  EXPECT_EQ(whole->field->Cmp(11u), 1);
  EXPECT_EQ(whole->field->Cmp(12L), 0);
  EXPECT_EQ(whole->field->Cmp(-1L), 1);

  auto counter = Holding(8, 2, 5, 0, 0, nullptr, 12);
  EXPECT_EQ(counter->field->Cmp("12.4"), -1) << "an unsigned number reads the text as a decimal";
  auto big = Holding(8, 2, 10, 0, 0, nullptr, 4000000000.0);
  EXPECT_EQ(big->field->Cmp(4000000000L), 0) << "widened without sign";
  EXPECT_EQ(big->field->Cmp(3999999999L), 1);

  auto money = Holding(12, 2, 10, 2, 8, nullptr, 1.0);
  EXPECT_EQ(money->field->Cmp(1.004), -1);
  EXPECT_EQ(money->field->Cmp(1.0004), 0) << "rounded to one decimal more than the field's";
  EXPECT_EQ(money->field->Cmp(0.9996), 0);

  auto sameDate = Holding(8, 4, 8, 0, 0, "2024/03/09");
  auto dayNumber = Holding(8, 4, 8, 0, 0, "2024/03/09");
  auto ctreeDate = Holding(1, 7, 8, 0, 0, "2024/03/09");
  EXPECT_EQ(dayNumber->field->Cmp(sameDate->field.get()), 0);
  EXPECT_LT(dayNumber->field->Cmp(ctreeDate->field.get()), 0) << "another kind of date compares as text";
  EXPECT_EQ(dayNumber->field->Cmp(static_cast<aFld*>(nullptr)), 0);
}

TEST_F(AFldTest, AssignmentFromAnotherFieldFollowsThisFieldsKind) {
  auto ctreeDate = Holding(1, 7, 8, 0, 0, "2024/03/09");
  auto date = Holding(8, 4, 8, 0, 0, "");
  *date->field = static_cast<aFld*>(ctreeDate->field.get());
  EXPECT_EQ(Str(date->field->toStr()), "2024/03/09");

  auto count = Holding(7, 2, 6, 0, 8, nullptr, 42);
  auto text = Holding(1, 1, 6, 0, 0, "");
  *text->field = static_cast<aFld*>(count->field.get());
  EXPECT_EQ(Str(text->field->toStr()), "    42");

  auto decimal = Holding(12, 2, 6, 1, 8, nullptr, 3.7);
  auto whole = Holding(7, 2, 6, 0, 8, nullptr, 0);
  *whole->field = static_cast<aFld*>(decimal->field.get());
  EXPECT_EQ(whole->field->toLong(), 3) << "cut, not rounded";
  auto natural = Holding(8, 2, 6, 0, 0, nullptr, 0);
  *natural->field = static_cast<aFld*>(decimal->field.get());
  EXPECT_EQ(natural->field->toULong(), 3u);
  auto money = Holding(12, 2, 8, 2, 8, nullptr, 0);
  *money->field = static_cast<aFld*>(count->field.get());
  EXPECT_DOUBLE_EQ(money->field->toDbl(), 42);
  *money->field = static_cast<aFld*>(nullptr);
  EXPECT_DOUBLE_EQ(money->field->toDbl(), 42);
}

TEST_F(AFldTest, DatesAndNegativeNumbersFormatThroughThePicture) {
  auto date = Holding(8, 4, 8, 0, 0, "2024/03/09");
  EXPECT_EQ(Str(date->field->Format(nullptr)), "09/03/24") << "day, month, year through the generated mask";
  EXPECT_EQ(Str(date->field->Format("99/99")), "03/24") << "month and year for five characters";

  auto money = Holding(12, 2, 7, 2, 8, nullptr, -12.5);
  EXPECT_EQ(Str(money->field->Format("ZZZ9,99")), " -12,50");
  auto positive = Holding(12, 2, 7, 2, 8, nullptr, 12.5);
  EXPECT_EQ(Str(positive->field->Format("ZZZ9,99")), "  12,50");

  auto text = Holding(1, 1, 4, 0, 0, "ab");
  EXPECT_EQ(Str(text->field->Format(nullptr)), "ab  ") << "no mask: the text";
  EXPECT_EQ(text->field->Width(), 4);
  EXPECT_EQ(money->field->Width(), 12) << "the length of the generated mask Z.ZZZ.ZZ9,99";
  money->definition.mask = "999";
  EXPECT_EQ(money->field->Width(), 3);
}

}  // namespace
}  // namespace Halvor::DB
