#include "lib_base/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "lib_base/stringz.h"
#include "test_hooks.h"

namespace {

// Sets TZ for the test's scope and restores the previous value.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* zone) {
    if (const char* old = getenv("TZ")) previous = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTZ() {
    if (previous)
      setenv("TZ", previous->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous;
};

time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

struct Ymd {
  int y, m, d;
  bool operator==(const Ymd&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ymd& v) { return os << v.y << '-' << v.m << '-' << v.d; }

Ymd Decode(long double x, bool flag) {
  Ymd r{};
  DecodeDate(x, r.y, r.m, r.d, flag);
  return r;
}

std::string Hms(long double x, bool round) {
  int y, mo, d, h, mi, s, ms;
  if (round) {
    DecodeDateTime(x, y, mo, d, h, mi, s, ms, false);
  } else {
    DecodeTime(x, h, mi, s, ms);
  }
  char text[32];
  snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, mi, s, ms);
  return text;
}

class DateTest : public HookedTest {};

TEST_F(DateTest, EncodeKnownDaysPivotsAndInvalidDates) {
  struct Case {
    int y, m, d, pivot;
    long double expected;  // without the flag; 0 for an invalid date
  };
  const Case cases[] = {
      {1899, 12, 30, 0, 0},     {1900, 1, 1, 0, 2},        {2000, 1, 1, 0, 36526},    {2020, 5, 17, 0, 43968},
      {100, 1, 1, 0, -657434},    {9999, 12, 31, 0, 2958465}, {1899, 12, 29, 0, -1},
      // Two-digit years by the pivot.
      {39, 1, 1, 0, EncodeDate(2039, 1, 1, 0, false)},      {40, 1, 1, 0, EncodeDate(1940, 1, 1, 0, false)},
      {0, 1, 1, 0, 36526},      {49, 1, 1, 1950, EncodeDate(2049, 1, 1, 0, false)},
      {50, 1, 1, 1950, EncodeDate(1950, 1, 1, 0, false)},   {99, 1, 1, 1800, EncodeDate(1999, 1, 1, 0, false)},
      // Leap rules and invalid fields.
      {2023, 2, 29, 0, 0},      {2023, 13, 1, 0, 0},        {2024, 2, 29, 0, 45351},   {1900, 2, 29, 0, 0},
      {2000, 2, 29, 0, 36585},  {10000, 1, 1, 0, 0},        {2024, 4, 31, 0, 0},       {2024, -1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d, c.pivot, false), c.expected) << c.y << '-' << c.m << '-' << c.d;
    const long double flagged = c.expected == 0 && !(c.y == 1899 && c.m == 12 && c.d == 30) ? 0 : c.expected - 1;
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d, c.pivot, true), flagged) << c.y << '-' << c.m << '-' << c.d;
  }
}

TEST_F(DateTest, DoEncodeDateResults) {
  long double out = 7;
  EXPECT_TRUE(DoEncodeDate(0, 0, 0, out, 1940, false));
  EXPECT_EQ(out, 0);
  out = 7;
  EXPECT_FALSE(DoEncodeDate(2024, 0, 5, out, 1940, false));
  EXPECT_EQ(out, 0);
  out = 7;
  EXPECT_FALSE(DoEncodeDate(2024, 2, 30, out, 1940, false));
  EXPECT_EQ(out, 7);  // untouched
  EXPECT_TRUE(DoEncodeDate(2024, 2, 29, out, 1940, false));
  EXPECT_EQ(out, 45351);
  // Pivot 0 is the 1900 base here (EncodeDate turns 0 into 1940 before calling).
  EXPECT_TRUE(DoEncodeDate(39, 1, 1, out, 0, false));
  EXPECT_EQ(out, EncodeDate(1939, 1, 1, 0, false));
}

TEST_F(DateTest, EveryDayRoundTrips) {
  // From 0100-01-01 (years below 100 are two-digit years) to 9999-12-31,
  // both flags: every century and leap rule.
  for (long x = -657434; x <= 2958465; ++x) {
    if (x == 0) continue;  // the empty date
    int y, m, d;
    DecodeDate(x, y, m, d, false);
    ASSERT_EQ(EncodeDate(y, m, d, 0, false), x) << y << '-' << m << '-' << d;
    DecodeDate(x - 1, y, m, d, true);
    ASSERT_EQ(EncodeDate(y, m, d, 0, true), x - 1) << y << '-' << m << '-' << d;
  }
  EXPECT_EQ(Decode(EncodeDate(2000, 12, 31, 0, false), false), (Ymd{2000, 12, 31}));  // last day of a 400-year cycle
  EXPECT_EQ(Decode(EncodeDate(1996, 12, 31, 0, false), false), (Ymd{1996, 12, 31}));  // last day of a 4-year cycle
}

