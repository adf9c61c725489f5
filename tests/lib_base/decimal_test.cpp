#include "lib_base/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "test_hooks.h"

namespace {

class DecimalTest : public HookedTest {};

std::string Text(tDecimal& d, char point = '.', int scale = -1, int pad = -1) {
  tString out;
  d.toString(out, point, scale, pad);
  return out.Str();
}

std::string From(const char* text, int precision = 16, int scale = 2) {
  tDecimal d(precision, scale);
  EXPECT_TRUE(d.fromString(tString(text))) << text;
  return Text(d, '.', 0, -1);
}

bool OverflowLogged() { return testhooks::AllLogText().find("Decimal number overflow.") != std::string::npos; }

TEST_F(DecimalTest, TextScaleAndPadding) {
  struct Case {
    const char* number;
    char point;
    int scale;
    int pad;
    const char* text;
  };
  const Case cases[] = {
      {"12.345", '.', 2, -1, "12.345"},  // a longer fraction is never cut
      {"12.3", '.', 3, -1, "12.300"},    // a shorter one is filled to the scale
      {"12.3", '.', -1, -1, "12.30"},    // -1: the object's scale (2)
      {"5.00", '.', 0, -1, "5"},         // trimmed
      {"5.00", '.', 0, 2, "5.00"},       // padded
      {"5.00", ',', 0, 2, "5,00"},
      {"1234.5", ',', 0, -1, "1234,5"},
      {"-0.5", '.', 0, -1, "-0.5"},
      {"0.0000001", '.', 0, -1, "0.0000001"},  // never in exponent form
      {"1.5E-8", '.', 0, -1, "0.000000015"},
      {"1E3", '.', 0, 2, "1000.00"},
      {"123456789012345678901234567890.123", '.', 0, -1, "123456789012345678901234567890.123"},
  };
  for (const Case& c : cases) {
    tDecimal d(16, 2);
    ASSERT_TRUE(d.fromString(tString(c.number))) << c.number;
    EXPECT_EQ(Text(d, c.point, c.scale, c.pad), c.text) << c.number;
  }
}

TEST_F(DecimalTest, ZeroKeepsItsExponent) {
  tDecimal d(16, 2);
  EXPECT_EQ(Text(d, '.', 4, 3), "0");  // scale and padding do not apply to zero
  d.roundTo(2);  // zero with exponent -2
  EXPECT_EQ(d.value.exponent, -2);
  EXPECT_EQ(Text(d), "0.00");
  EXPECT_EQ(Text(d, ','), "0,00");
  ASSERT_TRUE(d.fromString(tString("0")));
  EXPECT_EQ(Text(d), "0");
}

TEST_F(DecimalTest, FromStringWordsAndFailures) {
  tDecimal d(16, 2);
  tString text("   1.5 and more");
  EXPECT_TRUE(d.fromString(text));
  EXPECT_EQ(Text(d), "1.50");
  EXPECT_STREQ(text.Str(), "   1.5 and more");

  EXPECT_FALSE(d.fromString(tString("abc")));
  EXPECT_TRUE(decNumberIsNaN(&d.value));
  // Traps are off: the condition is only recorded in the status.
  EXPECT_TRUE(d.context.status & DEC_Conversion_syntax);
  EXPECT_TRUE(d.fromString(tString("1")));
  EXPECT_EQ(Text(d, '.', 0), "1");

  EXPECT_FALSE(d.fromString(tString("   ")));
  EXPECT_TRUE(decNumberIsZero(&d.value));
  EXPECT_FALSE(d.fromString(tString("1E9999999")));  // overflow
  EXPECT_TRUE(d.context.status & DEC_Overflow);
}

TEST_F(DecimalTest, HundredTwentyEightDigits) {
  const std::string digits128(128, '7');
  EXPECT_EQ(From(digits128.c_str(), 200, 0), digits128);
  // Beyond 128 digits the rest is cut, not rounded.
  const std::string longer = std::string(128, '1') + "9";
  tDecimal d(200, 0);
  ASSERT_TRUE(d.fromString(tString(longer.c_str())));
  EXPECT_EQ(d.value.digits, 128);
  EXPECT_EQ(d.value.exponent, 1);
  EXPECT_EQ(Text(d, '.', 0), std::string(128, '1') + "0");
}

TEST_F(DecimalTest, OverflowWarnings) {
  tDecimal small(5, 2);
  EXPECT_TRUE(small.fromString(tString("123.45")));
  EXPECT_FALSE(OverflowLogged());
  EXPECT_TRUE(small.fromString(tString("1234.5")));  // the point stands at index 4 > 3
  EXPECT_TRUE(OverflowLogged());
  EXPECT_NE(testhooks::AllLogText().find("\n[WARN ][SERVER] [Thread "), std::string::npos);

  testhooks::Clear();
  tDecimal wide(16, 2);
  EXPECT_TRUE(wide.fromInt(123456));
  EXPECT_FALSE(OverflowLogged());
  EXPECT_EQ(Text(wide, '.', 0), "123456");
  EXPECT_TRUE(small.fromInt(123456));  // 6 integer digits > 3: logged, but 6 <= 5 + 2
  EXPECT_TRUE(OverflowLogged());
  EXPECT_FALSE(small.fromInt(12345678));
  testhooks::Clear();
  EXPECT_TRUE(small.fromInt(-999));
  EXPECT_FALSE(OverflowLogged());
  EXPECT_EQ(Text(small, '.', 0), "-999");
}

TEST_F(DecimalTest, FromDouble) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0.25, "0.25"}, {12.5, "12.5"},          {-3.0, "-3"},     {0.05, "0.05"},
      {0.0, "0"},     {-1234.5678, "-1234.5678"}, {0.1, "0.1"},  {1e20, "100000000000000000000"},
      {123456789.123456789, "123456789.1234567"},
  };
  for (const Case& c : cases) {
    tDecimal d(30, 10);
    d.fromDouble(c.x);
    EXPECT_EQ(Text(d, '.', 0), c.text) << c.x;
  }
  tDecimal d(16, 2);
  EXPECT_FALSE(d.fromDouble(std::nan("")));
  EXPECT_TRUE(decNumberIsNaN(&d.value));
}

