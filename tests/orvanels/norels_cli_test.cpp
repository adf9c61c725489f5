// The command line of the built norels program, end to end.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

using namespace testsupport;

namespace {

struct Outcome {
  std::optional<int> status;
  std::string out;
  std::string err;
};

Outcome Norels(std::vector<std::string> args, std::map<std::string, std::string> env = {},
           std::vector<std::string> unsetEnv = {"ORVANE_LS_LOG_FILE", "DODAVI_TRACEME"}) {
  ChildProcess p(NORELS_BIN, ChildProcess::Options{std::move(args), std::move(env), std::move(unsetEnv), {}});
  Outcome run;
  run.status = p.WaitExit(10s);
  run.out = p.ReadStdoutToEnd();
  run.err = p.Stderr();
  return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* kSelectMode = "Select execution mode. Mode: language-server|cli|qbpre|dezmo-cli|dezmoCli.\n";

}  // namespace

TEST(NorelsCli, VersionPrintsNameAndVersion) {
  for (auto args : {std::vector<std::string>{"--version"}, {"-v"}, {"--no-such-option", "--version"},
                    {"language-server", "--version"}}) {
    Outcome run = Norels(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.out, "DEZMO-LS 1.2.30\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(NorelsCli, HelpEndsWith254AndNothingOnStderr) {
  Outcome run = Norels({"--help"});
  EXPECT_EQ(run.status, 254);
  EXPECT_EQ(run.out.rfind("Usage: norels [options] mode\n", 0), 0u) << run.out;
  EXPECT_TRUE(Contains(run.out, "Performs the LS actions via command line interface (CLI)."));
  EXPECT_FALSE(Contains(run.out, "--linter"));
  EXPECT_EQ(run.err, "");

  run = Norels({"language-server", "-h"});
  EXPECT_EQ(run.status, 254);
  EXPECT_EQ(run.out.rfind("Usage: norels [options] language-server\n", 0), 0u) << run.out;
  EXPECT_TRUE(Contains(run.out, "--enable-auto-complete <enableAutoComplete>"));

  run = Norels({"qbpre", "--help"});
  EXPECT_EQ(run.status, 254);
  EXPECT_TRUE(Contains(run.out, "Usage: norels [options] qbpre source[,..]\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Direcitve define, eg. /DPIRSK"));
}

TEST(NorelsCli, ErrorsPrintHelpOnStdoutAndTheErrorOnStderr) {
  TempDir tree;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, kSelectMode},
      {{"serve"}, kSelectMode},
      {{"--unknown"}, kSelectMode},
      {{"language-server", "--unknown"}, "Unknown option 'unknown'.\n"},
      {{"cli", "--linter", "x"}, "Unknown option 'linter'.\n"},
      {{"--verbose"}, "Missing value after '--verbose'.\n"},
      {{"cli"}, "Scriptfile required.\n"},
      {{"cli", (tree / "missing.txt")}, "Scriptfile not found. File " + (tree / "missing.txt") + ".\n"},
      {{"qbpre", "-I", "/inc"}, "No source list.\n"},
      {{"dezmo-cli"}, "No arguments.\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Norels(c.args);
    std::string line = c.args.empty() ? "<none>" : c.args[0];
    EXPECT_EQ(run.status, 255) << line;
    EXPECT_EQ(run.err, c.err) << line;
    EXPECT_EQ(run.out.rfind("Usage: norels [options]", 0), 0u) << line;
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\n\n") << line;  // help text, then a newline
  }
}

TEST(NorelsCli, CommandLineModesEndWithTheClientsResult) {
  TempDir tree;
  std::string empty = tree.Write("empty.txt", "\n\n");
  std::string script = tree.Write("script.txt", "compile a.gdw\n");
  std::string folder = tree.MakeDir("folder");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"cli", empty}, 0, "\n", ""},
      {{"cli", script}, 1, "\n", ""},  // no action runs yet: the run fails, quietly
      {{"qbpre", "-I", "/inc", "a.gdw"}, 1, "\n", ""},
      // The client throws: its text on standard error, -1 as the status, no newline.
      {{"cli", folder}, 255, "", "[ERROR] Cannot read script " + folder + ".\n"},
      {{"qbpre", "a b.gdw"}, 255, "", "[ERROR] Invalid argument b.gdw.\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Norels(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, c.err) << c.args.back();
  }
}

TEST(NorelsCli, DeprecatedLogFileVariableIsAnnouncedBeforeAnythingElse) {
  TempDir tree;
  Outcome run = Norels({"--version"}, {{"ORVANE_LS_LOG_FILE", (tree / "ls.log")}}, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "[DEPRECATED] Use --log-file option.\nDEZMO-LS 1.2.30\n");
}

TEST(NorelsCli, MissingPathIsWarnedAbout) {
  Outcome run = Norels({"--version"}, {}, {"PATH"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "The \"PATH\" environment variable is not set. Formatting will not work.\n");
}

TEST(NorelsCli, WaitForAttachDelaysAlsoBeforeAnError) {
  auto start = std::chrono::steady_clock::now();
  Outcome run = Norels({"--wait-for-attach", "300"});
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, kSelectMode);
  EXPECT_GE(waited, 300ms);
}
