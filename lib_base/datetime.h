// Dates and times as day numbers: an extended-precision count of days whose
// fraction is the elapsed part of the day (0.5 is noon).
//
// Day 0 is 1899-12-30. With the date-zero flag (the caller's empty-date
// rendering setting; these functions never look it up) day 0 is 1899-12-31
// and every date has a number one lower. The empty date is day 0 without the
// flag and -1 with it; it decodes to year, month and day 0.
//
// Calendar: proleptic Gregorian from 0001-01-01. Two-digit years (0 to 99)
// are placed by a pivot year: base = the pivot (1900 when below 1901),
// century = base rounded down to a hundred; the year is century + yy when
// that reaches the base, else century + 100 + yy. The default pivot 1940
// puts 00-39 in 2000-2039 and 40-99 in 1940-1999.
//
// Every function is re-entrant; localToUTC and utcToLocal read the
// process's time-zone settings.
#pragma once

#include <cstdint>
#include <ctime>

#include "lib_base/logtime.h"  // GetCurrentDateTime(tString&), GetCurrentDateTimeWithMills

class tString;

// Month lengths: row 0 a common year, row 1 a leap year.
extern const unsigned short MonthDays[2][12];
// Milliseconds in a day.
constexpr unsigned IMSecsPerDay = 86400000u;
// The pivot used when a caller passes 0.
constexpr int kDefaultDatePivot = 1940;

bool IsLeapYear(int year);

// out = the day number of the date and true. Month or day 0: out = 0, true
// only when year, month and day are all 0. A month above 12, a year above
// 9999 or a day beyond the month gives false with out untouched.
bool DoEncodeDate(int year, int month, int day, long double& out, int pivot, bool flag);
// The day number of the date (pivot 0 means 1940); 0 when the date is invalid.
long double EncodeDate(int year, int month, int day, int pivot, bool flag);
// EncodeDate + the time of day; the time parts are not range-checked (their
// millisecond sum is taken as an unsigned 32-bit value).
long double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millis, int pivot,
                           bool flag);

// Calendar fields of x; the empty date, dates before 0001-01-01 and values
// that are no day number (not finite, beyond year 9999) give 0/0/0.
void DecodeDate(long double x, int& year, int& month, int& day, bool flag);
// DecodeDate and the time of day rounded half-up to the millisecond; a
// fraction that rounds to a whole day gives 00:00 of the next day.
void DecodeDateTime(long double x, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millis, bool flag);
// The time of day of x truncated to the millisecond.
void DecodeTime(long double x, int& hour, int& minute, int& second, int& millis);

// High 32 bits: floor(x) + 693,594 (days since year 1, 0001-01-01 counting
// as 1, whatever the flag); low 32 bits: the milliseconds of the day
// (truncated). 0 for the empty date.
int64_t DateTimeToTimeStamp(long double x, bool flag);
// Compares the calendar dates (time of day ignored) read without the flag:
// the year difference, else the month difference, else the day difference.
int CompareDates(long double a, long double b);

// Today's local date (pivot 1940, the given flag), moved one day forward when
// the local hour + hourOffset reaches 24 and one back when it is below 0.
long double VEKGetDateAtu(int ignored, int hourOffset, bool flag);
// Now as a day number with the time in whole seconds, in UTC or local time,
// the hour moved by hourOffset across midnight either way; no flag.
long double VEKGetDateTimeAtu(int pivot, int hourOffset, bool utc);
// The local time, hour moved by hourOffset (wrapping), as "HH:MM:SS" in buf
// (at most len bytes, always terminated when len > 0).
void VEKGetTimeAtu(char* buf, int len, int hourOffset);
// Today's local date (pivot 1940, no flag) without a time of day.
long double GetCurrentDateTime();

// The same three at a given instant instead of the clock.
long double VEKGetDateAtuAt(time_t now, int hourOffset, bool flag);
long double VEKGetDateTimeAtuAt(time_t now, int pivot, int hourOffset, bool utc);
void VEKGetTimeAtuAt(time_t now, char* buf, int len, int hourOffset);

// The host's time value in the engine's unit (the same seconds).
void hostToAppTime(const time_t* src, time_t* dst);
// out = the local time of *t as "YYYYMMDD HH:MM:SS"; true.
bool fileTimeToNorel(const time_t* t, tString& out);

// out = "dd/mm/yyyy <rest>" for the date of x; the empty date prints 00/00/0000.
void ConvertDateTime(long double x, const char* rest, tString* out);
// Reads "dd/mm/yyyy<blank><rest>": *rest = the text after the first blank,
// the date before it encoded with pivot 1940 and no flag (0 when invalid).
// A text without a blank raises the assertion of tString::Copy.
long double ConvertDateTime(tString text, tString* rest);
// Year, month and day of "YYYYMMDD", "YYYY?MM?DD" or "Y/M/D[/...]" texts
// (blanks in the fixed forms read as "0"; a shorter text without "/" is
// padded with "0" to 8 characters).
void splitDate(tString text, int& year, int& month, int& day);

// Converts "YYYYMMDD HH:MM:SS" between local time and UTC with the process's
// time zone; dst nonzero counts one daylight-saving hour. On a malformed
// input: false, error = the reason, out = 17 blanks.
bool localToUTC(tString& in, tString& out, tString& error, int dst);
bool utcToLocal(tString& in, tString& out, tString& error, int dst);
