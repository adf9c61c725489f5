#include "orvanels/options.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/temp_dir.h"
#include "orvanels/platform.h"

using testsupport::TempDir;

namespace {

// The parser's help needs the application object.
void EnsureApplication() {
  static int argc = 1;
  static std::string name = GetExecutablePath().path;
  static char* argv[] = {name.data(), nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

QStringList Args(std::initializer_list<const char*> args) {
  QStringList list{"norels"};
  for (const char* a : args) list << a;
  return list;
}

struct Outcome {
  int result;
  LSExecuteMode mode;
  std::string error;
};

Outcome Parse(std::initializer_list<const char*> args) {
  EnsureApplication();
  LSOptions options;
  int result = options.parseCommandLine(Args(args));
  return {result, options.executeMode(), options.errorText().toStdString()};
}

}  // namespace

TEST(LSOptions, ResultsAndErrors) {
  const std::string selectMode = "Select execution mode. Mode: language-server|cli|qbpre|dezmo-cli|dezmoCli.";
  struct Case {
    std::initializer_list<const char*> args;
    int result;
    LSExecuteMode mode;
    std::string error;
  } cases[] = {
      {{}, LSOptions::Error, LSExecuteMode_None, selectMode},
      {{"--help"}, LSOptions::Help, LSExecuteMode_None, ""},
      {{"-h", "language-server"}, LSOptions::Help, LSExecuteMode_LanguageServer, ""},
      {{"--version"}, LSOptions::Version, LSExecuteMode_None, ""},
      {{"--no-such", "-v"}, LSOptions::Version, LSExecuteMode_None, "Unknown option 'no-such'."},
      {{"qbpre", "--version"}, LSOptions::Version, LSExecuteMode_None, ""},
      {{"LANGUAGE-SERVER", "--linter", "enabled"}, LSOptions::Parsed, LSExecuteMode_LanguageServer, ""},
      {{"cli", "--linter", "enabled"}, LSOptions::Error, LSExecuteMode_Cli, "Unknown option 'linter'."},
      {{"language-server", "--bogus"}, LSOptions::Error, LSExecuteMode_LanguageServer, "Unknown option 'bogus'."},
      {{"server"}, LSOptions::Error, LSExecuteMode_None, selectMode},
      {{"cli"}, LSOptions::Error, LSExecuteMode_Cli, "Scriptfile required."},
      {{"cli", ""}, LSOptions::Error, LSExecuteMode_Cli, "Scriptfile required."},
      {{"cli", "/no/such/script"}, LSOptions::Error, LSExecuteMode_Cli, "Scriptfile not found. File /no/such/script."},
      {{"qbpre", "-I/inc"}, LSOptions::Error, LSExecuteMode_Qbpre, "No source list."},
      {{"dezmo-cli"}, LSOptions::Error, LSExecuteMode_DezmoCli, "No arguments."},
      {{"DezmoCli", "--dezmo-cli-arguments"}, LSOptions::Error, LSExecuteMode_DezmoCli, "No arguments."},
      {{"language-server", "--verbose"}, LSOptions::Error, LSExecuteMode_None, "Missing value after '--verbose'."},
      {{"--verbose", "language-server"}, LSOptions::Error, LSExecuteMode_None, selectMode},
      {{"--verbose=2", "language-server", "--log-all-to-stderr", "--wait-for-input"}, LSOptions::Parsed,
       LSExecuteMode_LanguageServer, ""},
      {{"--dezmo-cli-arguments"}, LSOptions::Error, LSExecuteMode_None, selectMode},
  };
  for (const Case& c : cases) {
    Outcome o = Parse(c.args);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(o.result, c.result) << line;
    EXPECT_EQ(o.mode, c.mode) << line;
    if (c.result == LSOptions::Error) {
      EXPECT_EQ(o.error, c.error) << line;
    }
  }
}

TEST(LSOptions, ModeNames) {
  EXPECT_EQ(LSExecuteModeFromString("language-server"), LSExecuteMode_LanguageServer);
  EXPECT_EQ(LSExecuteModeFromString("Cli"), LSExecuteMode_Cli);
  EXPECT_EQ(LSExecuteModeFromString("QBPRE"), LSExecuteMode_Qbpre);
  EXPECT_EQ(LSExecuteModeFromString("dezmocli"), LSExecuteMode_DezmoCli);
  EXPECT_EQ(LSExecuteModeFromString("dezmo-cli"), LSExecuteMode_DezmoCli);
  EXPECT_EQ(LSExecuteModeFromString("cli2"), LSExecuteMode_None);
}

TEST(LSOptions, LanguageServerValues) {
  EnsureApplication();
  LSOptions options;
  ASSERT_EQ(options.parseCommandLine(Args({"language-server", "--enable-auto-complete", "\"LS\"", "--includes", "/a;/b",
                                           "--record", "/tmp/r", "--wait-for-attach", "soon"})),
            LSOptions::Parsed);
  EXPECT_TRUE(options.hasEnableAutoComplete());
  EXPECT_EQ(removeQuotes(options.enableAutoComplete()), "LS");
  EXPECT_EQ(options.includes(), "/a;/b");
  EXPECT_TRUE(options.hasRecord());
  EXPECT_EQ(options.record(), "/tmp/r");
  EXPECT_TRUE(options.hasWaitForAttach());
  EXPECT_EQ(options.waitForAttach(), 0);
  // Absent options report their defaults.
  EXPECT_FALSE(options.hasLinter());
  EXPECT_EQ(options.linter(), "disabled");
  EXPECT_EQ(options.fsEncoding(), "CP1252");
  EXPECT_EQ(options.notificationLevel(), "none");
  EXPECT_FALSE(options.hasLogfile());
  EXPECT_EQ(options.logfile(), "dezmo-ls.log");
  EXPECT_FALSE(options.hasCheckSM());
}

TEST(LSOptions, OptionsOfAnotherModeReadAsAbsent) {
  EnsureApplication();
  LSOptions options;
  TempDir tree;
  std::string script = tree.Write("run.txt");
  ASSERT_EQ(options.parseCommandLine(Args({"cli", script.c_str(), "--wait-for-attach", "1500"})), LSOptions::Parsed);
  EXPECT_EQ(options.scriptFile().toStdString(), script);
  EXPECT_EQ(options.waitForAttach(), 1500);
  EXPECT_FALSE(options.hasLinter());
  EXPECT_EQ(options.linter(), "disabled");
}

TEST(LSOptions, QbpreArguments) {
  EnsureApplication();
  struct Case {
    std::initializer_list<const char*> args;
    const char* joined;
  } cases[] = {
      {{"qbpre", "-I", "/inc", "-D", "DEBUG", "a.gdw", "b.gdw"},
       "qbpre program=a.gdw;b.gdw includes=/inc preprocessorParams=/DDEBUG;/uGDPIRSKDEF.CH;"},
      {{"qbpre", "a.gdw"}, "qbpre program=a.gdw includes= preprocessorParams=/uGDPIRSKDEF.CH;"},
      {{"qbpre", "-I/x", "-i", "/y", "-DA", "-dB=1", "@list.txt"},
       "qbpre program=@list.txt includes=/x;/y preprocessorParams=/DA;/DB=1;/uGDPIRSKDEF.CH;"},
  };
  for (const Case& c : cases) {
    LSOptions options;
    ASSERT_EQ(options.parseCommandLine(Args(c.args)), LSOptions::Parsed) << options.errorText().toStdString();
    EXPECT_EQ(options.qbpreArguments().toStdString(), c.joined);
  }
}

TEST(LSOptions, HelpListsTheModesOptionsWithTheBareProgramName) {
  EnsureApplication();
  LSOptions general;
  general.parseCommandLine(QStringList{QCoreApplication::arguments()[0], "--help"});
  std::string help = general.helpText().toStdString();
  EXPECT_EQ(help.rfind("Usage: test_orvanels [options] mode\n", 0), 0u) << help;
  EXPECT_NE(help.find("--wait-for-input"), std::string::npos);
  EXPECT_EQ(help.find("--linter"), std::string::npos);

  LSOptions server;
  server.parseCommandLine(QStringList{QCoreApplication::arguments()[0], "language-server", "--help"});
  help = server.helpText().toStdString();
  EXPECT_EQ(help.rfind("Usage: test_orvanels [options] language-server\n", 0), 0u) << help;
  for (const char* option : {"--check-sm", "--enable-auto-complete", "--notification-level", "--fs-encoding",
                             "--includes", "--linter"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(LSOptions, RemoveQuotes) {
  EXPECT_EQ(removeQuotes("\"Basic\""), "Basic");
  EXPECT_EQ(removeQuotes("\"Basic"), "Basi");
  EXPECT_EQ(removeQuotes("\""), "");
  EXPECT_EQ(removeQuotes("Basic\""), "Basic\"");
  EXPECT_EQ(removeQuotes(""), "");
  EXPECT_EQ(removeQuotes(QString::fromUtf8("\"caf\xC3\xA9\"")), "caf\xC3\xA9");
  EXPECT_EQ(removeQuotes(QString::fromUtf8("a\0b", 3)), "a");
}
