// The date conversions of the date and time family where a program cannot
// look: the empty-date mode's resolution, the date tokens' epoch, the
// per-environment clock adjustment read once, _Inkey under a kill request
// and the time texts.
#include "vm/builtins/datefuncs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "error_answer.h"
#include "lib_base/datetime.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/datefrmt.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/server/builtinreg.h"
#include "vm/server/serverlog.h"

namespace {

// The server INI file named by IniName while one lives.
class ServerIni {
 public:
  explicit ServerIni(const std::string& text) : saved(IniName()) {
    path = dir.path() + "/server.ini";
    std::ofstream(path) << text;
    strcpy(IniName(), path.c_str());
  }
  ~ServerIni() {
    strcpy(IniName(), saved.c_str());
    dateZero(3);
  }
  void Rewrite(const std::string& text) { std::ofstream(path) << text; }

  testsupport::TempDir dir;
  std::string path;
  std::string saved;
};

TEST(DateZeroTest, TheModeComesFromTheServerIniUnlessSet) {
  const struct {
    const char* ini;
    unsigned char mode;
  } cases[] = {
      {"[GENERAL]\nDATEZERO=4gl\n", 1}, {"[general]\ndatezero=4GL\n", 1}, {"[GENERAL]\nDATEZERO=4gls\n", 0},
      {"[GENERAL]\nDATEZERO=\n", 0},    {"[OTHER]\nDATEZERO=4gl\n", 0},
  };
  for (const auto& c : cases) {
    ServerIni ini(c.ini);
    dateZero(3);
    EXPECT_EQ(dateZero(), c.mode) << c.ini;
    // Resolved once: a changed file is read only when asked to.
    ini.Rewrite(c.mode ? "[GENERAL]\nDATEZERO=x\n" : "[GENERAL]\nDATEZERO=4GL\n");
    EXPECT_EQ(dateZero(), c.mode) << c.ini;
    dateZero(c.mode ? 0 : 1);
    EXPECT_EQ(dateZero(), c.mode ? 0 : 1) << c.ini;
  }
  dateZero(3);
  EXPECT_EQ(dateZero(), 0) << "no server INI file";
}

TEST(DateTokensTest, ATwoDigitYearTakesTheFramesEpoch) {
  tPublicEnv app;
  const struct {
    const char* picture;
    int epoch;
    int year;
    const char* shown;
  } cases[] = {
      {"yyyy", 1900, 39, "1939"}, {"yyyy", 0, 39, "0039"}, {"yyy", 1900, 39, "939"},
      {"yy", 1980, 39, "19"},     {"y", 1900, 2023, "3"},  {"yyyyy", 0, 2023, "2023"},
  };
  for (const auto& c : cases) {
    app.setEpoch(c.epoch);
    tDateFrmtLst list(c.picture);
    tString out;
    list.format(&app.baseFrame, c.year, 3, 5, out);
    EXPECT_STREQ(out.Str(), c.shown) << c.picture << " " << c.epoch;
  }
  tDateFrmtLst list("yyyy");
  tString out;
  list.format(nullptr, 39, 3, 5, out);
  EXPECT_STREQ(out.Str(), "0039") << "no frame, no epoch";
}

TEST(DateTokensTest, ReadingTakesEveryDigitAndSkipsAnySeparator) {
  const struct {
    const char* picture;
    const char* text;
    int year, month, day;
  } cases[] = {
      {"dd/mm/yyyy", "  05/03/2023", 2023, 3, 5}, {"dd/mm/yy", "010203", 0, 0, 10203},
      {"mm-dd-yy", "3.5.23", 23, 3, 5},           {"yyyymmdd", "2023", 2023, 0, 0},
      {"dd/mm/yy", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    tDateFrmtLst list(c.picture);
    int year = -1, month = -1, day = -1;
    list.unformat(nullptr, year, month, day, c.text);
    EXPECT_EQ(year, c.year) << c.text;
    EXPECT_EQ(month, c.month) << c.text;
    EXPECT_EQ(day, c.day) << c.text;
  }
}

TEST(DateTextsTest, SecondsAndTimeTexts) {
  tString text;
  SecToTimeStr(3725, text);
  EXPECT_STREQ(text.Str(), "01:02:05");
  SecToTimeStr(360000, text);
  EXPECT_STREQ(text.Str(), "100:00:00");
  EXPECT_EQ(TimeStrToSec(tString("01:02:05")), 3725);
  EXPECT_EQ(TimeStrToSec(tString("01x02y05")), 3725) << "the separators are not read";
  for (const char* bad : {"1:02:05", "01:02:05 ", ""}) {
    auto e = CatchAssert([&] { TimeStrToSec(tString(bad)); });
    ASSERT_NE(e, nullptr) << bad;
    EXPECT_STREQ(e->message, "invalid len");
  }
}

// A member of the date family called as a call node calls it.
class DateMembersTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    saved = glbIntFuncLst;
    glbIntFuncLst = &list;
    glbAddDateFunctions(0);
  }
  void TearDown() override { glbIntFuncLst = saved; }

