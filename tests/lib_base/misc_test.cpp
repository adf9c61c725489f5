// Wildcards, number text, picture editing and rounding.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/dblround.h"
#include "lib_base/numtext.h"
#include "lib_base/platform.h"
#include "lib_base/stringz.h"
#include "lib_base/wildcard.h"
#include "test_hooks.h"

namespace {

TEST(Wildcard, Match) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"ABC.TXT", "*.txt", true}, {"a", "a?", false},      {"anything", "", true},  {"", "", true},
      {"abc", "a*", true},        {"abc", "a?c", true},    {"abc", "A?C", true},    {"abc", "ab", false},
      {"ab", "abc", false},       {"abc", "*b*", true},    {"abc", "*x*", false},   {"", "*", true},
      {"", "?", false},           {"a.b.c", "*.c", true},  {"abc", "?*?", true},    {"main.prg", "M*.PRG", true},
      {"a", "a**", false},  // a '*' that is not last tries only the positions before the end
  };
  for (const Case& c : cases) EXPECT_EQ(Match(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;

  int end = -1;
  EXPECT_EQ(Rmatch("xxabc", 2, "ab*", 0, &end), 1);
  EXPECT_EQ(end, 4);  // where the final '*' began in the text
  EXPECT_EQ(Rmatch("xxabc", 2, "abc", 0, &end), 1);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(Rmatch("xxabc", 2, "", 0, &end), 1);
  EXPECT_EQ(end, 2);
}

TEST(NumberText, Fcvt) {
  struct Case {
    double value;
    int digits;
    const char* text;
    int decpt;
    int sign;
  };
  const Case cases[] = {
      {-0.0, 2, "000", 1, 0},        {1234.5678, 2, "123457", 4, 0}, {-1.5, 2, "150", 1, 1},
      {0.05, 2, "5", -1, 0},         {0.001, 2, "", -2, 0},          {12345.0, -2, "12300", 5, 0},
      {5.0, -3, "5", 1, 0},          {0.0, 0, "0", 1, 0},            {99.995, 2, "10000", 3, 0},
      {1e20, 0, "100000000000000000000", 21, 0},
  };
  for (const Case& c : cases) {
    char digits[40];
    int decpt = -99, sign = -99;
    FCVT(c.value, c.digits, &decpt, &sign, digits, sizeof digits);
    EXPECT_STREQ(digits, c.text) << c.value << " " << c.digits;
    EXPECT_EQ(decpt, c.decpt) << c.value << " " << c.digits;
    EXPECT_EQ(sign, c.sign) << c.value << " " << c.digits;
  }
  // The plain conversion keeps the sign of -0.0 and reports a buffer too small.
  char small[8];
  int decpt = 0, sign = 0;
  EXPECT_EQ(vekfcvt_r(-0.0, 2, &decpt, &sign, small, sizeof small), 0);
  EXPECT_EQ(sign, 1);
  EXPECT_EQ(vekfcvt_r(123456.0, 2, &decpt, &sign, small, sizeof small), -1);
  EXPECT_EQ(vekfcvt_r(1.0, 2, &decpt, &sign, nullptr, 8), -1);
  // Results past the small buffer come from the large one, cut at 30 characters.
  char big[40];
  FCVT(1e40, 0, &decpt, &sign, big, sizeof big);
  EXPECT_EQ(strlen(big), 30u);
  EXPECT_EQ(decpt, 41);
}

TEST(NumberText, FcvtFromManyThreads) {
  // Values long enough to need the shared large buffer, and short ones.
  const double values[4] = {12.5, 123456789012345678.0, 37.5, 987654321098765432.0};
  std::string expected[4];
  for (int t = 0; t < 4; ++t) {
    char digits[40];
    int decpt, sign;
    FCVT(values[t], 2, &decpt, &sign, digits, sizeof digits);
    expected[t] = digits;
  }
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        char digits[40];
        int decpt, sign;
        FCVT(values[t], 2, &decpt, &sign, digits, sizeof digits);
        if (expected[t] != digits) ++wrong[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_EQ(expected[0], "1250");
  EXPECT_EQ(expected[1].size(), 20u);
}

TEST(NumberText, PictureEditing) {
  struct Case {
    const char* picture;
    double value;
    char decimal;
    const char* text;
  };
  const Case cases[] = {
      {"ZZ9.99", -1.5, '.', " -1.50"},    {"ZZ9.99", -123.0, '.', "******"},  {"ZZ9.99", -0.001, '.', " 0.00"},
      {"ZZ9.99", 0.0, '.', "  0.00"},     {"ZZ9.99", 0.05, '.', "  0.05"},    {"ZZ9.99", 123.0, '.', "123.00"},
      {"ZZ9.99", 1234.0, '.', "******"},  {"999,99", 1.5, ',', "001,50"},     {"Z.ZZ9,99", 1234.567, ',', "1.234,57"},
      {"Z.ZZ9,99", 12.0, ',', "   12,00"}, {"ZZZ", -5.0, '.', " -5"},       {"$ZZ9", 7.0, '.', "   7"},  // literals left of the number are blanked
  };
  for (const Case& c : cases) {
    tString out;
    edtCharDec(c.picture, c.value, c.decimal, out, false);
    EXPECT_EQ(std::string(out.Str()), c.text) << c.picture << " " << c.value;
    EXPECT_EQ(out.Len(), static_cast<int>(strlen(c.text)));
  }
  tString comma;
  edt("ZZ9,99", 2.5, comma);
  EXPECT_STREQ(comma.Str(), "  2,50");

  struct IntCase {
    const char* picture;
    int value;
    const char* text;
  };
  const IntCase ints[] = {
      {"999", 5, "005"}, {"ZZ9", 5, "  5"}, {"ZZZ", 5, "  5"}, {"ZZ", 123, "**"}, {"ZZ9", -5, " -5"}, {"99-99", 123, "01-23"},
  };
  for (const IntCase& c : ints) {
    tString out;
    edt(c.picture, c.value, out);
    EXPECT_STREQ(out.Str(), c.text) << c.picture << " " << c.value;
  }
  tString text;
  edt("(ZZZZ)", "ab", text);
  EXPECT_STREQ(text.Str(), "   ab)");

  auto e = CatchAssert([] {
    tString out;
    edt(nullptr, 1.0, out);
  });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->file, "misc.cpp");
  EXPECT_EQ(e->message, nullptr);

  // A picture longer than the 40 reserved characters gets the room it needs.
  const std::string longPicture(60, '9');
  tString wide;
  edt(longPicture.c_str(), 42, wide);
  EXPECT_EQ(wide.Len(), 60);
  EXPECT_EQ(std::string(wide.Str()).substr(56), "0042");
}

TEST(Rounding, FifteenDigits) {
  struct Case {
    const char* name;
    double got;
    double expected;
  };
  const Case cases[] = {
      {"xbround(0.1 + 0.2)", xbround(0.1 + 0.2), 0.3},
      {"xbround(1e15 + 0.5)", xbround(1e15 + 0.5), 1e15},
      {"xbround(-2.0000000000000004)", xbround(-2.0000000000000004), -2.0},
      {"xbround(1e-14)", xbround(1e-14), 0.0},
      {"xbround(0.5)", xbround(0.5), 0.5},
      {"xbround(12.0)", xbround(12.0), 12.0},
      {"xdblround(2.675, 2)", xdblround(2.675, 2), 2.68},
      {"xdblround(-2.5, 0)", xdblround(-2.5, 0), -3.0},
      {"xdblround(1.005, 2)", xdblround(1.005, 2), 1.01},
      {"xdblround(1250, -2)", xdblround(1250, -2), 1300.0},
      {"xdblround(-1250, -2)", xdblround(-1250, -2), -1300.0},
      {"xdblround(1234.5, -2)", xdblround(1234.5, -2), 1200.0},
      {"xdblround(0.125, 5)", xdblround(0.125, 5), 0.125},
      {"xdblround(1e14 + 0.5, 0)", xdblround(1e14 + 0.5, 0), 1e14},
      {"xdblnoround(2.679, 2)", xdblnoround(2.679, 2), 2.67},
      {"xdblnoround(-2.679, 2)", xdblnoround(-2.679, 2), -2.67},
      {"xdblnoround(3.75, 0)", xdblnoround(3.75, 0), 3.0},
      {"vekmod(7.5, 2)", vekmod(7.5, 2), 1.5},
      {"vekmod(-7.5, 2)", vekmod(-7.5, 2), -1.5},
      {"vekmod(10, 3)", vekmod(10, 3), 1.0},
      {"vekmod(0.3, 0.1)", vekmod(0.3, 0.1), 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.expected) << c.name;
  EXPECT_TRUE(std::signbit(xbround(-1e-15)));
  EXPECT_TRUE(std::isnan(vekmod(1.0, 0.0)));
  EXPECT_EQ(precArr[33], 1e33);
}

TEST(NumberText, Vekatof) {
  struct Case {
    const char* text;
    char decimal;
    bool ok;
    double value;
    int digits;
    int decimals;
  };
  const Case cases[] = {
      {"-12,5", ',', true, -12.5, 3, 1},  {"1.234,5", ',', false, 0, 0, 0}, {"123", '.', true, 123, 3, 0},
      {"0.25", '.', true, 0.25, 2, 2},    {",5", ',', true, 0.5, 1, 1},     {"+7", '.', true, 7, 1, 0},
      {"1.5", ',', true, 1.5, 2, 1},      {"1,5", '.', true, 1.5, 2, 1},    {"12a", '.', false, 0, 0, 0},
      {"", '.', false, 0, 0, 0},          {"1-2", '.', false, 0, 0, 0},     {".5.5", '.', false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double out = -1;
    _dblInfo info{-1, -1};
    EXPECT_EQ(vekatof(c.text, &out, 0, &info, c.decimal), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(out, -1) << c.text;
      continue;
    }
    EXPECT_DOUBLE_EQ(out, c.value) << c.text;
    EXPECT_EQ(info.digits, c.digits) << c.text;
    EXPECT_EQ(info.decimals, c.decimals) << c.text;
  }
  double out = 0;
  EXPECT_TRUE(vekatof("12345", &out, 2, nullptr, '.'));
  EXPECT_EQ(out, 12);
}

TEST(Random, Range) {
  for (int i = 0; i < 200; ++i) {
    const int r = Random(-3, 4, i == 0 ? 99 : 0);
    EXPECT_GE(r, -3);
    EXPECT_LT(r, 4);
  }
  const int first = Random(0, 1000000, 5);
  EXPECT_EQ(Random(0, 1000000, 5), first);  // the same seed repeats the sequence
  auto e = CatchAssert([] { Random(5, 5, 0); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid random range");
  EXPECT_STREQ(e->file, "misc.cpp");
}

}  // namespace
