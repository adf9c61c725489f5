#include "vm/env/publicenv.h"
#include "error_answer.h"
#include "lib_base/quitexception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/server/initglbs.h"
#include "vm/values/instrvar.h"

namespace {

// The id bases the family routines received, in call order.
std::vector<int> calledBases;
void RecordFamily(tPublicEnv*, int base) { calledBases.push_back(base); }

// Puts the recorder in every family routine for the life of the scope.
class FamilyRecorder {
 public:
  FamilyRecorder() {
    calledBases.clear();
    for (tEnvFuncFamily& family : glbEnvNorelFamilies) saved.push_back(family.routine), family.routine = RecordFamily;
    saved.push_back(glbEnv4GLFamily.routine);
    glbEnv4GLFamily.routine = RecordFamily;
  }
  ~FamilyRecorder() {
    size_t i = 0;
    for (tEnvFuncFamily& family : glbEnvNorelFamilies) family.routine = saved[i++];
    glbEnv4GLFamily.routine = saved[i];
  }

 private:
  std::vector<void (*)(tPublicEnv*, int)> saved;
};

TEST(PublicEnvTest, TheRunningLanguageDecidesFamiliesAndClasses) {
  const std::vector<int> norel = {0x0000, 0x1000, 0x2000, 0x3000, 0x0500, 0x0600, 0x0700,
                                  0x1500, 0x0800, 0x0900, 0x1000, 0x1100, 0x1200, 0x1300,
                                  0x1600, 0x1700, 0x1800, 0x1900, 0x2000};
  struct Case {
    int language;
    std::vector<int> bases;
    int classes;  // the error class included
  } cases[] = {{0, norel, 29}, {1, {0x3200}, 1}, {2, {}, 1}, {-1, {}, 1}};
  for (const Case& c : cases) {
    FamilyRecorder recorder;
    tPublicEnv env(2, static_cast<tPublicEnv::eRunningLanguage>(c.language));
    EXPECT_EQ(calledBases, c.bases) << c.language;
    ASSERT_NE(env.NativeClasses(), nullptr);
    const tClassInterfaceList& classes = *env.NativeClasses();
    ASSERT_EQ(classes.Count(), c.classes) << c.language;
    bool error = false;
    for (int i = 0; i < classes.Count(); ++i) error |= strcmp(classes[i]->className.Str(), "ERRORCLASS") == 0;
    EXPECT_TRUE(error) << c.language;
  }
}

TEST(PublicEnvTest, NorelNativeClassesKeepTheirLanguageNames) {
  tPublicEnv env;
  const tClassInterfaceList& classes = *env.NativeClasses();
  for (const tNativeClass& native : glbNorelNativeClasses) {
    tString upper(native.languageName);
    upper.Upper();
    bool found = false;
    for (int i = 0; i < classes.Count(); ++i) found |= strcmp(classes[i]->className.Str(), upper.Str()) == 0;
    EXPECT_TRUE(found) << native.languageName;
  }
}

TEST(PublicEnvTest, NameLengthsAreTheProcessWideOnesOfConstruction) {
  const int variables = glbVarNameLen, methods = glbMethodVarLen;
  for (int length : {10, 255}) {
    glbVarNameLen = glbMethodVarLen = length;
    tPublicEnv env;
    EXPECT_EQ(env.getVarNameLen(), length);
    ASSERT_NE(env.baseFrame.getFuncListPointer(), nullptr);
    EXPECT_EQ(env.baseFrame.getFuncListPointer()->nameLength, length);
    glbVarNameLen = glbMethodVarLen = 10;
    EXPECT_EQ(env.getVarNameLen(), length);  // a copy, not a view
  }
  glbVarNameLen = variables;
  glbMethodVarLen = methods;
}

TEST(PublicEnvTest, SetDefaultsAfterInit) {
  tPublicEnv env;
  struct Text {
    const char* what;
    tString& value;
    const char* expected;
  } texts[] = {
      {"date format", env.getGlobalDateFormat(), "mm/dd/yy"},
      {"COLOR", env.getGlobalColor(), "W/N,N/W,N/N,N/N,N/W"},
      {"DEVICE", env.getGlobalDevice(), "SCREEN"},
      {"DELIMITERS TO", env.getGlobalDelimChars(), "::"},
      {"PATH", env.getGlobalPath(), ""},
      {"DEFAULT", env.getGlobalDefault(), ""},
      {"ALTERNATE TO", env.getGlobalAltFile(), ""},
      {"PRINTER TO", env.getGlobalPrintFile(), ""},
  };
  for (const Text& t : texts) EXPECT_STREQ(t.value.Str(), t.expected) << t.what;
  EXPECT_STREQ(env.DateFormat(), "mm/dd/yy");

  struct Number {
    const char* what;
    int value;
    int expected;
  } numbers[] = {
      {"EPOCH", env.getGlobalEpoch(), 1900},
      {"DECIMALS", env.getGlobalDecimals(), 2},
      {"CURSOR", env.getGlobalCursor(), 1},
      {"MARGIN", env.getGlobalMargin(), 0},
      {"MESSAGE", env.getGlobalMessage(), 0},
      {"numeric format", env.getGlobalNumericFormat(), 0},
      {"server type", env.serverType, 13},
      {"FGLSQLREPLAY not read yet", env.fglSqlReplay, 3},
      {"console debug level not read yet", env.consoleDebugLevel, -1},
      {"4GL last duplicate closed", env.get4GLLastDuplicatedClosed(), -1},
      {"4GL SQL error code", env.getSqlErrorCode(), -1},
      {"4GL database language", env.get4GLDBLanguage(), 17},
      {"build type", env.getBuildType(), 0},
      {"must be done", env.getMustDone(), 1},
      {"local files", env.LocalFiles(), 0},
  };
  for (const Number& n : numbers) EXPECT_EQ(n.value, n.expected) << n.what;

  struct Flag {
    const char* what;
    unsigned char value;
    unsigned char expected;
  } flags[] = {
      {"CANCEL", env.getGlobalCancel(), 1},       {"CONSOLE", env.getGlobalConsole(), 1},
      {"ESCAPE", env.getGlobalEscape(), 1},       {"INTENSITY", env.getGlobalIntensity(), 1},
      {"SCOREBOARD", env.getGlobalScoreBoard(), 1}, {"AUTOPEN", env.getGlobalAutopen(), 1},
      {"SOFTSEEK", env.getGlobalSoftSeek(), 0},   {"UNIQUE", env.getGlobalUnique(), 0},
      {"EXCLUSIVE", env.getGlobalExclusive(), 0}, {"DELETED", env.getGlobalDeleted(), 0},
      {"EXACT", env.getGlobalExact(), 0},         {"FIXED", env.getGlobalFixed(), 0},
      {"ALTERNATE", env.getGlobalAlternate(), 0}, {"PRINTER", env.getGlobalPrinter(), 0},
      {"BELL", env.getGlobalBell(), 0},           {"CONFIRM", env.getGlobalConfirm(), 0},
      {"INSERT", env.getGlobalInsert(), 0},       {"EXIT", env.getGlobalExit(), 0},
      {"DELIMITERS", env.getGlobalDelimiters(), 0}, {"WRAP", env.getGlobalWrap(), 0},
      {"MCENTER", env.getGlobalMCenter(), 0},     {"DEBUG", env.getGlobalDebug(), 0},
      {"CENTURY", env.getGlobalCentury(), 0},     {"accents", env.getGlobalAcentoOn(), 0},
      {"4GL output SQL replay", env.get4GLOutputSqlReplay(), 0},
      {"4GL client decimal symbol", env.get4GLClientDecimalSymbol(), 0},
  };
  for (const Flag& f : flags) EXPECT_EQ(f.value, f.expected) << f.what;
}

TEST(PublicEnvTest, TextSettingsKeepPrivateCopiesAndEmptyForNothing) {
  tPublicEnv env;
  char path[] = "/data";
  env.setGlobalPath(path);
  path[1] = 'x';
  EXPECT_STREQ(env.getGlobalPath().Str(), "/data");
  for (const char* nothing : {static_cast<const char*>(nullptr), ""}) {
    env.setGlobalColor(nothing);
    EXPECT_STREQ(env.getGlobalColor().Str(), "");
  }
  env.setMVMask("MV_*");
  EXPECT_STREQ(env.getMVMask(), "MV_*");
  env.setMVMask(nullptr);
  EXPECT_STREQ(env.getMVMask(), "");
}

TEST(PublicEnvTest, CopyingSettingsIsDeepAndSparesTheRecorderAndClientVersion) {
  tPublicEnv from, to;
  from.setGlobalDefault("C:\\APP");
  from.setGlobalDecimals(4);
  from.setGlobalExact(1);
  from.set4GLDecimalSeparator('.');
  from.getGlobalFontAliasList().AddString("Arial=Helvetica");
  from.setDEZMOReplayProfiler(1);
  from.setGlobalClientVersion("20.3.0.12");
  to.setGlobalClientVersion("7.1.0.1");

  to.copyPublicGlobals(&from);
  EXPECT_STREQ(to.getGlobalDefault().Str(), "C:\\APP");
  EXPECT_EQ(to.getGlobalDecimals(), 4);
  EXPECT_EQ(to.getGlobalExact(), 1);
  EXPECT_EQ(to.get4GLDecimalSeparator(), '.');
  EXPECT_EQ(to.getGlobalFontAliasList().GetCount(), 1);
  EXPECT_EQ(to.getDEZMOReplayProfiler(), 0);
  EXPECT_STREQ(to.getGlobalClientVersion().Str(), "7.1.0.1");

  // Nothing is shared: changing the source leaves the copy alone.
  from.getGlobalDefault()[0] = 'D';
  from.getGlobalFontAliasList().AddString("Times=Serif");
  EXPECT_STREQ(to.getGlobalDefault().Str(), "C:\\APP");
  EXPECT_NE(to.getGlobalDefault().Ref(), from.getGlobalDefault().Ref());
  EXPECT_EQ(to.getGlobalFontAliasList().GetCount(), 1);
}

TEST(PublicEnvTest, ClientVersionNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor, build, revision;
  } cases[] = {
      {"20.3.0.12_beta", true, 20, 3, 0, 12},
      {"12.1.7.1-beta", true, 12, 1, 7, 1},
      {"1.2.3.4.5", true, 1, 2, 3, 4},
      {"a.b.c.d", true, 0, 0, 0, 0},
      {"7.00.1.2 - 4521", true, 7, 0, 1, 2},
      {"7.00.210324", false, 0, 0, 0, 0},
      {"12.1.7", false, 0, 0, 0, 0},
      {"12.1.7.", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
      {"-1.2.3.4", false, 0, 0, 0, 0},
      {"1.-2.3.4", false, 0, 0, 0, 0},
      {"_1.2.3.4", true, 0, 2, 3, 4},  // an underscore first is no cut point
      {" 1.2.3.4", true, 1, 2, 3, 4},
  };
  for (const Case& c : cases) {
    tPublicGlobals globals;
    globals.setGlobalClientVersion(c.text);
    int v[4] = {-7, -7, -7, -7};
    EXPECT_EQ(globals.getGlobalClientVersion(v[0], v[1], v[2], v[3]), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v[0], c.major) << c.text;
      EXPECT_EQ(v[1], c.minor) << c.text;
      EXPECT_EQ(v[2], c.build) << c.text;
      EXPECT_EQ(v[3], c.revision) << c.text;
    } else {
      for (int x : v) EXPECT_EQ(x, -7) << c.text << ": outputs untouched";
    }
  }
}

