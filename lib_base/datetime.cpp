#include "lib_base/datetime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/dblround.h"
#include "lib_base/platform.h"
#include "lib_base/stringz.h"
#include "lib_base/vektr.h"

static const char kDateFile[] = "datetime.cpp";

const unsigned short MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                         {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

namespace {

// Days from 0001-01-01 (day count 1) to 1899-12-30 (day number 0).
constexpr long kDaysToDayZero = 693594;
// 0-based day of 9999-12-31.
constexpr long kLastDay = 3652058;

constexpr long kDays400 = 146097;
constexpr long kDays100 = 36524;
constexpr long kDays4 = 1461;

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The calendar date of a day counted from 0 at 0001-01-01.
CalendarDate DayToDate(long d) {
  CalendarDate date;
  int year = 1 + static_cast<int>(d / kDays400) * 400;
  d %= kDays400;
  long i = d / kDays100;
  d %= kDays100;
  if (i == 4) {  // the last day of a 400-year cycle belongs to its fourth century
    i = 3;
    d += kDays100;
  }
  year += static_cast<int>(i) * 100;
  year += static_cast<int>(d / kDays4) * 4;
  d %= kDays4;
  i = d / 365;
  d %= 365;
  if (i == 4) {  // the last day of a 4-year cycle belongs to its fourth year
    i = 3;
    d += 365;
  }
  year += static_cast<int>(i);
  const unsigned short* lengths = MonthDays[IsLeapYear(year) ? 1 : 0];
  int month = 0;
  while (d >= lengths[month]) d -= lengths[month++];
  date.year = year;
  date.month = month + 1;
  date.day = static_cast<int>(d) + 1;
  return date;
}

// The 0-based day of x, or false when x names no day of years 1 to 9999.
// The empty date is the caller's concern.
bool DayOf(long double x, bool flag, long& d) {
  if (!std::isfinite(x)) return false;
  const long double whole = std::floor(x) + kDaysToDayZero;
  if (whole == 0) return false;
  const long double zeroBased = flag ? whole : whole - 1;
  if (zeroBased < 0 || zeroBased > kLastDay) return false;
  d = static_cast<long>(zeroBased);
  return true;
}

bool IsEmptyDate(long double x, bool flag) { return flag ? x == -1 : x == 0; }

// Milliseconds of the day part of x, truncated or rounded half-up.
unsigned DayMillis(long double x, bool round) {
  if (!std::isfinite(x)) return 0;
  const long double t = (x - std::floor(x)) * IMSecsPerDay;
  if (round) return static_cast<unsigned>(xdblround(static_cast<double>(t), 0));
  return static_cast<unsigned>(t);
}

void SplitMillis(unsigned t, int& hour, int& minute, int& second, int& millis) {
  hour = static_cast<int>(t / 3600000u);
  minute = static_cast<int>(t / 60000u % 60u);
  second = static_cast<int>(t % 60000u / 1000u);
  millis = static_cast<int>(t % 1000u);
}

// atoi of n characters of text from pos (fewer when the text is shorter).
int FieldAt(const tString& text, int pos, int n) {
  if (pos >= text.Len()) return 0;
  return static_cast<int>(text.Copy(pos, n).atoi());
}

// Moves a broken-down time by whole hours; the date part follows across midnight.
struct ShiftedTime {
  struct tm t;
  int dayShift;
};

ShiftedTime ShiftHours(const struct tm& t, int hourOffset) {
  ShiftedTime s{t, 0};
  s.t.tm_hour += hourOffset;
  if (s.t.tm_hour >= 24) {
    s.t.tm_hour -= 24;
    s.dayShift = 1;
  } else if (s.t.tm_hour < 0) {
    s.t.tm_hour += 24;
    s.dayShift = -1;
  }
  return s;
}

void CopyBounded(char* buf, int len, const char* text) {
  if (!buf || len <= 0) return;
  strncpy(buf, text, static_cast<size_t>(len));
  buf[len - 1] = '\0';
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// ---- encoding and decoding -------------------------------------------------------

bool DoEncodeDate(int year, int month, int day, long double& out, int pivot, bool flag) {
  if (month == 0 || day == 0) {
    out = 0;
    return year == 0 && month == 0 && day == 0;
  }
  if (year >= 0 && year <= 99) {
    const int base = pivot < 1901 ? 1900 : pivot;
    const int century = base / 100 * 100;
    year = century + year >= base ? century + year : century + 100 + year;
  }
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const unsigned short* lengths = MonthDays[IsLeapYear(year) ? 1 : 0];
  if (day > lengths[month - 1]) return false;
  int dayOfYear = day;
  for (int m = 0; m < month - 1; ++m) dayOfYear += lengths[m];
  const long y = year - 1;
  const long count = y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear;
  out = static_cast<long double>(count - kDaysToDayZero - (flag ? 1 : 0));
  return true;
}

long double EncodeDate(int year, int month, int day, int pivot, bool flag) {
  long double out = 0;
  if (!DoEncodeDate(year, month, day, out, pivot ? pivot : kDefaultDatePivot, flag)) return 0;
  return out;
}

long double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millis, int pivot,
                           bool flag) {
  const unsigned t = static_cast<unsigned>(hour) * 3600000u + static_cast<unsigned>(minute) * 60000u +
                     static_cast<unsigned>(second) * 1000u + static_cast<unsigned>(millis);
  return EncodeDate(year, month, day, pivot, flag) + static_cast<long double>(t) / IMSecsPerDay;
}

void DecodeDate(long double x, int& year, int& month, int& day, bool flag) {
  long d = 0;
  if (IsEmptyDate(x, flag) || !DayOf(x, flag, d)) {
    year = month = day = 0;
    return;
  }
  const CalendarDate date = DayToDate(d);
  year = date.year;
  month = date.month;
  day = date.day;
}

void DecodeDateTime(long double x, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millis, bool flag) {
  DecodeDate(x, year, month, day, flag);
  unsigned t = DayMillis(x, true);
  long d = 0;
  if (t >= IMSecsPerDay) {
    // Rounded up to a whole day: midnight of the next day, not hour 24.
    t = 0;
    if (DayOf(x, flag, d) && d < kLastDay) {
      const CalendarDate next = DayToDate(d + 1);
      year = next.year;
      month = next.month;
      day = next.day;
    }
  }
  SplitMillis(t, hour, minute, second, millis);
  if (minute >= 60) DoAssert(kDateFile, __LINE__, vekTr("Datetime decoding round failure.").Str(), 0);
}

void DecodeTime(long double x, int& hour, int& minute, int& second, int& millis) {
  SplitMillis(x == 0 ? 0 : DayMillis(x, false), hour, minute, second, millis);
}

int64_t DateTimeToTimeStamp(long double x, bool flag) {
  if (IsEmptyDate(x, flag) || !std::isfinite(x)) return 0;
  const int64_t days = static_cast<int64_t>(std::floor(x)) + kDaysToDayZero;
  return static_cast<int64_t>(static_cast<uint64_t>(days) << 32 | DayMillis(x, false));
}

int CompareDates(long double a, long double b) {
  int ya, ma, da, yb, mb, db;
  DecodeDate(a, ya, ma, da, false);
  DecodeDate(b, yb, mb, db, false);
  if (ya != yb) return ya - yb;
  if (ma != mb) return ma - mb;
  return da - db;
}

// ---- the clock -------------------------------------------------------------------------

long double VEKGetDateAtuAt(time_t now, int hourOffset, bool flag) {
  struct tm t {};
  veklocaltime(&now, &t);
  const ShiftedTime s = ShiftHours(t, hourOffset);
  return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, kDefaultDatePivot, flag) + s.dayShift;
}

long double VEKGetDateTimeAtuAt(time_t now, int pivot, int hourOffset, bool utc) {
  struct tm t {};
  if (utc)
    vekgmtime(&now, &t);
  else
    veklocaltime(&now, &t);
  const ShiftedTime s = ShiftHours(t, hourOffset);
  return EncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, s.t.tm_hour, t.tm_min, t.tm_sec, 0, pivot,
                        false) +
         s.dayShift;
}

