// The date and time family in running programs, compiled and saved and read
// back, in both empty-date modes (DATEZERO of the server INI file), with the
// clock members checked against the clock around the call.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "lib_base/datetime.h"
#include "test_hooks.h"
#include "tests/support/engine_host.h"
#include "vm/builtins/corefuncs.h"
#include "vm/builtins/datefuncs.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/server/builtinreg.h"

namespace {

tPublicEnv* lastPrepared = nullptr;

// TFORMAT(text) and TEPOCH(year): the application's SET DATE and SET EPOCH.
void Format(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar*) { app->setDateFormat(*ArgAt(args, 0), false); }
void Epoch(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar*) {
  app->setEpoch(static_cast<int>(ArgAt(args, 0)->get_vekdouble()));
}
// TDATE(n): the day number n as a date; TDAYNO(date): the other way.
void Date(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  *result = static_cast<long double>(ArgAt(args, 0)->get_vekdouble());
}
void DayNumber(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  *result = static_cast<double>(static_cast<long double>(*ArgAt(args, 0)));
}

const tBuiltinMember kHelpers[] = {
    {"TFORMAT", "CR", Format}, {"TEPOCH", "NR", Epoch}, {"TDATE", "NR", Date}, {"TDAYNO", "DR", DayNumber}};

void Prepare(tPublicEnv* app) {
  static tTableFunction* helpers[] = {new tTableFunction(kHelpers[0], 0), new tTableFunction(kHelpers[1], 0),
                                      new tTableFunction(kHelpers[2], 0), new tTableFunction(kHelpers[3], 0)};
  for (tTableFunction* f : helpers) app->baseFrame.func(f, 0);
  lastPrepared = app;
}

class DateHostTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    EngineHost::prepareApp = Prepare;
  }
  void TearDown() override {
    EngineHost::prepareApp = nullptr;
    dateZero(3);
  }
  // Runs the source (one line, "~" the line breaks) in a host of its own.
  std::string Run(const std::string& source, bool reloaded, const std::string& ini = "") {
    EngineHost host(reloaded, ini);
    dateZero(3);
    return host.Run(SourceLines(source), "t.gdw", "T");
  }
  HostFamilies families{glbAddDateFunctions};
};

struct Row {
  const char* source;
  const char* mode0;
  const char* mode1;  // null: as in mode 0
};

