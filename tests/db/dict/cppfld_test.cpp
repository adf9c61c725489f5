#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "db_fixtures.h"
#include "lib_base/datetime.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

class CppFldTest : public HookedTest {};

std::string RawBytes(BoundField& f) {
  return std::string(static_cast<const char*>(f.field->GetAddr()), static_cast<size_t>(f.field->ImplSize()));
}

template <class T>
std::string BytesOf(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string FloatBits(uint32_t bits) { return BytesOf(bits); }
std::string DoubleBits(uint64_t bits) { return BytesOf(bits); }

// toNull twice, toMin twice, toMax twice: the stored bytes after each pair
// and the six change answers.
TEST_F(CppFldTest, LowestHighestAndEmptyValuesByStorage) {
  const struct {
    int ctype, atype, size, decimals, flags;
    std::string empty, lowest, highest;
    std::vector<bool> changes;
  } cases[] = {
      {1, 1, 3, 0, 0, "   ", std::string(3, '\0'), "\xFF\xFF\xFF", {1, 0, 1, 0, 1, 0}},
      {3, 2, 2, 0, 8, BytesOf<int8_t>(0), BytesOf<int8_t>(-127), BytesOf<int8_t>(99), {0, 0, 1, 0, 1, 0}},
      {4, 2, 2, 0, 0, BytesOf<uint8_t>(0), BytesOf<uint8_t>(0), BytesOf<uint8_t>(99), {0, 0, 0, 0, 1, 0}},
      {5, 2, 4, 0, 8, BytesOf<int16_t>(0), BytesOf<int16_t>(0), BytesOf<int16_t>(9999), {0, 0, 0, 0, 1, 0}},
      {6, 2, 4, 0, 0, BytesOf<uint16_t>(0), BytesOf<uint16_t>(0), BytesOf<uint16_t>(9999), {0, 0, 0, 0, 1, 0}},
      {7, 2, 9, 0, 8, BytesOf<int32_t>(0), BytesOf<int32_t>(INT_MIN), BytesOf<int32_t>(999999999), {0, 0, 1, 0, 1, 0}},
      {8, 2, 9, 0, 0, BytesOf<uint32_t>(0), BytesOf<uint32_t>(0), BytesOf<uint32_t>(999999999), {0, 0, 0, 0, 1, 0}},
      {11, 2, 6, 2, 0, BytesOf<float>(0), FloatBits(0xFF7FC99Eu), BytesOf<float>(999.99f), {0, 0, 1, 0, 1, 0}},
      // The change test rounds the old value: the double's lowest value
      // rounds to 0, so it always reads as changed.
      {12, 2, 12, 2, 0, BytesOf<double>(0), DoubleBits(0x001000001111E1E5ull), BytesOf<double>(999999999.99),
       {0, 0, 1, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("CType " + std::to_string(c.ctype));
    BoundField f(c.ctype, c.atype, c.size, c.decimals, c.flags);
    std::vector<bool> changes;
    changes.push_back(f.field->toNull());
    changes.push_back(f.field->toNull());
    EXPECT_EQ(RawBytes(f), c.empty);
    changes.push_back(f.field->toMin());
    changes.push_back(f.field->toMin());
    EXPECT_EQ(RawBytes(f), c.lowest);
    changes.push_back(f.field->toMax());
    changes.push_back(f.field->toMax());
    EXPECT_EQ(RawBytes(f), c.highest);
    EXPECT_EQ(changes, c.changes);
  }
  // A memo's highest value is its terminator at the end; kind 15 keeps
  // its bytes; storages without a kind do nothing.
  BoundField memo(1, 11, 10);
  memo.field->toNull();
  EXPECT_FALSE(memo.field->toMax());
  EXPECT_EQ(RawBytes(memo), std::string(9, ' ') + '\0');
  BoundField kept(1, 15, 3);
  EXPECT_FALSE(kept.field->toMax());
  EXPECT_EQ(RawBytes(kept), std::string(3, '\0'));
  BoundField none(9, 2, 4);
  EXPECT_FALSE(none.field->toMin());
  EXPECT_FALSE(none.field->toMax());
  EXPECT_FALSE(none.field->toNull());
}

TEST_F(CppFldTest, TextsOfValuesAreRightAlignedToTheSize) {
  struct Case {
    int ctype, atype, size, decimals;
    double number;
    const char* text;  // assigned instead of the number when given
    const char* shown;
  };
  const Case cases[] = {
      {4, 2, 3, 0, 7, nullptr, "  7"},       {3, 2, 2, 0, -5, nullptr, "-5"},
      {7, 2, 9, 0, 1234, nullptr, "     1234"}, {5, 2, 4, 0, 70000, nullptr, "4464"},
      {12, 2, 10, 2, 3.14159, nullptr, "      3.14"}, {11, 2, 6, 2, 1.5, nullptr, "  1.50"},
      {7, 2, 5, 0, -3.7, nullptr, "   -4"},  {1, 1, 5, 0, 0, "ab", "ab   "},
      {1, 1, 3, 0, 0, "abcdef", "abc"},      {7, 2, 4, 0, 0, "  42x", "  42"},
      {1, 1, 6, 0, 42, nullptr, "    42"},   {12, 2, 10, 2, 0, "1.235", "      1.24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shown));
    BoundField f(c.ctype, c.atype, c.size, c.decimals, 8);
    if (c.text)
      *f.field = c.text;
    else
      *f.field = c.number;
    EXPECT_EQ(Str(f.field->toStr()), c.shown);
  }
  BoundField text(1, 1, 6);
  *text.field = 42;
  EXPECT_EQ(Str(text.field->toStr()), "42    ") << "an integer's text";
  BoundField rounded(12, 2, 10, 2);
  *rounded.field = 1.235;
  EXPECT_DOUBLE_EQ(rounded.field->toDbl(), 1.24);
  EXPECT_EQ(rounded.field->toLong(), 1);
  EXPECT_EQ(rounded.field->toRecno(), 1);
}

TEST_F(CppFldTest, ATextWiderThanTheWorkBufferIsRefused) {
  BoundField fits(7, 2, 80);
  *fits.field = 5;
  EXPECT_EQ(fits.field->toStr().Len(), 80);
  BoundField wide(7, 2, 81);
  *wide.field = 5;
  const Raised refused = Assertion([&] { wide.field->toStr(); });
  EXPECT_EQ(refused.file, "cppfld");
  EXPECT_EQ(refused.line, 582u);
  EXPECT_EQ(refused.message, "tAutoChar::memcpy() ERROR - INVALID SIZE");
}

TEST_F(CppFldTest, DatesInIntegersByKind) {
  const long double day = EncodeDate(2024, 3, 9, 0, false);
  BoundField packed(8, 6, 8);
  *packed.field = "2024/03/09";
  EXPECT_EQ(packed.Raw<uint32_t>(), 2024u * 65536 + 3 * 256 + 9);
  EXPECT_EQ(Str(packed.field->toStr()), "2024/03/09");
  EXPECT_EQ(packed.field->toLong(), static_cast<int>(day));
  packed.SetRaw<uint32_t>(0);
  *packed.field = static_cast<double>(day);
  EXPECT_EQ(packed.Raw<uint32_t>(), 2024u * 65536 + 3 * 256 + 9);
  *packed.field = "";
  EXPECT_EQ(packed.Raw<uint32_t>(), 0u);

  // A bit of 0x80008080 set: the value is a day number.
  packed.SetRaw<uint32_t>(45000);
  int year = 0, month = 0, dayOfMonth = 0;
  DecodeDate(45000, year, month, dayOfMonth, false);
  char expected[16];
  snprintf(expected, sizeof expected, "%04d/%02d/%02d", year, month, dayOfMonth);
  testhooks::Clear();
  EXPECT_EQ(Str(packed.field->toStr()), expected);
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"\n Wrong format date: F"});
  EXPECT_EQ(packed.field->toLong(), 45000);

  BoundField dayNumber(8, 4, 8);
  *dayNumber.field = "2024/03/09";
  EXPECT_EQ(dayNumber.Raw<uint32_t>(), static_cast<uint32_t>(day));
  EXPECT_EQ(Str(dayNumber.field->toStr()), "2024/03/09");
  *dayNumber.field = "";
  EXPECT_EQ(Str(dayNumber.field->toStr()), "0000/00/00");
  EXPECT_TRUE(dayNumber.field->isNull());

  BoundField counted(8, 5, 8);
  *counted.field = "1900/03/01";
  EXPECT_EQ(counted.Raw<uint32_t>(), 123u);
  EXPECT_EQ(Str(counted.field->toStr()), "1900/03/01");

  // Dates kept as text lose their slashes, in the caller's text too.
  BoundField text(1, 7, 8);
  tString given("2024/03/09");
  *text.field = given;
  EXPECT_EQ(RawBytes(text), "20240309");
  EXPECT_EQ(Str(given), "20240309");
  EXPECT_DOUBLE_EQ(text.field->toDbl(), static_cast<double>(day));
  *text.field = 0.0;
  EXPECT_EQ(RawBytes(text), std::string(8, '\0'));
  *text.field = static_cast<double>(day);
  EXPECT_EQ(RawBytes(text), "20240309");
  memcpy(text.field->GetAddr(), "2024/03/", 8);
  testhooks::Clear();
  EXPECT_EQ(Str(text.field->toStr()), "2024/03/");
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"Warning - Invalid field value: F in file: \n"});
}

