// The command line end to end: options, one-shot commands, exit statuses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bridge/password_cipher.h"
#include "tests/bridge/bridge_process.h"
#include "tests/bridge/decipher.h"

namespace {

using namespace testsupport;

struct Outcome {
  int status;
  std::string out, err, log;
};

Outcome run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
  TempDir logs;
  auto options = bridgeOptions(logs, std::move(args));
  options.env.insert(env.begin(), env.end());
  ChildProcess child(BRIDGE_BIN, options);
  child.CloseStdin();
  auto status = child.WaitExit();
  return {status.value_or(-1), child.ReadStdoutToEnd(), child.Stderr(), logOf(logs)};
}

TEST(CommandLine, HelpPrintsTheOptionTableOnly) {
  const std::string table =
      "Commum Parameters:\n"
      "  -v [ --version ]       Version\n"
      "  -h [ --help ]          Help screen\n"
      "  --getMap               Description\n"
      "  --buildPPO             Description\n"
      "  --getFunctions         Description\n"
      "  --source arg           Description\n"
      "  --compileType arg (=0) Description\n"
      "  --getIni               Get Ini Info\n"
      "  --encoding             Description\n"
      "  --CipherPassword arg   Description\n"
      "  --CipherPasswordEmpty  Description\n"
      "  --patchBuild arg       Description\n"
      "  --patchApply arg       Description\n"
      "  --patchInfo arg        Description\n"
      "  --threadsInfo          Description\n"
      "  --urlBuildWSClient arg Description\n"
      "  --deleteSource arg     Description\n"
      "  --defragRpo            Description\n"
      "  --testcase arg         Description\n"
      "  --applyOldProgram \n"
      "  --compileInfo arg      Description\n"
      "\n";
  for (const auto& args : {std::vector<std::string>{"--help"}, {"-h"}, {"--compileInfo", "{", "--help", "--source", "x"}}) {
    Outcome r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, table);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLine, CipherPasswordIsReadableWithTheSameDerivation) {
  const std::string host = quorin::hostIdentifier();
  struct Case {
    std::vector<std::string> args;
    std::string password, phrase;
    std::map<std::string, std::string> env;
  };
  const Case cases[] = {
      {{"--CipherPassword", "s3cret \xC3\xA4"}, "s3cret \xC3\xA4", "k7Rw!pQ3z@M8nT2&vXb5Y", {}},
      {{"--CipherPassword=exactly16bytes!!"}, "exactly16bytes!!", "k7Rw!pQ3z@M8nT2&vXb5Y", {}},
      {{"--CipherPasswordEmpty"}, "", "k7Rw!pQ3z@M8nT2&vXb5Y", {}},
      {{"--CipherPassword", "pw"}, "pw", "site phrase", {{"NOREL_BRIDGE_CIPHER_PASSPHRASE", "site phrase"}}},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args, c.env);
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '=');  // one more "=", no line end
    EXPECT_EQ(r.out.find('\n'), std::string::npos);
    std::string stored = r.out;
    EXPECT_EQ(decipher(stored, host + c.phrase), c.password);
    if (c.password.empty()) {
      EXPECT_EQ(stored.size(), 89u);
    }
  }
}

TEST(CommandLine, OverlongPasswordIsRefused) {
  Outcome r = run({"--CipherPassword", std::string(1024, 'x')});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "NorelDebugBridge: Password too long: 1024 bytes or more.\n");
  EXPECT_NE(r.log.find("] - Password too long"), std::string::npos);
  EXPECT_EQ(r.log.find("End NorelDebugBridge"), std::string::npos);
}

