// The compiler driver: its settings, options, run results and the command
// order of its compile step, over a recording build session.
#include "compiler/driver/norelc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include "lib_base/diskman.h"
#include "norelc_fixture.h"

namespace {

using norelctest::DriverTest;
using norelctest::Lines;
using norelctest::RecordingSession;
using Strings = std::vector<std::string>;

ParserCommandLine EmptyCommandLine() {
  char program[] = "norels.exe";
  char* argv[] = {program};
  return ParserCommandLine(1, argv);
}

TEST(NorelcTest, ServerTypeFromText) {
  struct Case {
    const char* text;
    int type;
  } cases[] = {{"NOREL", 13}, {"norel", 13}, {"NoReL", 13}, {"4GL", 14}, {"4gl", 14}, {"ADV", -1}, {"", -1}};
  ParserCommandLine args = EmptyCommandLine();
  for (const Case& c : cases) {
    tNorelc driver(&args);
    driver.setServerType(c.text);
    EXPECT_EQ(driver.serverType, c.type) << c.text;
  }
}

TEST(NorelcTest, BinPathEndsInOneSlash) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {{"", "/"}, {"/opt/bin", "/opt/bin/"}, {"/opt/bin/", "/opt/bin/"}};
  ParserCommandLine args = EmptyCommandLine();
  for (const Case& c : cases) {
    tNorelc driver(&args);
    driver.setBinPath(c.path);
    EXPECT_STREQ(driver.binPath.Str(), c.expected) << c.path;
  }
}

TEST(NorelcTest, DefaultsOfANewDriver) {
  ParserCommandLine args = EmptyCommandLine();
  tNorelc driver(&args);
  EXPECT_EQ(driver.serverType, 13);
  EXPECT_TRUE(driver.compileAction);
  EXPECT_EQ(driver.content, nullptr);
  ASSERT_EQ(driver.sourceExtensions.GetCount(), 11);
  EXPECT_STREQ(driver.sourceExtensions.GetString(0), ".gdw");
  EXPECT_STREQ(driver.sourceExtensions.GetString(10), ".per");
}

class NorelcRunTest : public DriverTest {};

TEST_F(NorelcRunTest, EditorModeHandsTheSixWordsAndCompilesOnce) {
  EXPECT_EQ(Run({"-files=a.gdw", "-env=Linter"}, "x := 1\n"), 0);
  tString temp;
  tDiskManLocal("", "").getTempPath(temp);
  EXPECT_EQ(std::string(driver->qbpreArgs.Str()),
            std::string("@Fa.gdw @ETESTE3 @I0 @D") + temp.Str() + " /dPIRSK /uKVPIRSKDEF.CH");
  EXPECT_EQ(driver->qbpreArgCount, 6);
  EXPECT_EQ(RecordingSession::Log(), (Strings{"EnsureRepositorySet", "SetReqLogin 0", "STARTBUILD Linter 1",
                                              "COMPILE a.gdw date=0", "ENDBUILD 0", "Done"}));
  EXPECT_EQ(Lines(driver->report.sources), Strings{"A.GDW"});
  EXPECT_EQ(Lines(driver->report.succeeded), Strings{"A.GDW"});
  EXPECT_STREQ(driver->report.rpoName.Str(), "linter.rpo");
  EXPECT_STREQ(driver->report.environment.Str(), "Linter");
}

TEST_F(NorelcRunTest, EditorModeOtherServerTypesCompileTheTextAsItIs) {
  for (const char* type : {"4gl", "ADV"}) {
    RecordingSession::Log().clear();
    Driver({"-files=a.4gl", "-env=Linter"}).setServerType(type);
    driver->content = "MAIN\nEND MAIN\n";
    EXPECT_EQ(driver->run(), 0);
    // No pre-compile words but "@D" were added for these types.
    EXPECT_EQ(driver->qbpreArgCount, 4) << type;
    EXPECT_STREQ(driver->report.qbpreMessage.Str(), "");
    const std::string compile = driver->serverType == 14 ? "COMPILEX4GL includes= a.4gl date=0" : "COMPILE a.4gl date=0";
    EXPECT_EQ(RecordingSession::Log()[3], compile) << type;
    // The text travels with one terminating zero byte.
    EXPECT_EQ(RecordingSession::lastSource, std::string("MAIN\nEND MAIN\n", 15)) << type;
  }
}