TEST_F(CppFldTest, PackedDayCounts) {
  const struct {
    const char* date;
    unsigned short encoded;
    const char* decoded;
  } cases[] = {
      {"1900/03/01", 123, "1900/03/01"}, {"1999/12/31", 36587, "1999/12/31"}, {"1950/07/14", 18520, "1950/07/14"},
      {"1900/3/01", 0, "1900/00/00"},    {"", 0, "1900/00/00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DtEncode(tString(c.date)), c.encoded) << c.date;
    EXPECT_EQ(Str(DtDecode(c.encoded)), c.decoded) << c.date;
  }
  const unsigned short millennium = DtEncode(tString("2000/01/01"));
  EXPECT_NE(millennium, 0);
  EXPECT_EQ(Str(DtDecode(millennium)), "1900/00/00") << "only 1900 to 1999 decode";
}

TEST_F(CppFldTest, MemosKeepTheirBufferWhileTheTextFits) {
  BoundField memo(1, 11, 10);
  void* first = memo.field->GetAddr();
  *memo.field = "hello";
  EXPECT_EQ(memo.field->GetAddr(), first);
  EXPECT_EQ(Str(memo.field->toStr()), "hello");
  const std::string forty(40, 'x');
  *memo.field = forty.c_str();
  EXPECT_NE(memo.field->GetAddr(), first);
  EXPECT_EQ(memo.field->ImplSize(), 40);
  EXPECT_EQ(Str(memo.field->toStr()), forty);
  EXPECT_EQ(static_cast<const char*>(memo.field->GetAddr())[40], '\0');
  void* second = memo.field->GetAddr();
  tString again(forty.c_str());
  *memo.field = again;
  EXPECT_EQ(memo.field->GetAddr(), second) << "as long as before";
  *memo.field = "hi";
  EXPECT_EQ(memo.field->GetAddr(), second);
  EXPECT_EQ(Str(memo.field->toStr()), "hi");

  // A memo defined wider than a new text still holds its blanks.
  BoundField wide(1, 11, 50);
  const std::string twenty(20, 'y');
  *wide.field = twenty.c_str();
  wide.field->toNull();
  wide.field->toMin();
  EXPECT_EQ(Str(wide.field->toStr()), std::string(20, '\0'));
}

TEST_F(CppFldTest, ANumberTextMustBeWholeOnlyWhenItComesAsAString) {
  BoundField field(8, 0, 9);
  tString text("12abc");
  *field.field = text;
  EXPECT_EQ(field.Raw<uint32_t>(), 0u);
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{
                                     "\nWarning - Value could not be converted to number: '12abc' FieldName: F\nZero "
                                     "will be assumed.\n"});
  *field.field = "12abc";
  EXPECT_EQ(field.Raw<uint32_t>(), 12u);
}