void VEKGetTimeAtuAt(time_t now, char* buf, int len, int hourOffset) {
  struct tm t {};
  veklocaltime(&now, &t);
  const ShiftedTime s = ShiftHours(t, hourOffset);
  char text[32];
  snprintf(text, sizeof text, "%02d:%02d:%02d", s.t.tm_hour, t.tm_min, t.tm_sec);
  CopyBounded(buf, len, text);
}

long double VEKGetDateAtu(int, int hourOffset, bool flag) { return VEKGetDateAtuAt(time(nullptr), hourOffset, flag); }

long double VEKGetDateTimeAtu(int pivot, int hourOffset, bool utc) {
  return VEKGetDateTimeAtuAt(time(nullptr), pivot, hourOffset, utc);
}

void VEKGetTimeAtu(char* buf, int len, int hourOffset) { VEKGetTimeAtuAt(time(nullptr), buf, len, hourOffset); }

long double GetCurrentDateTime() { return VEKGetDateAtuAt(time(nullptr), 0, false); }

void hostToAppTime(const time_t* src, time_t* dst) { *dst = *src; }

bool fileTimeToNorel(const time_t* t, tString& out) {
  struct tm local {};
  veklocaltime(t, &local);
  out.sprintf("%04d%02d%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
              local.tm_min, local.tm_sec);
  return true;
}