TEST_F(NorelcRunTest, ASuccessWithAMessageIsAWarningLine) {
  RecordingSession::script().outcomes["A.GDW"] = {true, "\r\nA.GDW(1) warning W0003 Local variable X never used"};
  EXPECT_EQ(Run({"-files=a.gdw", "-env=Linter"}, "x := 1\n"), 0);
  EXPECT_EQ(Lines(driver->report.warningMessages),
            Strings{"A.GDW:\r\nA.GDW(1) warning W0003 Local variable X never used"});
  EXPECT_TRUE(Lines(driver->report.failed).empty());
}

// Every result of run, with whether a session was made and a report printed.
TEST_F(NorelcRunTest, RunResults) {
  struct Case {
    const char* name;
    Strings arguments;
    const char* content;
    int result;
    int sessions;
    bool reported;
    void (*prepare)(DriverTest&);
  } const cases[] = {
      {"editor compile", {"-files=a.gdw", "-env=Linter"}, "x := 1\n", 0, 1, true, nullptr},
      {"empty environment", {"-files=a.gdw", "-env="}, "x := 1\n", 62, 0, false, nullptr},
      {"missing source", {"-files={dir}/none.gdw", "-env=Linter"}, nullptr, 60, 0, false, nullptr},
      {"empty list file", {"-files={dir}/empty.lst", "-env=Linter"}, nullptr, 58, 0, false, nullptr},
      {"missing certificate", {"-files=a.gdw", "-env=Linter", "-cert={dir}/none.pem"}, "x := 1\n", 60, 0, false,
       nullptr},
      {"signing refused", {"-files=a.gdw", "-env=Linter", "-cert={dir}/std.ch"}, "x := 1\n", 110, 1, true, nullptr},
      {"session refused", {"-files=a.gdw", "-env=Linter"}, "x := 1\n", 101, 1, true,
       [](DriverTest&) { RecordingSession::script().startOk = false; }},
      {"no session", {"-files=a.gdw", "-env=Linter"}, "x := 1\n", -1, 0, false,
       [](DriverTest&) { glbBuildSessionFactory = nullptr; }},
      {"pre-compile fails", {"-files=a.gdw", "-env=Linter"}, "#include \"missing.ch\"\nx := 1\n", -1, 1, false,
       nullptr},
      {"removal only", {"-deleteprog", "-env=Linter"}, nullptr, 0, 1, true, nullptr},
      {"nothing to compile", {"-env=Linter"}, nullptr, 0, 1, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhooks::Clear();
    RecordingSession::made() = 0;
    RecordingSession::script() = RecordingSession::Script();
    glbBuildSessionFactory = RecordingSession::Make;
    dir.Write("empty.lst", "");
    if (c.prepare) c.prepare(*this);
    EXPECT_EQ(Run(c.arguments, c.content), c.result);
    EXPECT_EQ(RecordingSession::made(), c.sessions);
    EXPECT_EQ(Printed().find("Build Information Report") != std::string::npos, c.reported);
  }
}

TEST_F(NorelcRunTest, APreCompileFailureLeavesOnlyItsText) {
  EXPECT_EQ(Run({"-files=a.gdw", "-env=Linter"}, "#include \"missing.ch\"\nx := 1\n"), -1);
  EXPECT_NE(std::string(driver->report.qbpreMessage.Str()).find("missing.ch"), std::string::npos)
      << driver->report.qbpreMessage.Str();
  EXPECT_EQ(RecordingSession::Log(), (Strings{"Done"}));
  EXPECT_NE(testhooks::AllLogText().find("Qbpre execution failed"), std::string::npos);
}

TEST_F(NorelcRunTest, APreCompileUsageErrorEndsTheRunWithoutAReport) {
  // Without a usable temporary folder the pre-compile step lacks its "@D"
  // value and refuses the call (14).
  const char* saved = getenv("TMPDIR");
  const std::string keep = saved ? saved : "";
  setenv("TMPDIR", Path("no/such/folder").c_str(), 1);
  const int result = Run({"-files=a.gdw", "-env=Linter"}, "x := 1\n");
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Printed().find("Information Report"), std::string::npos);
  EXPECT_EQ(RecordingSession::Log(), (Strings{"Done"}));
}