// The environment's format is "mm/dd/yy" and its epoch 1900 unless a row
// sets them.
const Row kRows[] = {
    {"RETURN dtos(ctod('05/03/2023', 'dd/mm/yyyy'))", "20230305", nullptr},
    {"LOCAL d := ctod('05/03/2023', 'dd/mm/yyyy')~RETURN dtoc(d)", "03/05/23", nullptr},
    // Hints: only D, M and Y count; a year first is refused; "default" (any
    // case, blanks around) is the environment's format.
    {"RETURN dtos(ctod('05/03/23', 'DD//MM/YY'))", "19230305", nullptr},
    {"RETURN dtos(ctod('03/05/2023', 'mm-dd-yyyy'))", "20230305", nullptr},
    {"RETURN ctod('2023-03-05', 'yyyy-mm-dd')", "error 33: Incorrect date format", nullptr},
    {"RETURN dtos(ctod('03/05/23', ' default '))", "19230305", nullptr},
    {"RETURN dtoc(ctod('03/05/23'), 'dd/mm/yyyy')", "05/03/23", nullptr},
    {"LOCAL t := dtoc(ctod('03/05/23'), 'dd.mm')~RETURN t", "error 33: Incorrect date format", nullptr},
    {"RETURN dtoc(ctod('03/05/23'), 'DEFAULT')", "error 33: Incorrect date format", nullptr},
    // Reading: every digit in front, any separators; two-digit years by
    // the epoch.
    {"TEPOCH(1940)~RETURN dtos(ctod('03/05/39'))", "20390305", nullptr},
    {"TEPOCH(1940)~RETURN dtos(ctod('03/05/40'))", "19400305", nullptr},
    {"RETURN dtos(ctod('03/05/39'))", "19390305", nullptr},
    {"TEPOCH(1980)~RETURN dtos(ctod('03/05/79'))", "20790305", nullptr},
    {"TEPOCH(1980)~RETURN dtos(ctod('03/05/80'))", "19800305", nullptr},
    {"TFORMAT('dd/mm/yy')~RETURN TDAYNO(ctod('010203'))", "0", nullptr},
    {"RETURN TDAYNO(ctod('  /  /  '))", "0", nullptr},
    // Writing: the empty date blank, a part wider than its token as "*".
    {"TFORMAT('dd/mm/yyyy')~RETURN dtoc(ctod(''))", "  /  /    ", nullptr},
    {"TFORMAT('d/m/yy')~RETURN dtoc(ctod('15/12/99'))", "*/*/99", nullptr},
    {"TFORMAT('dd/mm/yyyy')~RETURN dtoc(ctod('5/3/2023'))", "05/03/2023", nullptr},
    // The empty date and the two numberings.
    {"RETURN TDAYNO(ctod(''))", "0", "-1"},
    {"RETURN TDAYNO(ctod('01/01/2000'))", "36526", "36525"},
    {"RETURN dtos(ctod(''))", "        ", nullptr},
    {"RETURN dtos(TDATE(-2))", "        ", nullptr},
    {"RETURN dow(ctod('01/01/2000'))", "7", "0"},
    {"RETURN cdow(ctod('01/01/2000'))", "Saturday", nullptr},
    {"RETURN dow(ctod('03/06/2023'))", "2", nullptr},
    {"RETURN cdow(ctod('03/06/2023'))", "Monday", nullptr},
    {"RETURN dow(ctod(''))", "0", nullptr},
    {"RETURN cdow(ctod(''))", "", "Saturday"},
    {"LOCAL d := ctod('03/05/2023')~RETURN {day(d), month(d), year(d), cmonth(d)}",
     "{5, 3, 2023, March}", nullptr},
    {"RETURN {day(ctod('')), month(ctod('')), year(ctod('')), cmonth(ctod(''))}", "{0, 0, 0, }", nullptr},
    // Time stamps: read in the empty-date mode's numbering, written always
    // in the 0 one.
    {"RETURN dt2dbl('20000101 12:00:00.000')", "36526.5", "36525.5"},
    {"RETURN dt2dbl('20000101')", "36526", "36525"},
    {"RETURN dbl2dt(36526.5)", "20000101 12:00:00.000", nullptr},
    {"RETURN dbl2dt(36526.25 + 0.0005 / 86400)", "20000101 06:00:00.001", nullptr},
    {"LOCAL a := {'old'}~LOCAL t := gettimestamp(TDATE(36526.75), a)~RETURN {t, a}",
     "{20000101 18:00:00.000, {20000101, 18:00:00.000}}", nullptr},
    {"RETURN elaptime('23:00:00', '01:00:00')", "02:00:00", nullptr},
    {"RETURN elaptime('10:00:00', '10:00:00')", "00:00:00", nullptr},
    {"RETURN elaptime('00:00:00', '23:59:59')", "23:59:59", nullptr},
    // SET CENTURY: the previous flag; "ON" widens a two-digit year token,
    // anything else narrows a four-digit one.
    {"TFORMAT('dd/mm/yy')~LOCAL a := __SetCentury('on'), b := dtoc(ctod('05/03/2023'))~"
     "LOCAL c := __SetCentury('ON'), d := __SetCentury(), e := __SetCentury('off')~"
     "RETURN {a, b, c, d, e, dtoc(ctod('05/03/2023'))}",
     "{.F., 05/03/2023, .T., .T., .T., 05/03/23}", nullptr},
    {"TFORMAT('yyyy.mm.dd')~__SetCentury('x')~RETURN dtoc(ctod('2023.03.05'))", "23.03.05", nullptr},
};

TEST_F(DateHostTest, ProgramsInBothNumberings) {
  for (const Row& row : kRows)
    for (bool reloaded : {false, true}) {
      const std::string source = std::string("FUNCTION T()~") + row.source;
      const char* tag = reloaded ? " (reloaded)" : "";
      EXPECT_EQ(Run(source, reloaded), row.mode0) << row.source << tag;
      EXPECT_EQ(Run(source, reloaded, "[GENERAL]\nDATEZERO=4gl\n"), row.mode1 ? row.mode1 : row.mode0)
          << row.source << tag << " DATEZERO=4gl";
    }
}

