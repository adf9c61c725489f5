#include "bridge/environment_info.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace quorin {
namespace {

// Parses the text and returns what the parser wrote to standard error.
std::string parse(const std::string& json, EnvironmentInfo& info) {
  std::ostringstream captured;
  auto* old = std::cerr.rdbuf(captured.rdbuf());
  info = EnvironmentInfo(json);
  std::cerr.rdbuf(old);
  return captured.str();
}

const char* kFull = R"({
  "selectedEnvironment": "dev",
  "environments": [
    {"name": "prod", "environment": "P", "server": "wrong"},
    {"name": "dev", "environment": "DEV", "server": "srv", "port": 7890, "user": "bob",
     "passwordCipher": "abc=", "includeList": "/inc", "vellocPath": "/opt/velloc", "serverVersion": "210324P",
     "webappPort": "8080", "orvane_language": "4gl", "secure": 1, "ssl": true, "websocket": "false",
     "defragPackAllInfo": "0"},
    {"name": "dev", "environment": "SECOND", "server": "second"}
  ],
  "pathPatchBuild": "/patches", "startProgram": "U_MAIN", "compileFolderRegex": ".*",
  "workspaceFolders": "/ws", "debug_multiThread": true, "debug_ignoreSourceNotFound": "1",
  "debug_showTables": false, "debug_showPrivates": true, "debug_showPublic": true, "debug_showStatics": true,
  "debug_ignoredSources": "abc.gdw;Lib.prw", "compile_force_recompile": true, "compile_threads": " 8 ",
  "logger": true, "enableCoverage": true, "unknownKey": [1, 2]
})";

TEST(EnvironmentInfo, ReadsTheFirstSelectedEntryAndTheRootKeys) {
  EnvironmentInfo e;
  EXPECT_EQ(parse(kFull, e), "");
  EXPECT_EQ(e.environment, "DEV");
  EXPECT_EQ(e.server, "srv");
  EXPECT_EQ(e.port, "7890");  // a number keeps its text
  EXPECT_EQ(e.user, "bob");
  EXPECT_EQ(e.passwordCipher, "abc=");
  EXPECT_EQ(e.includeList, "/inc");
  EXPECT_EQ(e.vellocPath, "/opt/velloc");
  EXPECT_EQ(e.serverVersion, "210324P");
  EXPECT_EQ(e.webappPort, "8080");
  EXPECT_TRUE(e.language4gl);
  EXPECT_TRUE(e.secure);
  EXPECT_TRUE(e.ssl);
  EXPECT_FALSE(e.websocket);
  EXPECT_FALSE(e.defragPackAllInfo);
  EXPECT_EQ(e.pathPatchBuild, "/patches");
  EXPECT_EQ(e.startProgram, "U_MAIN");
  EXPECT_EQ(e.compileFolderRegex, ".*");
  EXPECT_EQ(e.workspaceFolders, "/ws");
  EXPECT_TRUE(e.debugMultiThread && e.debugIgnoreSourceNotFound && e.debugShowPrivates && e.debugShowPublic &&
              e.debugShowStatics);
  EXPECT_FALSE(e.debugShowTables);
  EXPECT_EQ(e.debugIgnoredSources, "ABC.GDW;LIB.PRW");
  EXPECT_TRUE(e.compileForceRecompile);
  EXPECT_EQ(e.compileThreads, 8);
  EXPECT_TRUE(e.logger);
  EXPECT_TRUE(e.enableCoverage);

  EnvironmentInfo copy = e;
  EXPECT_EQ(copy.server, "srv");
  EnvironmentInfo moved;
  moved = std::move(copy);
  EXPECT_EQ(moved.port, "7890");
  EXPECT_EQ(moved.compileThreads, 8);
}

TEST(EnvironmentInfo, EntryWithoutNameMatchesByEnvironment) {
  EnvironmentInfo e;
  parse(R"({"selectedEnvironment":"ENV","environments":[{"environment":"OTHER"},
      {"environment":"ENV","server":"s","port":"1","webappPort":"9090","orvane_language":"4GL"}]})",
        e);
  EXPECT_EQ(e.environment, "ENV");
  EXPECT_EQ(e.server, "s");
  EXPECT_EQ(e.webappPort, "9090");
  EXPECT_FALSE(e.language4gl);  // only "4gl" in lower case
}