TEST_F(NorelcRunTest, AStartRefusalIsTheOnlyErrorLine) {
  RecordingSession::script().startOk = false;
  RecordingSession::script().startError = "Already building";
  EXPECT_EQ(Run({"-files=a.gdw", "-env=Linter"}, "x := 1\n"), 101);
  EXPECT_EQ(Lines(driver->report.errorMessages), Strings{"StartBuild failed. ERROR:Already building"});
  EXPECT_EQ(RecordingSession::Log(), (Strings{"EnsureRepositorySet", "SetReqLogin 0", "STARTBUILD Linter 1", "Done"}));
}

TEST_F(NorelcRunTest, ListModeSendsOneCommandPerFileInOneSession) {
  for (const char* name : {"a.gdw", "b.gdw", "c.gdw", "logo.bmp"}) dir.Write(name, "x := 1\n");
  dir.Write("proj.lst", Path("a.gdw") + ";" + Path("b.gdw") + ";" + Path("logo.bmp") + ";" + Path("c.gdw"));
  RecordingSession::script().outcomes["B.GDW"] = {false, "B.GDW(1)   boom"};
  EXPECT_EQ(Run({"-files={dir}/proj.lst", "-env=Linter"}), 0);
  EXPECT_EQ(RecordingSession::Log(),
            (Strings{"EnsureRepositorySet", "SetReqLogin 0", "STARTBUILD Linter 1", "COMPILE a.gdw dated",
                     "COMPILE b.gdw dated", "SAVERES logo.bmp dated", "COMPILE c.gdw dated", "ENDBUILD 0", "Done"}));
  EXPECT_EQ(Lines(driver->report.sources), (Strings{"A.GDW", "B.GDW", "LOGO.BMP", "C.GDW"}));
  EXPECT_EQ(Lines(driver->report.succeeded), (Strings{"A.GDW", "LOGO.BMP", "C.GDW"}));
  EXPECT_EQ(Lines(driver->report.failed), Strings{"B.GDW"});
  EXPECT_EQ(Lines(driver->report.errorMessages), Strings{"B.GDW:B.GDW(1)   boom"});
}

TEST_F(NorelcRunTest, CompareModeComparesInsteadOfCompiling) {
  dir.Write("a.gdw", "x := 1\n");
  RecordingSession::script().outcomes["A.GDW"] = {false, "differs"};
  EXPECT_EQ(Run({"-files={dir}/a.gdw", "-env=Linter", "-lcompare"}), 0);
  EXPECT_EQ(RecordingSession::Log()[3], "CMPBUILDED a.gdw dated");
  EXPECT_EQ(RecordingSession::Log()[4], "ENDBUILD 1");
  EXPECT_NE(Printed().find("Source comparison FAILED."), std::string::npos);
  EXPECT_NE(Printed().find("Compare Information Report"), std::string::npos);
}