TEST_F(DateTest, DecodeEmptyAndOutOfRange) {
  struct Case {
    long double x;
    bool flag;
    Ymd expected;
  };
  const Case cases[] = {
      {0, false, {0, 0, 0}},           {0, true, {1899, 12, 31}},        {-1, true, {0, 0, 0}},
      {-1, false, {1899, 12, 29}},     {-693593, false, {1, 1, 1}},     {0.75L, false, {1899, 12, 30}},        {1.5L, false, {1899, 12, 31}},
      {-693594, false, {0, 0, 0}},     {-693600, false, {0, 0, 0}},      {2958466, false, {0, 0, 0}},
      {NAN, false, {0, 0, 0}},         {INFINITY, true, {0, 0, 0}},      {1e300L, false, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.x, c.flag), c.expected) << static_cast<double>(c.x) << c.flag;
}

TEST_F(DateTest, DecodeTimeTruncatesDecodeDateTimeRounds) {
  EXPECT_EQ(Hms(0.75L, true), "18:00:00.000");
  EXPECT_EQ(Hms(0.5L, false), "12:00:00.000");
  EXPECT_EQ(Hms(0, false), "00:00:00.000");
  // 0.6 ms past noon: cut to 12:00:00.000, rounded to .001.
  const long double noonPlus = 0.5L + 0.6L / IMSecsPerDay;
  EXPECT_EQ(Hms(noonPlus, false), "12:00:00.000");
  EXPECT_EQ(Hms(noonPlus, true), "12:00:00.001");
  EXPECT_EQ(Hms(0.99999999999L, false), "23:59:59.999");

  // A fraction that rounds to a whole day is midnight of the next day.
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(EncodeDate(2023, 12, 31, 0, false) + 0.99999999999L, y, mo, d, h, mi, s, ms, false);
  EXPECT_EQ((Ymd{y, mo, d}), (Ymd{2024, 1, 1}));
  EXPECT_EQ(h, 0);
  EXPECT_EQ(mi, 0);
  DecodeDateTime(0.99999999999L, y, mo, d, h, mi, s, ms, false);
  EXPECT_EQ((Ymd{y, mo, d}), (Ymd{1899, 12, 31}));
  EXPECT_EQ(h, 0);
  DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999, 0, true), y, mo, d, h, mi, s, ms, true);
  EXPECT_EQ((Ymd{y, mo, d}), (Ymd{2024, 2, 29}));
  EXPECT_EQ(Hms(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999, 0, false), true), "23:59:59.999");
}

TEST_F(DateTest, TimeStampAndCompare) {
  const long double noon = EncodeDateTime(1899, 12, 30, 12, 0, 0, 0, 0, false);
  EXPECT_EQ(DateTimeToTimeStamp(noon, false), (int64_t{693594} << 32) | 43200000);
  EXPECT_EQ(DateTimeToTimeStamp(0, false), 0);
  EXPECT_EQ(DateTimeToTimeStamp(-1, true), 0);
  EXPECT_EQ(DateTimeToTimeStamp(-693593, false), int64_t{1} << 32);  // 0001-01-01

  struct Case {
    Ymd a, b;
    int expected;
  };
  const Case cases[] = {
      {{2020, 5, 17}, {2020, 5, 20}, -3},
      {{2021, 1, 1}, {2020, 12, 31}, 1},
      {{2020, 3, 1}, {2020, 1, 31}, 2},
      {{2020, 3, 1}, {2020, 3, 1}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareDates(EncodeDate(c.a.y, c.a.m, c.a.d, 0, false) + 0.9L, EncodeDate(c.b.y, c.b.m, c.b.d, 0, false)),
              c.expected)
        << c.a << " vs " << c.b;
  }
  EXPECT_EQ(CompareDates(0, EncodeDate(2020, 1, 1, 0, false)), -2020);
}

TEST_F(DateTest, ClockAtAGivenInstant) {
  ScopedTZ zone("UTC0");
  const long double day = EncodeDate(2024, 5, 17, 0, false);
  EXPECT_EQ(VEKGetDateAtuAt(Utc(2024, 5, 17, 23, 30, 0), 1, false), day + 1);
  EXPECT_EQ(VEKGetDateAtuAt(Utc(2024, 5, 17, 0, 30, 0), -1, false), day - 1);
  EXPECT_EQ(VEKGetDateAtuAt(Utc(2024, 5, 17, 12, 0, 0), 0, true), day - 1);

  char text[16];
  VEKGetTimeAtuAt(Utc(2024, 5, 17, 23, 30, 12), text, sizeof text, 1);
  EXPECT_STREQ(text, "00:30:12");
  VEKGetTimeAtuAt(Utc(2024, 5, 17, 0, 30, 12), text, sizeof text, -1);
  EXPECT_STREQ(text, "23:30:12");
  VEKGetTimeAtuAt(Utc(2024, 5, 17, 0, 30, 12), text, 4, 0);
  EXPECT_STREQ(text, "00:");  // bounded and terminated

  EXPECT_EQ(VEKGetDateTimeAtuAt(Utc(2024, 5, 17, 23, 30, 0), 0, 2, false),
            EncodeDateTime(2024, 5, 18, 1, 30, 0, 0, 0, false));
  EXPECT_EQ(VEKGetDateTimeAtuAt(Utc(2024, 5, 17, 0, 30, 0), 0, -1, true),
            EncodeDateTime(2024, 5, 16, 23, 30, 0, 0, 0, false));
}

