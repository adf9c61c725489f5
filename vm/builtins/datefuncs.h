// The date and time family (ctod, dtoc, dtos, dt2dbl, dbl2dt, day, month,
// cmonth, year, date, dow, cdow, time, timefull, gettimestamp, timecounter,
// seconds, microseconds, elaptime, __SetCentury, _Inkey, datetimeutc) and
// the conversions it shares with the rest of the engine. Dates are day
// numbers in the numbering of the empty-date mode (corefuncs.h); month and
// day names are English only.
#pragma once

#include "lib_base/stringz.h"

class tLocalEnv;
class tPublicEnv;

// The day number of a date text. Without a format hint (null), or with the
// hint "DEFAULT" (blanks and letter case ignored), the environment's own
// conversion reads it. Otherwise only the hint's letters D, M and Y count:
// a hint that keeps neither "DDMMYY" nor "MMDDYY" raises "Incorrect date
// format" (severity 2, code 33) and gives 0; one whose first two letters
// are the environment format's reads the text as that format does; any
// other reads it under the environment's format with its first five
// characters replaced by "DD/MM" or "MM/DD", put back afterwards (the thin
// client is told of neither change).
long double ctod(const char* text, const char* format, tPublicEnv* env);
// The date as "YYYYMMDD"; 8 blanks for the empty date, and for a value
// below 0 (after a warning line naming the value and the call position).
void dtos(long double value, tLocalEnv* frame, tString& out);

// "HH:MM:SS" of a count of seconds; the hours are not limited to two digits.
void SecToTimeStr(long seconds, tString& out);
// The seconds of an "HH:MM:SS" text (the two separators are not looked at);
// a text of any other length than 8 is the assertion "invalid len".
int TimeStrToSec(const tString& text);
// Seconds since local midnight, and since 1970-01-01 00:00 UTC, with the
// microseconds as fraction.
double seconds();
double microseconds();

// How _Inkey waits between its looks at the kill request (100 ms each);
// tests put a counter in its place.
extern void (*glbInkeyPause)(int milliseconds);

void glbAddDateFunctions(int base);