// ---- texts -------------------------------------------------------------------------------

void ConvertDateTime(long double x, const char* rest, tString* out) {
  int year, month, day;
  DecodeDate(x, year, month, day, false);
  out->sprintf("%02d/%02d/%04d %s", day, month, year, rest ? rest : "");
}

long double ConvertDateTime(tString text, tString* rest) {
  const char* blank = strchr(text.Str(), ' ');
  // No blank: the copy from before the text's start refuses with its assertion.
  *rest = text.Copy(blank ? static_cast<int>(blank - text.Str()) + 1 : -1);
  const int day = FieldAt(text, 0, 2);
  const int month = FieldAt(text, 3, 2);
  const int year = FieldAt(text, 6, 4);
  return EncodeDate(year, month, day, kDefaultDatePivot, false);
}

void splitDate(tString text, int& year, int& month, int& day) {
  const int length = text.Len();
  const bool slash = strchr(text.Str(), '/') != nullptr;
  if ((length == 8 && !slash) || length == 10) {
    text.Replace(' ', '0');
    year = FieldAt(text, 0, 4);
    month = FieldAt(text, length == 8 ? 4 : 5, 2);
    day = FieldAt(text, length == 8 ? 6 : 8, 2);
    return;
  }
  year = month = day = 0;
  if (!slash) {
    while (text.Len() < 8) text.Concat('0');
    year = FieldAt(text, 0, 4);
    month = FieldAt(text, 4, 2);
    day = FieldAt(text, 6, 2);
    return;
  }
  // Y/M/D: each field runs up to the next "/" (or the end for the day).
  const char* p = text.Str();
  const char* first = strchr(p, '/');
  year = atoi(p);
  const char* second = strchr(first + 1, '/');
  month = atoi(first + 1);
  if (second) day = atoi(second + 1);
}

// ---- local time and UTC ----------------------------------------------------------------------

namespace {

constexpr int kStampLength = 17;  // YYYYMMDD HH:MM:SS

// toUTC: local to UTC (the zone's offset west of UTC added), else UTC to local.
bool ShiftZone(tString& in, tString& out, tString& error, int dst, bool toUTC) {
  const char* name = toUTC ? "localToUTC" : "utcToLocal";
  if (in.Len() != kStampLength) {
    error.sprintf("Invalid date size on %s. (%s)", name, in.Str());
    out = "                 ";
    return false;
  }
  for (int i = 0; i < kStampLength; ++i) {
    const char c = in.Str()[i];
    if (!isdigit(static_cast<unsigned char>(c)) && c != ' ' && c != ':') {
      error.sprintf("Invalid date format on %s. Verify (%s)", name, in.Str());
      out = "                 ";
      return false;
    }
  }
  long double date = 0;
  if (!DoEncodeDate(FieldAt(in, 0, 4), FieldAt(in, 4, 2), FieldAt(in, 6, 2), date, 0, false)) date = 0;
  tzset();
  long s = FieldAt(in, 9, 2) * 3600L + FieldAt(in, 12, 2) * 60L + FieldAt(in, 15, 2);
  if (toUTC)
    s += timezone - (dst ? 3600 : 0);
  else
    s += -timezone + (dst ? 3600 : 0);
  if (s > 86400) {
    s -= 86400;
    date += 1;
  } else if (s < 0) {
    s += 86400;
    date -= 1;
  }
  int year, month, day, hour, minute, second, millis;
  DecodeDateTime(date + static_cast<long double>(s) * 1000 / IMSecsPerDay, year, month, day, hour, minute, second,
                 millis, false);
  out.sprintf("%04d%02d%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return true;
}

}  // namespace

bool localToUTC(tString& in, tString& out, tString& error, int dst) { return ShiftZone(in, out, error, dst, true); }

bool utcToLocal(tString& in, tString& out, tString& error, int dst) { return ShiftZone(in, out, error, dst, false); }