TEST(CommandLine, SettingsWithoutServerOrPortGiveTheEnvironmentError) {
  const std::string document =
      R"({"msgs":[{"Key":"NOSOURCE","Value":[{"Line":-1,"Column":0,"Type":0,"Message":"error in environment, check environment names."}]}]})";
  const char* noMatch = R"({"selectedEnvironment":"x","environments":[{"name":"a","environment":"A","server":"s","port":1}]})";
  const char* noPort = R"({"selectedEnvironment":"a","environments":[{"name":"a","environment":"A","server":"s"}]})";
  for (const char* settings : {noMatch, noPort}) {
    Outcome r = run({"--compileInfo", settings, "--source", "a.prw"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, document);
    EXPECT_EQ(r.err, "");
  }
  Outcome broken = run({"--compileInfo", "{\"selectedEnvironment\":", "--getIni"});
  EXPECT_EQ(broken.out, document);
  EXPECT_EQ(broken.err.rfind("<unspecified file>(1): ", 0), 0u) << broken.err;
}

// Commands whose server side is not there yet answer with a clean message
// document; the first command present in the fixed order runs.
TEST(CommandLine, CommandsAnswerAndExitWithZero) {
  const char* settings = R"({"selectedEnvironment":"a","environments":[{"name":"a","environment":"A","server":"s","port":1}]})";
  auto notAvailable = [](const std::string& what) {
    return R"({"msgs":[{"Key":"NOSOURCE","Value":[{"Line":-1,"Column":0,"Type":0,"Message":")" + what +
           R"( is not available yet."}]}]})";
  };
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--patchInfo", "p.ptm", "--patchBuild", "a.prw"}, notAvailable("Building patches")},
      {{"--patchInfo", "p.ptm"}, notAvailable("Reading patch information")},
      {{"--patchApply", "p.ptm", "--applyOldProgram"}, notAvailable("Applying patches")},
      {{"--source", "a.prw", "--buildPPO"}, notAvailable("Preprocessing")},
      {{"--getIni", "--source", "a.prw"}, notAvailable("Reading the server INI")},
      {{"--source", "a.prw", "--compileType", "1"}, notAvailable("Compiling")},
      {{"--getFunctions"}, notAvailable("Listing the repository functions")},
      {{"--getMap", "--defragRpo"}, notAvailable("Listing the repository map")},
      {{"--urlBuildWSClient", "http://h/ws?wsdl"}, notAvailable("Building web-service clients")},
      {{"--threadsInfo"}, notAvailable("Listing the server threads")},
      {{"--testcase", "unit.YELK"}, notAvailable("Running unit tests")},
      {{"--defragRpo", "--deleteSource", "a.prw"}, notAvailable("Defragmenting the repository")},
      {{"--deleteSource", "a.prw;b.prw"}, notAvailable("Deleting programs from the repository")},
      {{"--patchB", "a.prw"}, notAvailable("Building patches")},  // a unique prefix
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--compileInfo", settings});
    Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
  }
  EXPECT_NE(run({"--testcase", "case_one"}).log.find("] - case_one\n"), std::string::npos);
}

TEST(CommandLine, ErrorsGoToTheLogOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--bogus"}, "unrecognised option '--bogus'"},
      {{"--source"}, "the required argument for option '--source' is missing"},
      {{"--compileType", "abc"}, "the argument ('abc') for option '--compileType' is invalid"},
      {{"--help", "--help"}, "option '--help' cannot be specified more than once"},
      {{"stray"}, "too many positional options have been specified on the command line"},
      {{"--Help"}, "unrecognised option '--Help'"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_NE(r.log.find("] - Error with exception\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("] - " + c.message + "\n"), std::string::npos) << r.log;
  }
}

// Without a command (settings alone, --version, --encoding) the adapter runs.
TEST(CommandLine, NoCommandRunsTheAdapter) {
  const char* settings = R"({"selectedEnvironment":"a","environments":[{"name":"a","environment":"A","server":"s","port":1}]})";
  for (const auto& args : {std::vector<std::string>{}, {"--compileInfo", settings}, {"--version"}, {"-v", "--encoding"}}) {
    TempDir logs;
    ChildProcess child(BRIDGE_BIN, bridgeOptions(logs, args));
    ASSERT_TRUE(child.WriteFrame(R"({"seq":1,"type":"request","command":"configurationDone"})"));
    auto answer = child.ReadFrame();
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->find("\"success\":true"), std::string::npos);
    child.CloseStdin();
    EXPECT_EQ(child.WaitExit(), 0);
  }
}

}  // namespace
