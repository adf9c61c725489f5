#include "vm/builtins/datefuncs.h"

#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/platform.h"
#include "lib_base/tinifile.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/builtins/builtinargs.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/datefrmt.h"
#include "vm/env/publicenv.h"
#include "vm/server/builtinreg.h"
#include "vm/server/serverlog.h"
#include "vm/values/varlist.h"

namespace {

constexpr char kFile[] = "datefuncs";

// ---- The empty-date mode -----------------------------------------------------------------------

// 0 or 1 once known; 3 until then.
std::atomic<unsigned char> dtZero4gl{3};

unsigned char ModeFromIni() {
  const char* name = IniName();
  if (!name || !*name) return 0;
  tIniFile ini(name, nullptr);
  tString value;
  ini.ReadString("GENERAL", "DATEZERO", "", value);
  value.Upper();
  return strcmp(value.Str(), "4GL") == 0 ? 1 : 0;
}

// ---- Clock ----------------------------------------------------------------------------------------

timeval Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return now;
}

// SysTimeAdjust of the environment's section, read on the first call that
// needs it.
int TimeAdjust(tPublicEnv* app) {
  tPublicProperties& properties = app->getPublicProperties();
  if (!properties.timeAdjustRead) {
    properties.timeAdjustRead = true;
    if (!app->Ini() && *IniName()) app->OpenIni(IniName(), nullptr);
    if (tIniFile* ini = app->Ini()) {
      tString value;
      ini->ReadString(app->EnvServer(), "SysTimeAdjust", "0", value);
      properties.timeAdjust = atoi(value.Str());
    }
  }
  return properties.timeAdjust;
}

