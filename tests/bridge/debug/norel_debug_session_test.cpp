#include "bridge/debug/norel_debug_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/dap/output.h"
#include "tests/support/temp_dir.h"

namespace quorin::debug {
namespace {

using nlohmann::json;

struct Session {
  std::ostringstream out, err;
  vscode_debug::JSONOutput output{out, err};
  NorelDebugSession session;
  Session() { session.output = &output; }

  // Every frame written so far, parsed; the stream is emptied.
  std::vector<json> frames() {
    std::vector<json> result;
    std::string text = out.str();
    out.str("");
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find("\r\n\r\n", pos);
      size_t length = std::stoul(text.substr(pos + 16, end - pos - 16));
      result.push_back(json::parse(text.substr(end + 4, length)));
      pos = end + 4 + length;
    }
    return result;
  }
  json only() {
    auto all = frames();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? json() : all[0];
  }
};

std::string request(int seq, const std::string& command, const json& arguments = nullptr) {
  json j = {{"seq", seq}, {"type", "request"}, {"command", command}};
  if (!arguments.is_null()) j["arguments"] = arguments;
  return j.dump();
}

TEST(NorelDebugSession, InitializeAnswersWithItsCapabilitiesAndTheRequestSeq) {
  Session s;
  s.session.onInitialize(request(1, "initialize", {{"adapterID", "norel"}}));
  json r = s.only();
  EXPECT_EQ(r["seq"], 1);
  EXPECT_EQ(r["request_seq"], 1);
  EXPECT_EQ(r["success"], true);
  json expected = json::object();
  for (auto& [key, value] : r["body"].items()) expected[key] = false;
  for (const char* on : {"supportsConfigurationDoneRequest", "supportsConditionalBreakpoints",
                         "supportsEvaluateForHovers", "supportsDelayedStackTraceLoading"})
    expected[on] = true;
  EXPECT_EQ(r["body"].size(), 19u);
  EXPECT_EQ(r["body"], expected);
  EXPECT_THROW(s.session.onInitialize(request(2, "initialize")), json::exception);  // no arguments: not answered
  EXPECT_TRUE(s.frames().empty());
}

TEST(NorelDebugSession, ConfigurationDoneSetsTheFlag) {
  Session s;
  EXPECT_FALSE(s.session.configurationDone);
  s.session.onConfigurationDone(request(4, "configurationDone"));
  EXPECT_TRUE(s.session.configurationDone);
  json r = s.only();
  EXPECT_EQ(r, json::parse(R"({"command":"configurationDone","message":"","request_seq":4,"seq":4,"success":true,
      "type":"response"})"));
}

TEST(NorelDebugSession, SetExceptionBreakpointsIgnoresItsArgumentsAndTakesNextSeq) {
  Session s;
  s.session.onSetExceptionBreakpoints(request(5, "setExceptionBreakpoints", {{"filters", 7}}));
  s.session.onSetExceptionBreakpoints(request(6, "setExceptionBreakpoints"));
  auto all = s.frames();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["seq"], 2);
  EXPECT_EQ(all[0]["request_seq"], 5);
  EXPECT_FALSE(all[0].contains("body"));
  EXPECT_EQ(all[1]["seq"], 3);
}

TEST(NorelDebugSession, SourceAnswersOnlyTheNotFoundReference) {
  Session s;
  s.session.onSource(request(7, "source", {{"sourceReference", 3}}));
  EXPECT_TRUE(s.frames().empty());
  s.session.onSource(request(8, "source", {{"sourceReference", 666}, {"source", {{"name", "x.gdw"}}}}));
  json r = s.only();
  EXPECT_EQ(r["seq"], 2);
  EXPECT_EQ(r["body"], json::parse(R"({"content":"Source not found"})"));
}

TEST(NorelDebugSession, DisconnectStopsWithoutAnswer) {
  Session s;
  s.session.onDisconnect("not even parsed");
  EXPECT_TRUE(s.session.stopRequested);
  EXPECT_TRUE(s.frames().empty());
}