TEST_F(DateHostTest, ANegativeDateIsBlankWithAWarningLine) {
  EXPECT_EQ(Run("FUNCTION T()~RETURN dtos(TDATE(-2))", false), "        ");
  EXPECT_NE(testhooks::AllLogText().find("\n[WARN ][SERVER] DTOS - Invalid date, negative value (-2.000000) at: dtos()"),
            std::string::npos);
  testhooks::Clear();
  // The 4GL numbering's empty date is negative too.
  EXPECT_EQ(Run("FUNCTION T()~RETURN dtos(ctod(''))", false, "[GENERAL]\nDATEZERO=4GL\n"), "        ");
  EXPECT_NE(testhooks::AllLogText().find("negative value (-1.000000)"), std::string::npos);
  testhooks::Clear();
  EXPECT_EQ(Run("FUNCTION T()~RETURN dtos(ctod(''))", false), "        ");
  EXPECT_EQ(testhooks::AllLogText().find("DTOS"), std::string::npos);
}

TEST_F(DateHostTest, ASevenCharacterTimeIsRefused) {
  for (bool reloaded : {false, true}) {
    const std::string out = Run("FUNCTION T()~RETURN elaptime('1:00:00', '02:00:00')", reloaded);
    EXPECT_EQ(out.rfind("error 56: invalid len", 0), 0u) << out;
  }
}

// ---- The clock ----

double Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6;
}

// Seconds of an "HH:MM:SS" text.
int Clock(const std::string& text) { return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 + std::stoi(text.substr(6, 2)); }

// Whether `value` lies from `before` to `after` on a clock of `period`.
bool Between(int before, int value, int after, int period) {
  return (value - before + period) % period <= (after - before + period) % period;
}

std::string DateText(long double day) {
  int y, m, d;
  DecodeDate(day, y, m, d, false);
  char text[16];
  snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  return text;
}

// date() and time() with the hours of SysTimeAdjust of the application's
// section, read once.
TEST_F(DateHostTest, DateAndTimeTakeTheSectionsAdjustment) {
  for (int adjust : {0, 3, -5, 13}) {
    const std::string ini = "[HOST]\nSysTimeAdjust=" + std::to_string(adjust) + "\n";
    char before[16], after[16];
    VEKGetTimeAtu(before, sizeof before, adjust);
    const std::string dayBefore = DateText(VEKGetDateAtu(0, adjust, false));
    const std::string out = Run("FUNCTION T()~RETURN {dtos(date()), time()}", false, ini);
    VEKGetTimeAtu(after, sizeof after, adjust);
    const std::string dayAfter = DateText(VEKGetDateAtu(0, adjust, false));
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(out, parts, std::regex(R"(\{(\d{8}), (\d\d:\d\d:\d\d)\})"))) << out;
    EXPECT_TRUE(parts[1] == dayBefore || parts[1] == dayAfter) << out << " " << adjust;
    EXPECT_TRUE(Between(Clock(before), Clock(parts[2]), Clock(after), 86400)) << out << " " << adjust;
  }
}

// Seconds since local midnight of a time since 1970.
double SinceMidnight(double at) {
  const time_t whole = static_cast<time_t>(at);
  struct tm local {};
  localtime_r(&whole, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60 + local.tm_sec + (at - static_cast<double>(whole));
}

TEST_F(DateHostTest, ClockMembersReadTheClock) {
  const double before = Now();
  const std::string out = Run("FUNCTION T()~RETURN {timecounter(), microseconds(), seconds()}", false);
  const double after = Now();
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(out, parts, std::regex(R"(\{([0-9.]+), ([0-9.]+), ([0-9.]+)\})"))) << out;
  for (int i : {1, 2}) {
    EXPECT_GE(std::stod(parts[i]), before - 1e-4) << out;
    EXPECT_LE(std::stod(parts[i]), after + 1e-4) << out;
  }
  const double midnight = SinceMidnight(before), later = SinceMidnight(after), seconds = std::stod(parts[3]);
  EXPECT_TRUE((seconds >= midnight - 1e-4 && seconds <= later + 1e-4) || later < midnight) << out;
}