TEST_F(DateTest, ClockLocalAgainstUTC) {
  ScopedTZ zone("<-03>3");
  const time_t at = Utc(2024, 1, 2, 1, 0, 0);  // 2024-01-01 22:00 three hours west
  EXPECT_EQ(VEKGetDateTimeAtuAt(at, 0, 0, true), EncodeDateTime(2024, 1, 2, 1, 0, 0, 0, 0, false));
  EXPECT_EQ(VEKGetDateTimeAtuAt(at, 0, 0, false), EncodeDateTime(2024, 1, 1, 22, 0, 0, 0, 0, false));
  EXPECT_EQ(VEKGetDateAtuAt(at, 0, false), EncodeDate(2024, 1, 1, 0, false));
  tString text;
  EXPECT_TRUE(fileTimeToNorel(&at, text));
  EXPECT_STREQ(text.Str(), "20240101 22:00:00");
  time_t copy = 0;
  hostToAppTime(&at, &copy);
  EXPECT_EQ(copy, at);

  // The clock forms read today: compare with the system's own view.
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  const long double today = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, false);
  const long double read = GetCurrentDateTime();
  EXPECT_TRUE(read == today || read == today + 1);  // midnight may pass in between
}

TEST_F(DateTest, DateTexts) {
  tString out;
  ConvertDateTime(43968, "x", &out);
  EXPECT_STREQ(out.Str(), "17/05/2020 x");
  ConvertDateTime(0, "", &out);
  EXPECT_STREQ(out.Str(), "00/00/0000 ");

  tString rest;
  EXPECT_EQ(ConvertDateTime(tString("17/05/2020 12:00"), &rest), 43968);
  EXPECT_STREQ(rest.Str(), "12:00");
  EXPECT_EQ(ConvertDateTime(tString("31/02/2020 x"), &rest), 0);
  EXPECT_EQ(ConvertDateTime(tString("1/5 x"), &rest), 0);  // short fields read as far as they go
  EXPECT_TRUE(CatchAssert([&] { ConvertDateTime(tString("17/05/2020"), &rest); }));

  struct Case {
    const char* text;
    Ymd expected;
  };
  const Case cases[] = {
      {"20240517", {2024, 5, 17}},   {"2024-05-17", {2024, 5, 17}}, {"2024/05/17/", {2024, 5, 17}},
      {"2024/5/17", {2024, 5, 17}},  {"2024 5 7", {2024, 5, 7}},    {"2024 5 17", {2024, 5, 1}},
      {"2024", {2024, 0, 0}},        {"20245", {2024, 50, 0}},     {"2024/", {2024, 0, 0}},
      {"", {0, 0, 0}},               {"2024/05", {2024, 5, 0}},
  };
  for (const Case& c : cases) {
    Ymd r{};
    splitDate(tString(c.text), r.y, r.m, r.d);
    EXPECT_EQ(r, c.expected) << '"' << c.text << '"';
  }
}

TEST_F(DateTest, LocalAndUTCUnderATimeZone) {
  ScopedTZ zone("<-03>3");  // three hours west of UTC, no daylight saving
  struct Case {
    bool toUTC;
    const char* in;
    int dst;
    const char* out;
  };
  const Case cases[] = {
      {true, "20240101 23:30:00", 0, "20240102 02:30:00"},
      {true, "20240101 10:15:30", 0, "20240101 13:15:30"},
      {true, "20240101 23:30:00", 1, "20240102 01:30:00"},
      {true, "20231231 22:00:00", 0, "20240101 01:00:00"},
      {false, "20240102 02:30:00", 0, "20240101 23:30:00"},
      {false, "20240301 01:00:00", 0, "20240229 22:00:00"},
      {false, "20240101 10:00:00", 1, "20240101 08:00:00"},
  };
  for (const Case& c : cases) {
    tString in(c.in), out, error("untouched");
    EXPECT_TRUE(c.toUTC ? localToUTC(in, out, error, c.dst) : utcToLocal(in, out, error, c.dst)) << c.in;
    EXPECT_STREQ(out.Str(), c.out) << c.in;
    EXPECT_STREQ(error.Str(), "untouched");
  }

  struct Bad {
    bool toUTC;
    const char* in;
    const char* error;
  };
  const Bad bad[] = {
      {true, "20240101 23:30", "Invalid date size on localToUTC. (20240101 23:30)"},
      {false, "", "Invalid date size on utcToLocal. ()"},
      {true, "2024-01-01 23:30", "Invalid date size on localToUTC. (2024-01-01 23:30)"},
      {true, "2024010x 23:30:00", "Invalid date format on localToUTC. Verify (2024010x 23:30:00)"},
      {false, "20240101-23:30:00", "Invalid date format on utcToLocal. Verify (20240101-23:30:00)"},
  };
  for (const Bad& b : bad) {
    tString in(b.in), out, error;
    EXPECT_FALSE(b.toUTC ? localToUTC(in, out, error, 0) : utcToLocal(in, out, error, 0));
    EXPECT_STREQ(error.Str(), b.error);
    EXPECT_STREQ(out.Str(), "                 ");
  }
}

}  // namespace