TEST(EnvironmentInfo, FirstOccurrenceOfARepeatedKeyCounts) {
  EnvironmentInfo e;
  parse(R"({"selectedEnvironment":"d","environments":[{"environment":"d","server":"first","server":"second"}],
      "logger":true,"logger":false})",
        e);
  EXPECT_EQ(e.server, "first");
  EXPECT_TRUE(e.logger);
}

TEST(EnvironmentInfo, NoMatchingEntryReadsOnlyRootKeys) {
  EnvironmentInfo e;
  EXPECT_EQ(parse(R"({"selectedEnvironment":"none","environments":[{"name":"a","environment":"A","server":"s"}],
      "logger":true})",
                  e),
            "");
  EXPECT_EQ(e.server, "");
  EXPECT_EQ(e.environment, "");
  EXPECT_TRUE(e.logger);
}

// A failure stops the reading; what was read before it is kept, and the
// reader's message goes to standard error.
TEST(EnvironmentInfo, FailuresKeepWhatWasReadBefore) {
  struct Case {
    const char* name;
    std::string json;
    std::string messageStart;
    std::string server;
    bool coverage;
  };
  const std::string entry = R"("selectedEnvironment":"d","environments":[{"name":"d","environment":"D","server":"s")";
  const Case cases[] = {
      {"not JSON", "{", "<unspecified file>(1): ", "", false},
      {"no selectedEnvironment", R"({"environments":[]})", "No such node (selectedEnvironment)", "", false},
      {"no environments", R"({"selectedEnvironment":"d"})", "No such node (environments)", "", false},
      {"entry lacking both name and environment", R"({"selectedEnvironment":"d","environments":[{"server":"x"},
          {"name":"d","environment":"D","server":"s"}]})",
       "No such node (environment)", "", false},
      {"flag of another word", "{" + entry + R"(,"secure":"yes"}],"enableCoverage":true})", "conversion of data", "s",
       false},
      {"threads with a fraction", "{" + entry + R"(}],"compile_threads":8.5,"enableCoverage":true})",
       "conversion of data", "s", false},
      {"threads of letters", "{" + entry + R"(}],"logger":true,"compile_threads":"eight","enableCoverage":true})",
       "conversion of data", "s", false},
  };
  for (const auto& c : cases) {
    EnvironmentInfo e;
    std::string message = parse(c.json, e);
    EXPECT_EQ(message.compare(0, c.messageStart.size(), c.messageStart), 0) << c.name << ": " << message;
    EXPECT_EQ(message.back(), '\n') << c.name;
    EXPECT_EQ(e.server, c.server) << c.name;
    EXPECT_EQ(e.enableCoverage, c.coverage) << c.name;
  }
  EnvironmentInfo e;
  parse("{" + entry + R"(}],"logger":true,"compile_threads":"x"})", e);
  EXPECT_TRUE(e.logger);  // read before the failing key
}

TEST(EnvironmentInfo, FlagsAcceptDigitsAndWords) {
  const std::pair<const char*, bool> values[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false}};
  for (const auto& [value, expected] : values) {
    EnvironmentInfo e;
    parse(std::string(R"({"selectedEnvironment":"d","environments":[{"environment":"d","ssl":")") + value + "\"}]}", e);
    EXPECT_EQ(e.ssl, expected) << value;
  }
}

TEST(EnvironmentInfo, DeepNestingIsRefusedBeforeParsing) {
  std::string deep = R"({"selectedEnvironment":"d","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EnvironmentInfo e;
  EXPECT_EQ(parse(deep, e), "settings JSON nested too deeply\n");
  // Brackets inside strings do not count.
  std::string quoted = R"({"selectedEnvironment":"d","environments":[{"environment":"d","user":")" +
                       std::string(1000, '[') + R"(\"{"}]})";
  EXPECT_EQ(parse(quoted, e), "");
  EXPECT_EQ(e.user, std::string(1000, '[') + "\"{");
}

}  // namespace
}  // namespace quorin
