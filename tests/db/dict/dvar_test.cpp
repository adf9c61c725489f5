#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db_fixtures.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

class DVarTest : public HookedTest {
 protected:
  void TearDown() override {
    dCatalog::useByteNumbers = true;
    dVar::_tmpIgnoreDescr = false;
  }
};

TEST_F(DVarTest, NumbersGetTheSmallestStorageTheirSizeAllows) {
  const struct {
    int size, decimals, isSigned;
    bool byteNumbers;
    int expected;
  } cases[] = {
      {2, 0, 1, true, 3},   {2, 0, 1, false, 5},  {1, 0, 0, true, 4},  {2, 0, 0, false, 6}, {3, 0, 1, true, 5},
      {4, 0, 0, true, 6},   {5, 0, 1, true, 7},   {9, 0, 0, true, 8},  {10, 0, 1, true, 12}, {7, 2, 0, true, 11},
      {8, 1, 1, true, 12},  {12, 0, 1, true, 12}, {0, 0, 1, true, 3},
  };
  for (const auto& c : cases) {
    dCatalog::useByteNumbers = c.byteNumbers;
    EXPECT_EQ(GetBestNumType(c.size, c.decimals, c.isSigned), c.expected)
        << c.size << "," << c.decimals << "," << c.isSigned << " bytes " << c.byteNumbers;
  }
}

TEST_F(DVarTest, MasksAreMadeFromKindSizeAndDecimals) {
  const struct {
    int type, size, decimals;
    const char* expected;
  } cases[] = {
      {2, 10, 2, "Z.ZZZ.ZZZ.ZZ9,99"}, {2, 6, 0, "ZZZ.ZZ9"}, {2, 3, 0, "ZZZ"},     {2, 1, 0, "9"},
      {2, 2, 0, "Z9"},                {2, 4, 2, "Z.ZZ9,99"}, {9, 5, 0, "ZZ.ZZ9"}, {10, 7, 1, "Z.ZZZ.ZZ9,9"},
      {2, 0, 2, ""},                  {4, 8, 0, "99/99/99"}, {5, 8, 0, ""},       {6, 8, 0, "99/99/99"},
      {7, 8, 0, "99/99/99"},          {1, 10, 0, ""},        {11, 10, 0, ""},     {8, 1, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(dVar::genMask(static_cast<ABSTRACT_TYPE>(c.type), c.size, c.decimals)), c.expected)
        << c.type << "," << c.size << "," << c.decimals;
}

TEST_F(DVarTest, TheLargestValueHasSizeDigitsWithDecimalsAfterThePoint) {
  const struct {
    int size, decimals;
    double expected;
  } cases[] = {{3, 0, 999}, {4, 1, 99.9}, {5, 2, 99.99}, {1, 0, 9}, {2, 1, 0.9}, {0, 0, 0}, {3, 3, 999},
               {18, 0, 999999999999999999.0}};
  for (const auto& c : cases) {
    dNumber field("N", "", c.size, c.decimals, 8, CPP_TYPE{}, -1, -1);
    EXPECT_DOUBLE_EQ(field.MaxValue(), c.expected) << c.size << "," << c.decimals;
  }
  // Computed once: a later change of size does not show.
  dNumber field("N", "", 3, 0, 0, CPP_TYPE{}, -1, -1);
  EXPECT_EQ(field.MaxValue(), 999);
  field.size = 5;
  EXPECT_EQ(field.MaxValue(), 999);
}

TEST_F(DVarTest, KindsSetTheirCodesSizesAndMasks) {
  const struct {
    std::shared_ptr<dVar> field;
    int atype, ctype, size, decimals;
    const char* mask;
  } cases[] = {
      {std::make_shared<dAlpha>("  code ", "Code", 12, 8, -1, -1), 1, 1, 12, 0, ""},
      {std::make_shared<dNumber>("n", "", 6, 0, 8, CPP_TYPE{}, -1, -1), 2, 7, 6, 0, "ZZZ.ZZ9"},
      {std::make_shared<dNumber>("n", "", 6, 2, 0, static_cast<CPP_TYPE>(12), -1, -1), 2, 12, 6, 2, "ZZZ.ZZ9,99"},
      {std::make_shared<dMemo>("m", "", 40, 0, -1, -1), 11, 1, 40, 0, ""},
      {std::make_shared<dDate>("d", "", 0, -1, -1), 4, 8, 8, 0, "99/99/99"},
      {std::make_shared<dDateCtree>("d", "", 0, -1, -1), 7, 1, 8, 0, "99/99/99"},
      {std::make_shared<dLogical>("l", "", 0, -1, -1), 8, 4, 1, 0, ""},
      {std::make_shared<dImage>("i", "", 0, -1, -1), 14, 1, 10, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Str(c.field->Name()));
    EXPECT_EQ(c.field->AType(), c.atype);
    EXPECT_EQ(c.field->CType(), c.ctype);
    EXPECT_EQ(c.field->Size(), c.size);
    EXPECT_EQ(c.field->Decimals(), c.decimals);
    EXPECT_EQ(Str(c.field->Mask()), c.mask);
  }
  EXPECT_EQ(Str(cases[0].field->Name()), "CODE");
  EXPECT_FALSE(cases[0].field->isSigned()) << "a character field with bit 3 set";
  EXPECT_TRUE(cases[1].field->isSigned());
  EXPECT_TRUE(cases[1].field->isInt());
  EXPECT_FALSE(cases[2].field->isInt());
  EXPECT_TRUE(cases[3].field->isMemo());
  EXPECT_TRUE(cases[5].field->isDate());
  EXPECT_TRUE(cases[6].field->isLogical());
  EXPECT_TRUE(cases[7].field->isImage());
}

TEST_F(DVarTest, OffsetsReadWithMinusOneAndCopiesKeepTheGeneratedMask) {
  dFile table("T", "");
  auto* field = new dNumber("qty", "Quantity", 5, 0, 8, CPP_TYPE{}, 3, 7);
  table + field;
  EXPECT_EQ(field->OffSet(-1), 3);
  EXPECT_EQ(field->OffSet(12), 12);
  EXPECT_EQ(field->OffSet(-1), 12);
  EXPECT_EQ(field->Flags(9), 9);

  dFile other("U", "");
  dVar copy(field, &other);
  EXPECT_EQ(Str(copy.mask), "ZZ.ZZ9") << "the generated mask is stored";
  EXPECT_EQ(copy.FileDef(), &other);
  EXPECT_EQ(copy.MaxValue(), 99999);
  EXPECT_EQ(copy.FNumber(), 7);
  dVar same(*field);
  EXPECT_EQ(same.FileDef(), &table);
  EXPECT_EQ(Str(same.mask), "") << "the stored mask, empty";

  dVar::_tmpIgnoreDescr = true;
  dAlpha quiet("q", "Prompt", 3, 0, -1, -1);
  EXPECT_EQ(Str(quiet.Prompt()), "");
}

}  // namespace
}  // namespace Halvor::DB