TEST(PublicEnvTest, ClientRevisionFollowsTheDash) {
  struct Case {
    const char* text;
    int revision;
  } cases[] = {{"7.00.1 - 4521", 4521}, {"7.00.1-4521", 0}, {" - 12", 0}, {"", 0}, {"1.2.3.4 - x", 0}};
  for (const Case& c : cases) {
    tPublicGlobals globals;
    globals.setGlobalClientVersion(c.text);
    EXPECT_EQ(globals.getGlobalClientSvnRev(), c.revision) << c.text;
  }
}

TEST(PublicEnvTest, AliasCountRunsFromOneAndWrapsAfterTheLargest) {
  tPublicEnv env;
  EXPECT_EQ(env.GetAliasCount(), 1);
  EXPECT_EQ(env.GetAliasCount(), 2);
  env.aliasCount = 999999998;
  EXPECT_EQ(env.GetAliasCount(), 999999999);
  EXPECT_EQ(env.GetAliasCount(), 1);
}

// An application that says whether its thread was told to end.
class TerminatingEnv : public tPublicEnv {
 public:
  bool Terminated() override { return terminated; }
  bool terminated = false;
};

TEST(PublicEnvTest, RemarksCarryTheStateOfTheApplication) {
  TerminatingEnv related;
  related.remark = "related";
  struct Case {
    bool killed, appKilled, quitting, terminated;
    const char* own;
    bool withRelated;
    const char* expected;
  } cases[] = {
      {false, false, false, false, "", false, ""},
      {true, false, true, false, "", false, "[KILL] [QUIT] "},
      {true, true, true, true, "mine", true, "[KILL] [APPKILL] [QUIT] [TERM] mine"},
      {false, true, false, false, "", true, "[APPKILL] related"},
      {false, false, false, true, "", false, "[TERM] "},
  };
  for (const Case& c : cases) {
    TerminatingEnv env;
    env.killed = c.killed;
    env.appKilled = c.appKilled;
    env.quitting = c.quitting;
    env.terminated = c.terminated;
    env.remark = c.own;
    env.relatedEnv = c.withRelated ? &related : nullptr;
    tString text("old");
    EXPECT_STREQ(env.GetRemark(text).Str(), c.expected);
    EXPECT_EQ(env.ShowSyncErrorStack(), c.appKilled);
  }
}