TEST_F(NorelcRunTest, ASourceDatedInTheFutureIsNotCompiled) {
  const std::string path = dir.Write("a.gdw", "x := 1\n");
  struct utimbuf times;
  times.actime = times.modtime = time(nullptr) + 86400;
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  EXPECT_EQ(Run({"-files={dir}/a.gdw", "-env=Linter"}), 0);
  EXPECT_EQ(RecordingSession::Log(), (Strings{"EnsureRepositorySet", "SetReqLogin 0", "STARTBUILD Linter 1",
                                              "ENDBUILD 0", "Done"}));
  EXPECT_EQ(Lines(driver->report.errorMessages),
            Strings{"A.GDW:timestamp is inconsistent. Please check file and/or computer current date. (" + path + ")"});
}

// An empty pre-compile output: the file line names what the pre-compiler
// left behind, read from its error file beside the source.
TEST_F(NorelcRunTest, AnEmptyPreCompileOutputReadsTheErrorFile) {
  struct Case {
    const char* source;
    const char* errorFile;
    const char* errorText;
    std::string line;  // after "<KEY>:"
  } const cases[] = {
      {"a.gdw", "a.errgdw", "first\nsecond", "Preprocessor errors  first.second({path})"},
      {"b.gdw", "b.erx_gdw", "only", "Preprocessor errors  only({path})"},
      {"c.gdw", "c.errgdw", "", "File is empty or corrupted. ({path})"},
      {"d.gdw", nullptr, nullptr, "File is empty or corrupted.. ({path})"},
      {"e.per", nullptr, nullptr, "File is empty or invalid. ({path})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string path = dir.Write(c.source, "x := 1\n");
    if (c.errorFile) dir.Write(c.errorFile, c.errorText);
    // The pre-compile step runs only for Norel servers: another type hands
    // over the (absent) editor text, so the output is empty.
    Driver({std::string("-files=") + path, "-env=Linter"}).setServerType("ADV");
    EXPECT_EQ(driver->run(), 0);
    std::string expected = c.line;
    expected.replace(expected.find("{path}"), 6, path);
    tString key(c.source);
    key.Upper();
    EXPECT_EQ(Lines(driver->report.errorMessages), Strings{std::string(key.Str()) + ":" + expected});
    EXPECT_EQ(Lines(driver->report.failed), Strings{key.Str()});
    // The pre-compiler's files of a Norel source go after the attempt.
    if (c.errorFile) {
      EXPECT_FALSE(testsupport::Exists(Path(c.errorFile)));
    }
  }
}

TEST_F(NorelcRunTest, EditorModeDeletesNothing) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  dir.Write("a.errgdw", "old error");
  dir.Write("a.ppo", "");
  dir.Write("a.ppx_gdw", "");
  Driver({"-files=a.gdw", "-env=Linter"}).setServerType("ADV");
  driver->content = "";
  EXPECT_EQ(driver->run(), 0);
  EXPECT_EQ(Lines(driver->report.errorMessages), Strings{"A.GDW:Preprocessor errors  old error(a.gdw)"});
  EXPECT_EQ(Run({"-files=a.gdw", "-env=Linter"}, "x := 1\n"), 0);
  for (const char* name : {"a.errgdw", "a.ppo", "a.ppx_gdw"}) EXPECT_TRUE(testsupport::Exists(Path(name))) << name;
  ASSERT_EQ(chdir(saved), 0);
}

// ---- options ---------------------------------------------------------------------

TEST_F(NorelcRunTest, OptionsSetFieldsAndWords) {
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("includes", "/a b;/c"), 0);
  EXPECT_EQ(d.doParameter("includes", "/d"), 0);
  EXPECT_STREQ(d.includePath.Str(), "/a b;/c/d");
  EXPECT_STREQ(d.qbpreArgs.Str(), "-I\"/a b;/c\" -I/d ");
  EXPECT_EQ(d.qbpreArgCount, 2);

  for (const char* silent : {"lcompare", "precompile", "sign", "ignoresubdirs", "nodelfiles", "applyoldprogram"})
    EXPECT_EQ(d.doParameter(silent, ""), 0) << silent;
  EXPECT_EQ(d.qbpreArgCount, 2);
  EXPECT_TRUE(d.compareOnly && d.ignoreSubdirs && d.keepTempFiles && d.applyOldProgram);

  for (const char* word : {"ldebug", "lnocaptfatal", "ltrace", "lprogressqbh", "lqbhdebuginfo"})
    EXPECT_EQ(d.doParameter(word, "ignored"), 0);
  EXPECT_STREQ(d.qbpreArgs.Str(), "-I\"/a b;/c\" -I/d @@DEBUG @@NOCAPTFATAL -T /DHTTPSEND /QBH_DEBUGINFO ");

  EXPECT_EQ(d.doParameter("FILES", "a.gdw"), -1);
  EXPECT_EQ(d.doParameter("nosuch", ""), -1);
}

