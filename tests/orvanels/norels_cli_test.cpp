// The command line of the built norels program, end to end.
#include <gtest/gtest.h>

#include <chrono>

#include "temp_tree.h"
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
  TempTree tree;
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
      {{"cli", tree.Path("missing.txt")}, "Scriptfile not found. File " + tree.Path("missing.txt") + ".\n"},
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

TEST(NorelsCli, ValidModesAreNotAvailableYet) {
  TempTree tree;
  std::string script = tree.File("script.txt", "compile\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"language-server", "--linter", "enabled", "--enable-auto-complete", "\"LS\"", "--fs-encoding", "cp1252",
        "--includes", "/a;/b", "--notification-level", "all", "--check-sm"},
       "norels: the language-server mode is not available yet\n"},
      {{"Language-Server"}, "norels: the language-server mode is not available yet\n"},
      {{"cli", script}, "norels: the cli mode is not available yet (script file: " + script + ")\n"},
      {{"qbpre", "-I", "/inc", "-DDEBUG", "a.gdw", "b.gdw"},
       "norels: the qbpre mode is not available yet (arguments: qbpre program=a.gdw;b.gdw includes=/inc "
       "preprocessorParams=/DDEBUG;/uGDPIRSKDEF.CH;)\n"},
      {{"qbpre", "a.gdw"},
       "norels: the qbpre mode is not available yet (arguments: qbpre program=a.gdw includes= "
       "preprocessorParams=/uGDPIRSKDEF.CH;)\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Norels(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST(NorelsCli, DeprecatedLogFileVariableIsAnnouncedBeforeAnythingElse) {
  TempTree tree;
  Outcome run = Norels({"--version"}, {{"ORVANE_LS_LOG_FILE", tree.Path("ls.log")}}, {});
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
