#include "orvanels/orvane_linter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/driver/buildsession.h"
#include "db/dbenv/dbenv.h"
#include "log_capture.h"
#include "orvanels/connection_manager.h"
#include "orvanels/notification_manager.h"
#include "orvanels/queue_manager.h"
#include "remote/srvdebuggercmd.h"
#include "tests/lib_base/self_child.h"
#include "tests/support/temp_dir.h"

namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

std::vector<lsDiagnostic> Parse(const std::string& text) {
  std::vector<lsDiagnostic> diagnostics;
  linterParseDiagnostic(text.c_str(), "Linter", diagnostics);
  return diagnostics;
}

}  // namespace

TEST(OrvaneLinter, TrimRemovesTheCLocaleBlanksAtBothEnds) {
  struct Case {
    std::string in, out;
  } cases[] = {{"", ""},           {" \t\n\v\f\r", ""}, {"  a b  ", "a b"},
               {"\r\nx\r\n", "x"}, {"x", "x"},          {"\xa0x\xa0", "\xa0x\xa0"}};
  for (Case c : cases) {
    trim(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(OrvaneLinter, EachCompilerLineBecomesAWholeLineDiagnostic) {
  const int kError = 1, kWarning = 2;
  struct Case {
    std::string line;
    int line0, severity;
    std::string message;
  } cases[] = {
      {"PROG.GDW(12) warning W0003 Local variable X never used", 11, kWarning, "W0003 Local variable X never used"},
      {"PROG.GDW(12)   C2001 Syntax error: x", 11, kError, "Syntax error: x"},
      {"(0) error X", 0, kError, "X"},
      {"abc", 0, kError, "abc"},
      {"file(3)warning", 2, kWarning, "warning"},
      {"(5)", 4, kError, "(5)"},
      {"file(7) warning C2003 Syntax Error near X", 6, kError, "C2003 Syntax Error near X"},
      {"file(7) warning C2003 syntax error near X", 6, kWarning, "C2003 syntax error near X"},
      {"Duplicated Function FOO in bar.gdw(10)", 0, kError, "Duplicated Function FOO in bar.gdw(10)"},
      {"  c2022 duplicated class K", 0, kError, "c2022 duplicated class K"},
      {"Cannot overwrite X(4) warning", 0, kError, "Cannot overwrite X(4) warning"},
      {"(4) warning W0001\r", 3, kWarning, "W0001"},
      {"(4\r) WAR\rNING   W0001  ", 3, kWarning, "W0001"},
      {"x(-3) warning a", 0, kWarning, "a"},
      {"x( +9z) Error b c", 8, kError, "b c"},
      {"x(99999999999999999999) error big", 2147483646, kError, "big"},
      {"a)b(7 warning w", 6, kError, "warning w"},
      {"a(b)", 0, kError, "a(b)"},
      {"x(2) fatal", 1, kError, "fatal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<lsDiagnostic> got = Parse(c.line);
    ASSERT_EQ(got.size(), 1u);
    const lsDiagnostic& d = got[0];
    EXPECT_EQ(d.range.start.line, c.line0);
    EXPECT_EQ(d.range.start.character, 0);
    EXPECT_EQ(d.range.end.line, c.line0 + 1);
    EXPECT_EQ(d.range.end.character, 0);
    ASSERT_TRUE(d.severity.has_value());
    EXPECT_EQ(static_cast<int>(*d.severity), c.severity);
    EXPECT_EQ(d.source, "Linter");
    EXPECT_EQ(d.message, c.message);
  }
}

TEST(OrvaneLinter, ReadingStopsAtTheFirstEmptyLineAndAppends) {
  std::vector<lsDiagnostic> diagnostics(1);
  diagnostics[0].message = "kept";
  linterParseDiagnostic("a(1) warning one\r\nb(2) two\n \r\nc(3) three\nd(4) four\n", "S", diagnostics);
  ASSERT_EQ(diagnostics.size(), 3u);
  EXPECT_EQ(diagnostics[0].message, "kept");
  EXPECT_EQ(diagnostics[1].message, "one");
  EXPECT_EQ(diagnostics[2].message, "two");
  EXPECT_EQ(diagnostics[2].source, "S");

  EXPECT_EQ(Parse("x(1) e one\n\nx(3) e three\n").size(), 1u);
  EXPECT_TRUE(Parse("").empty());
  EXPECT_TRUE(Parse("\nx(3) e three").empty());
}

namespace {

// The process's settings as the language server makes them, and what the
// linter sent to the editor.
struct LinterSettings {
  LinterSettings() {
    QueueManager::Init();
    ConnectionManager::Init();
    NotificationManager::Init();
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    while (auto request = QueueManager::instance_->stdoutQueue.TryDequeue(true)) sent.push_back(request->content);
    return sent;
  }
  LogCapture log;
};

std::vector<lsDiagnostic> Lint(const std::string& languageId, const std::string& path, const std::string& text) {
  std::vector<lsDiagnostic> diagnostics;
  OrvaneLinter().callNorelC(languageId, path, text, diagnostics);
  return diagnostics;
}

}  // namespace

TEST(OrvaneLinter, NothingIsLintedWhileTheLinterIsOff) {
  LinterSettings settings;
  ConnectionManager::instance_->setEnableLinter("disabled");
  ConnectionManager::instance_->setIncludes("/inc");
  EXPECT_TRUE(Lint("norel", "/w/a.gdw", "x := := 1\n").empty());
  EXPECT_TRUE(settings.Sent().empty());
  const std::string log = settings.log.Text();
  EXPECT_EQ(CountOf(log, "OrvaneLinter::callNorelC (/w/a.gdw)\n"), 1u) << log;
  EXPECT_EQ(CountOf(log, "OrvaneLinter disabled\n"), 1u);
  EXPECT_EQ(CountOf(log, "linterParseDiagnostic"), 0u);
}

TEST(OrvaneLinter, WithoutIncludeFoldersTheUserIsToldAtEveryCall) {
  LinterSettings settings;
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Lint("norel", "/w/a.gdw", "x := := 1\n").empty());
  const std::vector<std::string> sent = settings.Sent();
  // An error goes to the log view and, at the default level, is shown too.
  ASSERT_EQ(sent.size(), 4u);
  for (const std::string& message : sent)
    EXPECT_NE(message.find(R"("type":1,"message":"Cannot execute Linter. Includes not defined.")"), std::string::npos)
        << message;
  EXPECT_EQ(CountOf(settings.log.Text(), "OrvaneLinter::callNorelC includes not defined\n"), 2u);
}

namespace {

constexpr char kDriverChild[] = "NOREL_LINTER_DRIVER_CHILD";

// What one compile of the local session was given.
struct Compiled {
  std::string name;
  std::string text;
  bool fourGL;
  bool fourGLCommand;
};
std::vector<Compiled> compiled;

std::string Text(const tBinaryBuffer& source) {
  return std::string(reinterpret_cast<const char*>(source.Data()), static_cast<size_t>(source.Len()));
}

// The local session, recording each compile before it runs it.
class RecordingSession : public tSrvDebuggerCmd {
 public:
  int RVEK_DBGCOMPILE(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                      unsigned char& ok, int& errorLine, tString& messages, int& errorColumn) override {
    compiled.push_back({sourceName.Str(), Text(source), fourGLFlag, false});
    return tSrvDebuggerCmd::RVEK_DBGCOMPILE(sourceName, dateTime, checksum, source, ok, errorLine, messages,
                                            errorColumn);
  }
  int RVEK_DBGCOMPILEX4GL(tString& sourceName, long double dateTime, int checksum, tBinaryBuffer& source,
                          unsigned char& ok, tString& messages) override {
    compiled.push_back({sourceName.Str(), Text(source), fourGLFlag, true});
    return tSrvDebuggerCmd::RVEK_DBGCOMPILEX4GL(sourceName, dateTime, checksum, source, ok, messages);
  }
};

}  // namespace

namespace {

int madeDBEnvs = 0;
int liveDBEnvs = 0;

// A database environment that counts itself.
class CountedDBEnv : public Halvor::DB::tDBEnv {
 public:
  explicit CountedDBEnv(tPublicEnv* app) : tDBEnv(app) {
    ++madeDBEnvs;
    ++liveDBEnvs;
  }
  ~CountedDBEnv() override { --liveDBEnvs; }
};

}  // namespace

// The 4GL switch and the engine set-up are the process's: these lints run in
// a child process of their own (OrvaneLinter.TheDriverIsSetUpPerDocument).
TEST(OrvaneLinterDriver, TheApplicationsOfALintOwnTheirDatabaseEnvironments) {
  if (!std::getenv(kDriverChild)) GTEST_SKIP() << "runs in OrvaneLinter.TheDriverIsSetUpPerDocument";
  LinterSettings settings;
  testsupport::TempDir includes, documents;
  includes.Write("KVPIRSKDEF.CH", "#define PIRSK\n");
  ConnectionManager::instance_->setIncludes(includes.path());
  const std::string text = "FUNCTION Main()\nRETURN 1\n";
  Lint("norel", documents / "first.gdw", text);
  ASSERT_NE(glbDBEnvFactory, nullptr) << "the first lint registers the factory";
  glbDBEnvFactory = [](tPublicEnv* app) -> ::tDBEnv* { return new CountedDBEnv(app); };
  Lint("norel", documents / "second.gdw", text);
  Halvor::DB::RegisterDBEnvFactory();
  EXPECT_GT(madeDBEnvs, 0);
  EXPECT_EQ(liveDBEnvs, 0) << "each goes with its application";
}

TEST(OrvaneLinterDriver, EachLintCompilesItsDocument) {
  if (!std::getenv(kDriverChild)) GTEST_SKIP() << "runs in OrvaneLinter.TheDriverIsSetUpPerDocument";
  LinterSettings settings;
  testsupport::TempDir includes, documents;
  includes.Write("KVPIRSKDEF.CH", "#define PIRSK\n");
  documents.Write("a b/beside.ch", "#define BESIDE 42\n");
  ConnectionManager::instance_->setIncludes(includes.path());
  const std::string text = "#include \"beside.ch\"\nFUNCTION Main()\nRETURN BESIDE\n";

  // The first lint sets the engine up; its session is then replaced by the recording one.
  Lint("norel", documents / "first.gdw", text);
  glbBuildSessionFactory = []() -> tBuildSessionAbs* { return new RecordingSession(); };

  // The document's own folder is searched for includes after the configured ones.
  EXPECT_TRUE(Lint("NoReL", documents / "a b/My Prog.gdw", text).empty());
  ASSERT_EQ(compiled.size(), 1u);
  EXPECT_EQ(compiled[0].name, "MyProg.gdw");
  EXPECT_NE(compiled[0].text.find("RETURN 42"), std::string::npos) << compiled[0].text;
  EXPECT_FALSE(compiled[0].fourGL);

  // Headers are not compiled; a language without a preprocessor compiles the text as it is.
  EXPECT_TRUE(Lint("norel", documents / "Lib.CH", "x := := 1\n").empty());
  EXPECT_TRUE(Lint("norel", documents / "lib.ch", "x := := 1\n").empty());
  EXPECT_EQ(compiled.size(), 1u);
  Lint("xyz", documents / "a b/raw.gdw", text);
  ASSERT_EQ(compiled.size(), 2u);
  EXPECT_EQ(std::string(compiled[1].text.c_str()), text);
  EXPECT_FALSE(compiled[1].fourGLCommand);

  // Once a 4GL document was linted, every lint runs in 4GL mode.
  Lint("4GL", documents / "x.4gl", "MAIN\nEND MAIN\n");
  ASSERT_EQ(compiled.size(), 3u);
  EXPECT_TRUE(compiled[2].fourGL);
  EXPECT_TRUE(compiled[2].fourGLCommand);
  std::vector<lsDiagnostic> diagnostics = Lint("norel", documents / "y.gdw", "FUNCTION Main()\nLOCAL nSpare\nRETURN NIL\n");
  ASSERT_EQ(compiled.size(), 4u);
  EXPECT_TRUE(compiled[3].fourGL);
  EXPECT_FALSE(compiled[3].fourGLCommand);
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0].message, "W0003 Local variable NSPARE never used");
}

TEST(OrvaneLinter, TheDriverIsSetUpPerDocument) {
  if (std::getenv(kDriverChild)) GTEST_SKIP();
  SelfChildRun run = RunSelfInChild("OrvaneLinterDriver.*", {{kDriverChild, "1"}});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 2 tests"), std::string::npos) << run.output;
}