TEST_F(DecimalTest, RescaleModes) {
  struct Case {
    const char* number;
    int mode;
    bool result;
    const char* text;
  };
  const Case cases[] = {
      {"1.005", decRescaleHalfUp, true, "1.01"},   {"1.005", decRescaleHalfDown, true, "1"},
      {"1.009", decRescaleTruncate, true, "1"},    {"1.0049", decRescaleHalfUp, true, "1"},
      {"-1.005", decRescaleHalfUp, true, "-1.01"}, {"1.009", 7, false, "1.009"},
      {"1.00999", 7, false, "1.009"},
  };
  for (const Case& c : cases) {
    tDecimal d(16, 5);
    ASSERT_TRUE(d.fromString(tString(c.number)));
    EXPECT_EQ(d.rescale(2, static_cast<eDecRescaleType>(c.mode)), c.result) << c.number << " mode " << c.mode;
    EXPECT_EQ(d.scale, 2);
    EXPECT_EQ(Text(d, '.', 0), c.text) << c.number << " mode " << c.mode;
    EXPECT_EQ(d.context.round, DEC_ROUND_HALF_UP);
  }
}

TEST_F(DecimalTest, AdjustAndRound) {
  struct Case {
    const char* number;
    bool adjust;
    int n;
    const char* text;
  };
  const Case cases[] = {
      {"2.4449", true, 2, "2.44"}, {"2.4451", true, 2, "2.45"}, {"12.345", false, 2, "12.35"},
      {"2.5", false, 0, "3"},      {"-2.5", false, 0, "-3"},    {"2.4999", true, 0, "2"},
  };
  for (const Case& c : cases) {
    tDecimal d(16, 2);
    ASSERT_TRUE(d.fromString(tString(c.number)));
    if (c.adjust)
      d.adjustValue(c.n);
    else
      d.roundTo(c.n);
    EXPECT_EQ(Text(d, '.', 0), c.text) << c.number;
    EXPECT_EQ(d.context.round, DEC_ROUND_HALF_UP);
  }
  // Outside 0..99998 the exponent text cannot hold n: nothing changes.
  tDecimal d(16, 2);
  ASSERT_TRUE(d.fromString(tString("1.2345")));
  d.roundTo(100000);
  d.adjustValue(-1);
  EXPECT_EQ(Text(d, '.', 0), "1.2345");
}

TEST_F(DecimalTest, ConversionsCopyAndSign) {
  tDecimal d(16, 2);
  ASSERT_TRUE(d.fromString(tString("-70000.75")));
  int i = 0;
  short s = 0;
  double x = 0;
  float f = 0;
  EXPECT_TRUE(d.toInt(i));
  EXPECT_EQ(i, -70000);
  EXPECT_TRUE(d.toInt16(s));
  EXPECT_EQ(s, static_cast<short>(-70000 & 0xFFFF));
  EXPECT_TRUE(d.toDouble(x));
  EXPECT_EQ(x, -70000.75);
  EXPECT_TRUE(d.toFloat(f));
  EXPECT_EQ(f, -70000.75f);
  ASSERT_TRUE(d.fromString(tString("1E30")));
  EXPECT_TRUE(d.toInt(i));
  EXPECT_EQ(i, 2147483647);

  tDecimal src(10, 4);
  decNumberFromString(&src.value, "3.1400", &src.context);
  ASSERT_EQ(src.value.exponent, -4);
  tDecimal dst(8, 1);
  dst.copy(&src);
  EXPECT_EQ(dst.value.exponent, -2);  // trimmed
  EXPECT_EQ(dst.precision, 8);
  EXPECT_EQ(dst.scale, 1);
  dst.invertSignal();
  EXPECT_EQ(Text(dst, '.', 0), "-3.14");
  tDecimal zero(16, 2);
  zero.invertSignal();
  EXPECT_TRUE(decNumberIsNegative(&zero.value));
  zero.invertSignal();
  EXPECT_FALSE(decNumberIsNegative(&zero.value));

  std::unique_ptr<tDecimal> heap(new tDecimal(16, 2));
  EXPECT_TRUE(heap->fromInt(7));
}

TEST_F(DecimalTest, NormalizeString) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.234.567,89", "1234567.89"}, {"1,234,567.89", "1234567.89"}, {"12", "12"},
      {"12,5", "12.5"},               {"  3,75  ", "3.75"},           {"1.5", "1.5"},
      {"1,234.5,6", "1,2345.6"},
  };
  for (const auto& c : cases) {
    tString text(c.first);
    tDecimal::normalizeString(text);
    EXPECT_STREQ(text.Str(), c.second) << c.first;
  }
}

}  // namespace