  tInstrVar Call(tPublicEnv& app, const char* name, std::initializer_list<tInstrVar*> values = {}) {
    tStatList args(1u);
    for (tInstrVar* v : values) args.Add(v);
    tInstrVar result;
    tFunction* f = list.Find(name);
    EXPECT_NE(f, nullptr) << name;
    if (f && f->checkParms(&app.baseFrame, &args, 1)) f->execute(&app, &app.baseFrame, &args, &result);
    tInstrVar out;
    out.assign(result);
    return out;
  }

  tIntFunctionList list{64};
  tIntFunctionList* saved = nullptr;
};

int pauses = 0;

TEST_F(DateMembersTest, InkeyReturnsAtOnceWhenTheEnvironmentWasToldToEnd) {
  void (*previous)(int) = glbInkeyPause;
  glbInkeyPause = [](int) { ++pauses; };
  tPublicEnv app;
  auto* seconds = new tInstrVar();
  *seconds = 2.0;
  pauses = 0;
  app.killed = 1;
  Call(app, "_Inkey", {seconds});
  EXPECT_EQ(pauses, 0);
  app.killed = 0;
  auto* again = new tInstrVar();
  *again = 2.0;
  Call(app, "_Inkey", {again});
  EXPECT_EQ(pauses, 20);
  glbInkeyPause = previous;
}

TEST_F(DateMembersTest, TheClockAdjustmentIsReadOncePerEnvironment) {
  ServerIni ini("[ENV]\nSysTimeAdjust=5\n");
  tPublicEnv app;
  app.serverName = "ENV";
  const auto hourOf = [&] {
    tString text = Call(app, "time").get_tString();
    return atoi(text.Str());
  };
  char expected[16];
  VEKGetTimeAtu(expected, sizeof expected, 5);
  int hour = hourOf();
  EXPECT_TRUE(hour == atoi(expected) || hour == (atoi(expected) + 1) % 24);
  ini.Rewrite("[ENV]\nSysTimeAdjust=11\n");
  app.Ini()->Init(nullptr, nullptr);
  hour = hourOf();
  EXPECT_TRUE(hour == atoi(expected) || hour == (atoi(expected) + 1) % 24) << "still 5 hours";
  EXPECT_EQ(app.getPublicProperties().timeAdjust, 5);
}

TEST_F(DateMembersTest, ARefusedHintAnswersZeroAndKeepsTheFormat) {
  tPublicEnv app;
  AnsweringDebugger& errors = AnswerErrors(app);
  errors.errors = 0;
  EXPECT_EQ(ctod("2023-03-05", "yyyy-mm-dd", &app), 0);
  EXPECT_EQ(errors.errors, 1);
  EXPECT_STREQ(app.DateFormat(), "mm/dd/yy");
  // A hint in another order reads under a format of its own, put back.
  EXPECT_EQ(ctod("05/03/2023", "dd/mm/yyyy", &app), EncodeDate(2023, 3, 5, 0, false));
  EXPECT_STREQ(app.DateFormat(), "mm/dd/yy");
  auto* date = new tInstrVar();
  *date = EncodeDate(2023, 3, 5, 0, false);
  auto* hint = new tInstrVar(tString("DEFAULT"));
  const tInstrVar refused = Call(app, "dtoc", {date, hint});
  EXPECT_EQ(errors.errors, 2);
  EXPECT_EQ(const_cast<tInstrVar&>(refused).currentLetter(), 'N') << "dtoc's refusal answers 0";
  StopAnsweringErrors(app);
}

}  // namespace