TEST(PublicEnvTest, TheLastSeverityKeepsFiveAndSix) {
  struct Case {
    double stored;
    int severity;
    double expected;
  } cases[] = {{-1.0, 2, 2.0}, {5.0, 2, 5.0}, {6.0, 3, 6.0}, {5.5, 1, 1.0}};
  for (const Case& c : cases) {
    tPublicEnv env;
    AnswerErrors(env);
    env.SetLastSeverity(c.stored);
    EXPECT_NE(env.bRecoverableException(c.severity, 33, "x"), nullptr);
    EXPECT_EQ(env.GetLastSeverity(), c.expected) << c.stored;
    EXPECT_EQ(env.errorCount, 1);
  }
}

TEST(PublicEnvTest, ErrorsOfAnEnvironmentBeingDeletedAreDropped) {
  tPublicEnv env;
  env.SetDeleting(1);
  EXPECT_EQ(env.bRecoverableException(3, 33, "x"), nullptr);
  EXPECT_EQ(env.bUnRecoverableException(3, 33, "x"), nullptr);
  EXPECT_EQ(env.errorCount, 0);
  EXPECT_EQ(env.GetLastSeverity(), 3.0);
  env.SetDeleting(0);
  // Unrecoverable: error 56 at severity 3, which ends the application.
  try {
    env.bUnRecoverableException(4, 12, "fatal");
    ADD_FAILURE() << "an unrecoverable error returned";
  } catch (tQuitException* e) {
    EXPECT_EQ(env.lastError.severity, 3);
    EXPECT_EQ(env.lastError.genCode, 56);
    EXPECT_EQ(env.lastError.line, 0);
    delete e;
  }
}