TEST_F(NorelcRunTest, ActionsClearTheCompile) {
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("applypatch", ""), 0);
  EXPECT_EQ(d.doParameter("validatepatch", ""), 0);
  EXPECT_FALSE(d.compileAction);
  EXPECT_FALSE(d.applyPatchAction);
  EXPECT_TRUE(d.validatePatchAction);
  EXPECT_EQ(d.doParameter("genpatch", ""), 0);
  EXPECT_TRUE(d.splitFileLists);
}

TEST_F(NorelcRunTest, PatchTypes) {
  struct Case {
    const char* option;
    const char* value;
    int type;
  } const cases[] = {{"patchtype", "pak", 2}, {"patchtype", "UPD", 1}, {"patchtype", "gtm", 3},
                     {"patchtype", "zip", -1}, {"npatchtype", "1", -1}};
  for (const Case& c : cases) {
    testhooks::Clear();
    tNorelc& d = Driver({});
    EXPECT_EQ(d.doParameter(c.option, c.value), 0);
    EXPECT_EQ(d.patchType, c.type) << c.value;
    EXPECT_EQ(Printed().find("Unknown Patch type") != std::string::npos, c.type == -1) << c.value;
  }
}

TEST_F(NorelcRunTest, FoldersWithoutAValueFallBackOnTheRootPath) {
  tNorelc& d = Driver({"-env=Nowhere"});
  d.environment = "Nowhere";
  EXPECT_EQ(d.doParameter("outreport", ""), 0);
  EXPECT_STREQ(d.reportDir.Str(), "/cmdreport");
  EXPECT_TRUE(d.writeReportFiles);
  EXPECT_EQ(d.doParameter("outputdir", ""), 0);
  EXPECT_STREQ(d.outputDir.Str(), "/cmdoutputdir");
  int logged = 0;
  for (const CapturedLog& log : testhooks::Logs())
    logged += log.text == "\n[ERROR][SERVER] [CMDLINE] Error reading RootPath Key.\n";
  EXPECT_EQ(logged, 2);
}

TEST_F(NorelcRunTest, SigningOptions) {
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("cert", Path("none.pem").c_str()), 60);
  EXPECT_STREQ(d.signConfig.type.Str(), "CERT");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d.signConfig.data.Data()), d.signConfig.data.Len()),
            Path("none.pem"));
  EXPECT_NE(Printed().find("Cert File [" + Path("none.pem") + "] does not exist."), std::string::npos);

  EXPECT_EQ(d.doParameter("key", Path("none.key").c_str()), 60);
  dir.Write("signing.key", "KEYBYTES");
  EXPECT_EQ(d.doParameter("key", Path("signing.key").c_str()), 0);
  EXPECT_STREQ(d.signConfig.type.Str(), "KEY");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d.signConfig.data.Data()), d.signConfig.data.Len()), "KEYBYTES");
  EXPECT_EQ(d.doParameter("hsm", ""), 0);
  EXPECT_STREQ(d.signConfig.type.Str(), "HSM");
  EXPECT_EQ(d.doParameter("slot", "3"), 0);
  EXPECT_STREQ(d.signConfig.slot.Str(), "3");
}

}  // namespace