TEST_F(DateHostTest, TimeFullAndUtcFillAnArrayGiven) {
  const time_t before = time(nullptr);
  const std::string local = Run("FUNCTION T()~LOCAL a := {'x'}~LOCAL t := timefull(a)~RETURN {t, a}", false);
  const std::string utc = Run("FUNCTION T()~LOCAL a := {'x'}~LOCAL t := datetimeutc(a)~RETURN {t, a}", false);
  const time_t after = time(nullptr);
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(
      local, parts,
      std::regex(R"(\{(\d\d):(\d\d):(\d\d)\.(\d\d\d), \{(\d+), (\d+), (\d+), (\d+(?:\.\d+)?)\}\})")))
      << local;
  for (int i : {1, 2, 3}) EXPECT_EQ(std::stoi(parts[i]), std::stoi(parts[i + 4])) << local;
  EXPECT_EQ(std::stoi(parts[4]), static_cast<int>(std::stod(parts[8]))) << local;
  struct tm first {}, last {};
  localtime_r(&before, &first);
  localtime_r(&after, &last);
  const int at = std::stoi(parts[1]) * 3600 + std::stoi(parts[2]) * 60 + std::stoi(parts[3]);
  EXPECT_TRUE(Between(first.tm_hour * 3600 + first.tm_min * 60 + first.tm_sec, at,
                      last.tm_hour * 3600 + last.tm_min * 60 + last.tm_sec, 86400))
      << local;

  ASSERT_TRUE(std::regex_match(
      utc, parts, std::regex(R"(\{(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z, \{(\d{8}), (\d\d:\d\d:\d\d)\}\})")))
      << utc;
  EXPECT_EQ(parts[1].str() + parts[2].str() + parts[3].str(), parts[7].str());
  EXPECT_EQ(parts[4].str() + ":" + parts[5].str() + ":" + parts[6].str(), parts[8].str());
  gmtime_r(&before, &first);
  gmtime_r(&after, &last);
  char earliest[32], latest[32];
  strftime(earliest, sizeof earliest, "%Y-%m-%dT%H:%M:%SZ", &first);
  strftime(latest, sizeof latest, "%Y-%m-%dT%H:%M:%SZ", &last);
  const std::string stamp = utc.substr(1, 20);
  EXPECT_TRUE(stamp >= earliest && stamp <= latest) << utc;
  // Only a call with the array alone fills it.
  EXPECT_EQ(Run("FUNCTION T()~LOCAL a := {'x'}~datetimeutc(a, 1)~RETURN a", false),
            "(3) warning W0007 Too many parameters calling datetimeutc\n{x}");
}

// _Inkey's pauses, and the kill request that the test's pause makes after
// the third.
int pauses = 0;
void CountPause(int milliseconds) {
  EXPECT_EQ(milliseconds, 100);
  if (++pauses == 3 && lastPrepared) lastPrepared->killed = 1;
}

TEST_F(DateHostTest, InkeyPausesTenTimesASecondUntilKilled) {
  void (*saved)(int) = glbInkeyPause;
  glbInkeyPause = CountPause;
  const struct {
    const char* call;
    int pauses;
    const char* prints;
  } rows[] = {
      {"RETURN _Inkey()", 0, "NIL"},     {"RETURN _Inkey(NIL)", 0, "NIL"},  {"RETURN _Inkey(0.05)", 0, "NIL"},
      {"RETURN _Inkey(0.25)", 2, "NIL"}, {"RETURN _Inkey(-1)", 0, "NIL"},
      // Killed after the third pause: the call returns, and the program
      // ends at its next call.
      {"_Inkey(1)~RETURN dtos(TDATE(0))", 3, "quit"},
  };
  for (const auto& row : rows)
    for (bool reloaded : {false, true}) {
      pauses = 0;
      EXPECT_EQ(Run(std::string("FUNCTION T()~") + row.call, reloaded), row.prints) << row.call;
      EXPECT_EQ(pauses, row.pauses) << row.call;
    }
  glbInkeyPause = saved;
}

}  // namespace