TEST(PublicEnvTest, BuildLookupsHaveTheirOwnCounter) {
  tPublicEnv env;
  ++env.getCountBldMap();
  EXPECT_EQ(env.getCountRtError(), 0);
  EXPECT_NE(&env.getCountBldMap(), &env.getCountRtError());
}

TEST(PublicEnvTest, TheLastDriverIsTheOneThatReachesZero) {
  tPublicEnv env;
  env.IncCtreeDriversCount(1);
  env.IncCtreeDriversCount(1);
  EXPECT_FALSE(env.IsLastDriver(1));
  EXPECT_TRUE(env.IsLastDriver(1));
  EXPECT_FALSE(env.IsLastDriver(1));
  EXPECT_FALSE(env.IsLastDriver(0));
}

TEST(PublicEnvTest, AnEnvironmentWithoutASessionAssertsForItsHandle) {
  tPublicEnv env;
  auto e = CatchAssert([&] { env.getProtocolHandler(); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "method getProtocolHandler is abstract!");
}

TEST(PublicEnvTest, FieldLookupSwitchDoesNotNest) {
  tPublicEnv env;
  env.disableDbSearch();
  env.disableDbSearch();
  EXPECT_EQ(env.getDisableDBSearchCount(), 1);
  env.enableDbSearch();
  EXPECT_EQ(env.getDisableDBSearchCount(), 0);
}

TEST(PublicEnvTest, OracleLikePatterns) {
  struct Case {
    const char* pattern;
    bool keepWildcards, noAnchors, translating;
    const char* expected;
  } cases[] = {
      {"'AB%'", false, false, false, "'^AB(.*) *$'"},
      {"A_B", false, false, false, "^A.B *$"},
      {"A\\_B", false, false, false, "^A\\_B *$"},
      {"A_\\_B", false, false, false, "^A.\\_B *$"},
      {"*x*", false, true, false, "(.*)x(.*)"},
      {"*x%", false, false, true, "(.*)x(.*)"},
      {"A*%_", true, false, false, "^A*%_ *$"},
      {"A.B", false, false, false, "^A\\.B *$"},
      {"'(a)+[b]'", false, false, false, "'^\\(a\\)\\+\\[b\\] *$'"},
      {"", false, false, false, "^ *$"},
  };
  for (const Case& c : cases) {
    tPublicEnv env;
    env.translating4GL = c.translating ? 1 : 0;
    tString text(c.pattern);
    env.ParserContent4GLOracleLike(text, c.keepWildcards, c.noAnchors);
    EXPECT_STREQ(text.Str(), c.expected) << c.pattern;
  }
}

TEST(PublicEnvTest, OracleLikeLiteralTextMatchesOnlyItself) {
  struct Case {
    const char* pattern;
    const char* subject;
    bool matches;
  } cases[] = {
      {"A.B", "A.B", true},    {"A.B", "AxB", false},  {"A_B", "AxB", true},   {"A%", "Anything", true},
      {"A+", "AA", false},     {"A+", "A+", true},     {"A\\_B", "A_B", true}, {"A\\_B", "AxB", false},
      {"(x)", "(x)", true},    {"AB", "AB  ", true},   {"AB", "xAB", false},  {"A\\", "A\\", true},
  };
  for (const Case& c : cases) {
    tPublicEnv env;
    tString text(c.pattern);
    env.ParserContent4GLOracleLike(text, 0, 0);
    EXPECT_EQ(std::regex_search(c.subject, std::regex(text.Str())), c.matches) << c.pattern << " ~ " << c.subject;
  }
}

}  // namespace