// Requests that need a debug connection fail cleanly, each with the body its
// response always carries, numbered as their working form will number them.
TEST(NorelDebugSession, RequestsNeedingTheServerFailCleanly) {
  struct Case {
    std::string command;
    json arguments;
    bool nextSeq;
    const char* body;  // nullptr: no body
  };
  const Case cases[] = {
      {"threads", nullptr, true, R"({"threads":[]})"},
      {"continue", {{"threadId", 1}}, false, R"({"allThreadsContinued":false})"},
      {"next", {{"threadId", 1}}, false, nullptr},
      {"stepIn", {{"threadId", 1}}, false, nullptr},
      {"setBreakpoints", {{"source", {{"path", "/w/a.gdw"}}}, {"breakpoints", {{{"line", 3}}}}}, true,
       R"({"breakpoints":[]})"},
      {"stackTrace", {{"threadId", 1}, {"startFrame", 0}, {"levels", 1}}, false, R"({"stackFrames":[]})"},
      {"scopes", {{"frameId", 1000}}, false, R"({"scopes":[]})"},
      {"variables", {{"variablesReference", 1000}}, false, R"({"variables":[]})"},
      {"evaluate", {{"expression", "x"}, {"context", "hover"}}, true, R"({"result":""})"},
  };
  Session s;
  int32_t expectedSeq = 2;
  for (const auto& c : cases) {
    std::string text = request(40, c.command, c.arguments);
    using Op = void (NorelDebugSession::*)(std::string);
    const std::pair<const char*, Op> ops[] = {
        {"threads", &NorelDebugSession::onThreads},   {"continue", &NorelDebugSession::onContinue},
        {"next", &NorelDebugSession::onNext},         {"stepIn", &NorelDebugSession::onStepIn},
        {"setBreakpoints", &NorelDebugSession::onSetBreakpoints},
        {"stackTrace", &NorelDebugSession::onStackTrace}, {"scopes", &NorelDebugSession::onScopes},
        {"variables", &NorelDebugSession::onVariables}, {"evaluate", &NorelDebugSession::onEvaluate},
    };
    for (const auto& [name, op] : ops)
      if (c.command == name) (s.session.*op)(text);
    json r = s.only();
    EXPECT_EQ(r["success"], false) << c.command;
    EXPECT_EQ(r["message"], "Request '" + c.command + "' is not available yet: there is no debug connection.");
    EXPECT_EQ(r["request_seq"], 40);
    EXPECT_EQ(r["seq"], c.nextSeq ? expectedSeq++ : 40) << c.command;
    if (c.body) EXPECT_EQ(r["body"].dump(), c.body) << c.command;
    else EXPECT_FALSE(r.contains("body")) << c.command;
  }
  s.session.onVariables(request(41, "variables", {{"variablesReference", -1}}));
  EXPECT_TRUE(s.frames().empty());  // deliberately unanswered
  EXPECT_THROW(s.session.onScopes(request(42, "scopes", json::object())), json::exception);
  EXPECT_THROW(s.session.onEvaluate(request(43, "evaluate", json::object())), json::exception);
  s.session.onThreads(request(44, "threads"));
  EXPECT_EQ(s.only()["seq"], expectedSeq);  // the unread request took no number
}

class LaunchTest : public ::testing::Test {
 protected:
  LaunchTest() {
    std::filesystem::create_directory(withClient_.path() + "/bin");
    std::ofstream(withClient_.path() + "/bin/velloc") << "#!/bin/sh\n";
  }

  static std::string settings(const std::string& velloc, const std::string& webappPort = "") {
    json entry = {{"name", "dev"}, {"environment", "DEV"}, {"server", "srv"}, {"port", "7890"},
                  {"vellocPath", velloc}, {"webappPort", webappPort}};
    return json{{"selectedEnvironment", "dev"}, {"environments", {entry}}}.dump();
  }

  json launch(const json& arguments) {
    s_.session.onLaunch(request(3, "launch", arguments));
    return s_.only();
  }

  std::string client() const { return withClient_.path() + "/bin"; }
  std::string empty() const { return noClient_.path(); }