TEST_F(CppFldTest, NaNReadsAsZeroWithAWarning) {
  BoundField field(12, 2, 10, 2);
  field.SetRaw(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(field.field->toDbl(), 0);
  EXPECT_EQ(field.field->toLong(), 0);
  const auto prints = testhooks::Prints();
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_EQ(prints[0], "\n** Warning - Invalid Field Value (-1.#QNan) - File:  Field: F\n");
}

TEST_F(CppFldTest, BinaryFieldsShareTheirBuffers) {
  dImage image("IMG", "", 0, -1, -1);
  tBinaryFld a(nullptr, &image), b(nullptr, &image), c(nullptr, &image);
  EXPECT_EQ(a.ImplSize(), 12);
  a = "abc";
  EXPECT_EQ(Str(a.toStr()), "abc");
  b = static_cast<aFld*>(&a);
  ASSERT_NE(b.toBinary()->ref, nullptr);
  EXPECT_EQ(b.toBinary()->ref, a.toBinary()->ref);
  EXPECT_EQ(a.toBinary()->ref->refCount, 2);
  c = b.toBinary();
  EXPECT_EQ(c.Cmp(a.toBinary()), 0);
  EXPECT_FALSE(a.toNull());
  EXPECT_EQ(a.toBinary()->Len(), 0);
  EXPECT_EQ(Str(b.toStr()), "abc") << "the others keep the data";
  EXPECT_EQ(b.toBinary()->ref->refCount, 2);
  EXPECT_TRUE(b.toMin());
  EXPECT_EQ(Str(b.toStr()), "abc");
  a = 12;
  EXPECT_EQ(Str(a.toStr()), "12");
  EXPECT_EQ(a.toLong(), 12);
  EXPECT_GT(b.Cmp(a.toBinary()), 0) << "\"abc\" against \"12\"";
  BoundField text(1, 1, 4);
  *text.field = "wxyz";
  a = static_cast<aFld*>(text.field.get());
  EXPECT_EQ(Str(a.toStr()), "wxyz") << "a field without a buffer gives its text";
}

}  // namespace
}  // namespace Halvor::DB