namespace {

TEST(PublicEnvTest, FontSizesAreCachedByExactKeyAndTheFirstEntryWins) {
  tPublicEnv env;
  int sizes[256], first[256], second[256];
  for (int i = 0; i < 256; ++i) first[i] = i, second[i] = 1000 + i, sizes[i] = -1;
  EXPECT_FALSE(env.GetFontPixSizes("Arial|10", sizes));
  env.SetFontPixSizes("Arial|10", first);
  env.SetFontPixSizes("Arial|10", second);
  env.SetFontPixSizes(nullptr, second);
  EXPECT_FALSE(env.GetFontPixSizes("arial|10", sizes));
  EXPECT_EQ(sizes[0], -1);
  ASSERT_TRUE(env.GetFontPixSizes("Arial|10", sizes));
  EXPECT_EQ(sizes[0], 0);
  EXPECT_EQ(sizes[255], 255);
  ASSERT_TRUE(env.GetFontPixSizes("", sizes));
  EXPECT_EQ(sizes[255], 1255);
}

TEST(PublicEnvTest, PublicPropertiesKeepTheirValues) {
  tPublicEnv env;
  tPublicProperties& p = env.getPublicProperties();
  EXPECT_EQ(p.getVTConn(), nullptr);
  p.setTick(1LL << 40);
  p.RandomSeed(17);
  char name[] = "logo.bmp";
  p.setLastBmpName(name);
  name[0] = 'x';
  EXPECT_EQ(env.getPublicProperties().getTick(), 1LL << 40);
  EXPECT_EQ(env.getPublicProperties().RandomSeed(), 17);
  EXPECT_STREQ(env.getPublicProperties().getLastBmpName().Str(), "logo.bmp");
  EXPECT_EQ(env.getWsdlStreamType(), -1);
}

}  // namespace