  testsupport::TempDir withClient_, noClient_;
  Session s_;
};

TEST_F(LaunchTest, ChecksAnswerTheLastFailure) {
  struct Case {
    const char* name;
    json arguments;
    std::string message;
  };
  const std::string missingDir = empty() + "/missing";
  const Case cases[] = {
      {"no settings", {{"programRun", "U_X"}}, "Property 'enviromentInfo' is missing or empty."},
      {"no program", {{"enviromentInfo", settings(client())}}, "Property 'program' is missing or empty."},
      {"client folder missing", {{"enviromentInfo", settings(missingDir)}, {"programRun", "U_X"}},
       "Program " + missingDir + "/velloc does not exist."},
      {"no client in folder", {{"enviromentInfo", settings(empty() + "/")}, {"programRun", "U_X"}},
       "Program " + empty() + "/velloc does not exist."},
      {"empty client folder", {{"enviromentInfo", settings("")}, {"programRun", "U_X"}},
       "Program /velloc does not exist."},
      {"no program and no client", {{"enviromentInfo", settings(missingDir)}},
       "Program " + missingDir + "/velloc does not exist."},
      {"web app without port", {{"enviromentInfo", settings(missingDir)}, {"programRun", "U_X"}, {"webapp", true}},
       "To use a webapp launcher, configure the service port(webappPort in settings.json)"},
      {"web app, no program", {{"enviromentInfo", settings("", "8080")}, {"webapp", true}},
       "Property 'program' is missing or empty."},
      {"checks pass: thin client", {{"enviromentInfo", settings(client())}, {"programRun", "U_X(1,a)"},
                                    {"stopOnEntry", true}, {"additionalVellocArgs", "-X -Y"}},
       "Launching the program is not available yet."},
      {"checks pass: no debugging", {{"enviromentInfo", settings(client())}, {"programRun", "U_X"}, {"noDebug", true}},
       "Launching the program is not available yet."},
      {"checks pass: web app", {{"enviromentInfo", settings("", "8080")}, {"programRun", "U_X"}, {"webapp", true}},
       "Launching the program is not available yet."},
      {"no arguments", nullptr, "Invalid launch request: [json.exception.out_of_range.403] key 'arguments' not found"},
      {"settings not a text", {{"enviromentInfo", 5}},
       "Invalid launch request: [json.exception.type_error.302] type must be string, but is number"},
      {"webapp not a flag", {{"enviromentInfo", settings(client())}, {"programRun", "U_X"}, {"webapp", "yes"}},
       "Invalid launch request: [json.exception.type_error.302] type must be boolean, but is string"},
  };
  for (const auto& c : cases) {
    json r = launch(c.arguments);
    EXPECT_EQ(r["success"], false) << c.name;
    EXPECT_EQ(r["message"], c.message) << c.name;
    EXPECT_EQ(r["seq"], 3) << c.name;
    EXPECT_FALSE(r.contains("body")) << c.name;
  }
}

TEST_F(LaunchTest, SettingsAreReplacedEvenWhenALaterCheckFails) {
  launch({{"enviromentInfo", settings(empty())}, {"programRun", "U_X"},
          {"workspace", "/w/caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"}});
  EXPECT_EQ(s_.session.settings().server, "srv");
  EXPECT_EQ(s_.session.settings().vellocPath, empty() + "/");
  // Latin-9: e-acute is 0xE9, the euro sign 0xA4; what it cannot hold is skipped.
  EXPECT_EQ(s_.session.workspace(), "/w/caf\xE9 \xA4 ");
}

TEST_F(LaunchTest, UnreadableSettingsGoOnWithAnEmptyRecord) {
  std::ostringstream captured;
  auto* old = std::cerr.rdbuf(captured.rdbuf());
  json r = launch({{"enviromentInfo", "{"}, {"programRun", "U_X"}});
  std::cerr.rdbuf(old);
  EXPECT_EQ(r["message"], "Program /velloc does not exist.");
  EXPECT_NE(captured.str(), "");
}

}  // namespace
}  // namespace quorin::debug