void PauseMilliseconds(int milliseconds) {
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // A signal does not shorten the pause: it goes on for the time left.
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

// ---- Format hints ---------------------------------------------------------------------------------

// The hint's letters D, M and Y in order; false when they hold neither
// "DDMMYY" nor "MMDDYY".
bool HintLetters(tString hint, tString& letters) {
  hint.Upper();
  letters = tString();
  for (int i = 0; i < hint.Len(); ++i)
    if (hint[i] == 'D' || hint[i] == 'M' || hint[i] == 'Y') letters += hint[i];
  return strstr(letters.Str(), "DDMMYY") || strstr(letters.Str(), "MMDDYY");
}

void SetFormatQuietly(tPublicEnv* app, const tString& format) {
  tInstrVar value(format);
  app->setDateFormat(value, false);
}

// Runs convert() with the environment reading dates in the order the hint's
// letters ask: its own format when their first two letters agree with it,
// else its format with the first five characters replaced, put back after.
template <class Convert>
void UnderHint(tPublicEnv* app, const tString& letters, Convert convert) {
  const tString saved(app->DateFormat());
  tString upper(saved);
  upper.Upper();
  if (strncmp(letters.Str(), upper.Str(), 2) == 0) {
    convert();
    return;
  }
  tString temporary(strncmp(letters.Str(), "DD", 2) == 0 ? "DD/MM" : "MM/DD");
  if (upper.Len() > 5) temporary += upper.Copy(5);
  SetFormatQuietly(app, temporary);
  try {
    convert();
  } catch (...) {
    SetFormatQuietly(app, saved);
    throw;
  }
  SetFormatQuietly(app, saved);
}

void RefuseFormat(tPublicEnv* app) {
  unsigned line = 0;
  app->getRunningFnCall(line);
  app->RecoverableException(2, 33, vekTr("Incorrect date format").Str(), line);
}

// ---- Reading and writing values -------------------------------------------------------------------

long double DateArg(const tStatList* args, int i) {
  tInstrVar* value = ArgAt(args, i);
  return value && value->currentLetter() == 'D' ? static_cast<long double>(*value) : 0;
}

void SetDate(tInstrVar* result, long double day) { *result = day; }
void SetNumber(tInstrVar* result, double number) { *result = number; }
void SetText(tInstrVar* result, const char* text) { *result = tString(text); }

// The array argument i emptied, or none when argument i holds no array.
tVarList* EmptiedArray(const tStatList* args, int i) {
  tInstrVar* value = ArgAt(args, i);
  tVarList* array = value && value->currentLetter() == 'A' ? value->get_tVarList() : nullptr;
  if (array) array->aSize(0);
  return array;
}

void Append(tVarList* array, const char* text) { *array->newEle() = tString(text); }
void Append(tVarList* array, double number) { *array->newEle() = number; }

void DecodeNow(long double day, int& year, int& month, int& date) { DecodeDate(day, year, month, date, dateZero()); }

// The day count in the 0 numbering that dow and cdow read, and whether it
// names a day at all (the value 0 and counts below 1 do not).
bool WeekDayCount(long double value, long long& count) {
  count = static_cast<long long>(std::floor(value + 693594.0L));
  return value != 0 && count >= 1;
}

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// "YYYYMMDD HH:MM:SS.mmm" of a day number decoded in the 0 numbering.
void TimeStamp(long double value, tString& out, tString* datePart, tString* timePart) {
  int year, month, day, hour, minute, second, millis;
  DecodeDateTime(value, year, month, day, hour, minute, second, millis, false);
  out.sprintf("%04i%02i%02i %02i:%02i:%02i.%03i", year, month, day, hour, minute, second, millis);
  if (datePart) datePart->sprintf("%04i%02i%02i", year, month, day);
  if (timePart) timePart->sprintf("%02i:%02i:%02i.%03i", hour, minute, second, millis);
}

// A field of a fixed-position text read as a decimal number; characters the
// text lacks count as absent.
int Field(const tString& text, int at, int length) {
  if (at >= text.Len()) return 0;
  return atoi(text.Copy(at, length).Str());
}

// ---- The members ------------------------------------------------------------------------------

void CToD(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  const tString text = ArgText(args, 0);
  if (text.Str()[0] == '\0' && dateZero() == 1) {
    SetDate(result, -1);
    return;
  }
  const bool hinted = ArgLetter(args, 1) == 'C';
  const tString hint = ArgText(args, 1);
  SetDate(result, ctod(text.Str(), hinted ? hint.Str() : nullptr, app));
}

void DToC(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  const long double date = DateArg(args, 0);
  tString text;
  if (ArgLetter(args, 1) != 'C') {
    app->DtoC(date, text);
    SetText(result, text.Str());
    return;
  }
  // Unlike ctod, the hint is not trimmed and "DEFAULT" means nothing.
  tString letters;
  if (!HintLetters(ArgText(args, 1), letters)) {
    SetNumber(result, 0);
    RefuseFormat(app);
    return;
  }
  UnderHint(app, letters, [&] { app->DtoC(date, text); });
  SetText(result, text.Str());
}

void DToS(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  tString text;
  dtos(DateArg(args, 0), frame, text);
  SetText(result, text.Str());
}

// YYYYMMDD HH:MM:SS.mmm at fixed places; the four separators are not read.
void Dt2Dbl(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  const tString text = ArgText(args, 0);
  const long double day = EncodeDate(Field(text, 0, 4), Field(text, 4, 2), Field(text, 6, 2), 0, dateZero());
  const long double millis = Field(text, 9, 2) * 3600000.0L + Field(text, 12, 2) * 60000.0L +
                             Field(text, 15, 2) * 1000.0L + Field(text, 18, 3);
  SetNumber(result, static_cast<double>(day + millis / IMSecsPerDay));
}

void Dbl2Dt(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  tInstrVar* value = ArgAt(args, 0);
  tString text;
  TimeStamp(value ? value->get_vekdouble() : 0, text, nullptr, nullptr);
  SetText(result, text.Str());
}

void Day(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  int year, month, day;
  DecodeNow(DateArg(args, 0), year, month, day);
  SetNumber(result, day);
}

void Month(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  int year, month, day;
  DecodeNow(DateArg(args, 0), year, month, day);
  SetNumber(result, month);
}

void CMonth(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  int year, month, day;
  DecodeNow(DateArg(args, 0), year, month, day);
  SetText(result, month >= 1 && month <= 12 ? kMonthNames[month - 1] : "");
}

void Year(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  int year, month, day;
  DecodeNow(DateArg(args, 0), year, month, day);
  SetNumber(result, year);
}

void Date(tPublicEnv* app, tLocalEnv*, tStatList*, tInstrVar* result) {
  SetDate(result, VEKGetDateAtu(0, TimeAdjust(app), dateZero()));
}

// 1 Sunday to 7 Saturday; in the 4GL numbering 1 Sunday to 6 Friday and 0
// Saturday.
void DoW(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  long long count = 0;
  if (!WeekDayCount(DateArg(args, 0), count)) {
    SetNumber(result, 0);
    return;
  }
  SetNumber(result, dateZero() == 1 ? static_cast<double>((count + 2) % 7) : static_cast<double>(count % 7 + 1));
}

void CDoW(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  long long count = 0;
  if (!WeekDayCount(DateArg(args, 0), count)) {
    SetText(result, "");
    return;
  }
  SetText(result, kDayNames[(count + dateZero()) % 7]);
}

void Time(tPublicEnv* app, tLocalEnv*, tStatList*, tInstrVar* result) {
  char text[32];
  VEKGetTimeAtu(text, sizeof text, TimeAdjust(app));
  SetText(result, text);
}

void TimeFull(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  const timeval now = Now();
  const time_t secondsNow = now.tv_sec;
  struct tm local {};
  if (!veklocaltime(&secondsNow, &local)) {
    SetText(result, "");
    return;
  }
  tString text;
  text.sprintf("%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
  SetText(result, text.Str());
  if (tVarList* parts = EmptiedArray(args, 0)) {
    Append(parts, local.tm_hour);
    Append(parts, local.tm_min);
    Append(parts, local.tm_sec);
    Append(parts, now.tv_usec / 1000.0);
  }
}

void GetTimeStamp(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  tString text, datePart, timePart;
  TimeStamp(DateArg(args, 0), text, &datePart, &timePart);
  SetText(result, text.Str());
  if (tVarList* parts = EmptiedArray(args, 1)) {
    Append(parts, datePart.Str());
    Append(parts, timePart.Str());
  }
}

void Microseconds(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* result) { SetNumber(result, microseconds()); }

void Seconds(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* result) { SetNumber(result, seconds()); }

// An end before the start is on the next day.
void ElapTime(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  const int start = TimeStrToSec(ArgText(args, 0));
  const int end = TimeStrToSec(ArgText(args, 1));
  tString text;
  SecToTimeStr(end >= start ? end - start : end - start + 86400, text);
  SetText(result, text.Str());
}

// The first year token of `width` characters of the environment's format.
bool HasYearToken(tPublicEnv* app, int width) {
  tDateFrmtLst& tokens = app->getDateFrmLst();
  for (int i = 0; i < tokens.Count(); ++i)
    if (dynamic_cast<tDateTokenYear*>(tokens[i]) && tokens[i]->text.Len() == width) return true;
  return false;
}

void SetCentury(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  *result = static_cast<unsigned char>(app->getGlobalCentury() ? 1 : 0);
  if (ArgLetter(args, 0) != 'C') return;
  tString flag = ArgText(args, 0);
  flag.Upper();
  const bool on = strcmp(flag.Str(), "ON") == 0;
  app->setCentury(on ? 1 : 0);
  if (!HasYearToken(app, on ? 2 : 4)) return;
  tString format(app->DateFormat());
  format.Lower();
  const char* at = on ? strchr(format.Str(), 'y') : strstr(format.Str(), "yyyy");
  if (!at) return;
  const int place = static_cast<int>(at - format.Str());
  tString changed = format.Copy(0, place);
  if (on) {
    changed += "yy";
    changed += format.Copy(place);
  } else {
    changed += format.Copy(place + 2);
  }
  SetFormatQuietly(app, changed);
}

// Pauses of 100 milliseconds, ten a second, until the time is up or the
// environment is told to end; no key is read.
void Inkey(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar*) {
  tInstrVar* wait = ArgAt(args, 0);
  if (!wait || wait->currentLetter() == 'U') return;
  const double tenths = wait->get_vekdouble() * 10;
  if (!(tenths >= 1) || app->killed) return;
  const long long pauses = tenths >= 9e18 ? static_cast<long long>(9e18) : static_cast<long long>(tenths);
  for (long long i = 0; i < pauses; ++i) {
    glbInkeyPause(100);
    if (app->killed) return;
  }
}

void DateTimeUtc(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  int year, month, day, hour, minute, second, millis;
  DecodeDateTime(VEKGetDateTimeAtu(0, TimeAdjust(app), true), year, month, day, hour, minute, second, millis, false);
  tString text;
  text.sprintf("%04i-%02i-%02iT%02i:%02i:%02iZ", year, month, day, hour, minute, second);
  SetText(result, text.Str());
  if (!args || args->passedCount != 1) return;
  if (tVarList* parts = EmptiedArray(args, 0)) {
    Append(parts, tString().sprintf("%04i%02i%02i", year, month, day).Str());
    Append(parts, tString().sprintf("%02i:%02i:%02i", hour, minute, second).Str());
  }
}

// Offsets from the family's base: a member's place in the table.
const tBuiltinMember kDateFamily[] = {
    {"ctod", "CRCO", CToD},
    {"dtoc", "DRCO", DToC},
    {"dtos", "DR", DToS},
    {"dt2dbl", "CR", Dt2Dbl},
    {"dbl2dt", "NR", Dbl2Dt},
    {"day", "DR", Day},
    {"month", "DR", Month},
    {"cmonth", "DR", CMonth},
    {"year", "DR", Year},
    {"date", "", Date},
    {"dow", "DR", DoW},
    {"cdow", "DR", CDoW},
    {"time", "", Time},
    {"timefull", "AO", TimeFull},
    {"gettimestamp", "DRAO", GetTimeStamp},
    {"timecounter", "", Microseconds},
    {"seconds", "", Seconds},
    {"microseconds", "", Microseconds},
    {"elaptime", "CRCR", ElapTime},
    {"__SetCentury", "CO", SetCentury},
    {"_Inkey", "NO", Inkey},
    {"datetimeutc", "AO", DateTimeUtc},
};

}  // namespace

void (*glbInkeyPause)(int milliseconds) = PauseMilliseconds;

unsigned char dateZero() {
  unsigned char mode = dtZero4gl.load();
  if (mode == 3) {
    mode = ModeFromIni();
    dtZero4gl.store(mode);
  }
  return mode;
}

void dateZero(unsigned char mode) { dtZero4gl.store(mode == 3 ? ModeFromIni() : mode); }

long double ctod(const char* text, const char* format, tPublicEnv* env) {
  if (format) {
    tString hint(format);
    hint.Trim();
    hint.Upper();
    if (strcmp(hint.Str(), "DEFAULT") == 0) format = nullptr;
  }
  if (!format) return env->CtoD(text);
  tString letters;
  if (!HintLetters(format, letters)) {
    RefuseFormat(env);
    return 0;
  }
  long double day = 0;
  UnderHint(env, letters, [&] { day = env->CtoD(text); });
  return day;
}

void dtos(long double value, tLocalEnv* frame, tString& out) {
  if (value < 0) {
    tString where;
    if (frame && frame->app) frame->app->GetCalledFrom(where, 0);
    vekLog(vlWarn, "\n[WARN ][SERVER] DTOS - Invalid date, negative value (%Lf) at: %s", value, where.Str());
    out = tString(9, ' ');
    return;
  }
  int year, month, day;
  DecodeDate(value, year, month, day, dateZero());
  if (year == 0 && month == 0 && day == 0)
    out = tString(9, ' ');
  else
    out.sprintf("%04d%02d%02d", year, month, day);
}

void SecToTimeStr(long seconds, tString& out) {
  out.sprintf("%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

int TimeStrToSec(const tString& text) {
  if (text.Len() != 8) DoAssert(kFile, __LINE__, vekTr("invalid len").Str(), 0);
  return Field(text, 0, 2) * 3600 + Field(text, 3, 2) * 60 + Field(text, 6, 2);
}

double seconds() {
  const timeval now = Now();
  const time_t secondsNow = now.tv_sec;
  struct tm local {};
  veklocaltime(&secondsNow, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_usec / 1000000.0;
}

double microseconds() {
  const timeval now = Now();
  return static_cast<double>(now.tv_sec) + now.tv_usec / 1000000.0;
}

void glbAddDateFunctions(int base) { glbAddFamily(kDateFamily, base); }
