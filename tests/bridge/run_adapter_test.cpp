// The adapter end to end: the built program on pipes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>

#include "tests/bridge/bridge_process.h"

namespace {

using namespace testsupport;
using nlohmann::json;

std::string request(int seq, const std::string& command, const std::string& arguments = "") {
  std::string text = R"({"seq":)" + std::to_string(seq) + R"(,"type":"request","command":")" + command + "\"";
  if (!arguments.empty()) text += R"(,"arguments":)" + arguments;
  return text + "}";
}

struct Adapter {
  TempDir logs;
  ChildProcess child{BRIDGE_BIN, bridgeOptions(logs)};
};

TEST(Adapter, TranscriptIsByteExactAndDisconnectEndsTheProcess) {
  Adapter a;
  std::string input = Frame(request(1, "initialize", R"({"adapterID":"norel","linesStartAt1":true})")) +
                      Frame(request(2, "setExceptionBreakpoints", R"({"filters":[]})")) +
                      Frame(request(3, "configurationDone")) + Frame(request(4, "threads")) +
                      Frame(request(5, "source", R"({"sourceReference":666})")) +
                      Frame(request(6, "launch", R"({"programRun":"U_X"})")) + Frame(request(7, "disconnect")) +
                      Frame(request(8, "threads"));
  ASSERT_TRUE(a.child.Write(input));
  ASSERT_EQ(a.child.WaitExit(), 0);

  const std::string capabilities =
      R"({"supportTerminateDebuggee":false,"supportsCompletionsRequest":false,"supportsConditionalBreakpoints":true,)"
      R"("supportsConfigurationDoneRequest":true,"supportsDelayedStackTraceLoading":true,"supportsEvaluateForHovers":true,)"
      R"("supportsExceptionInfoRequest":false,"supportsExceptionOptions":false,"supportsFunctionBreakpoints":false,)"
      R"("supportsGotoTargetsRequest":false,"supportsHitConditionalBreakpoints":false,"supportsLoadedSourcesRequest":false,)"
      R"("supportsModulesRequest":false,"supportsRestartFrame":false,"supportsRestartRequest":false,)"
      R"("supportsSetVariable":false,"supportsStepBack":false,"supportsStepInTargetsRequest":false,)"
      R"("supportsValueFormattingOptions":false})";
  const std::string expected =
      Frame(R"({"body":)" + capabilities +
            R"(,"command":"initialize","message":"","request_seq":1,"seq":1,"success":true,"type":"response"})") +
      Frame(R"({"command":"setExceptionBreakpoints","message":"","request_seq":2,"seq":2,"success":true,"type":"response"})") +
      Frame(R"({"command":"configurationDone","message":"","request_seq":3,"seq":3,"success":true,"type":"response"})") +
      Frame(R"({"body":{"threads":[]},"command":"threads","message":"Request 'threads' is not available yet: there is no debug connection.","request_seq":4,"seq":3,"success":false,"type":"response"})") +
      Frame(R"({"body":{"content":"Source not found"},"command":"source","message":"","request_seq":5,"seq":4,"success":true,"type":"response"})") +
      Frame(R"({"command":"launch","message":"Property 'enviromentInfo' is missing or empty.","request_seq":6,"seq":6,"success":false,"type":"response"})");
  EXPECT_EQ(a.child.ReadStdoutToEnd(), expected);
  EXPECT_EQ(a.child.Stderr(), "");
}

TEST(Adapter, FramesSplitOrJoinedAcrossWritesAreRead) {
  Adapter a;
  std::string one = Frame(request(1, "setExceptionBreakpoints"));
  std::string two = Frame(request(2, "source", R"({"sourceReference":666})"));
  ASSERT_TRUE(a.child.Write(one + two));  // two frames in one write
  auto first = a.child.ReadFrame();
  auto second = a.child.ReadFrame();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(json::parse(*first)["request_seq"], 1);
  EXPECT_EQ(json::parse(*second)["request_seq"], 2);

  std::string three = Frame(request(3, "configurationDone"));
  size_t cut = three.size() - 10;  // header and part of the body, then the rest
  ASSERT_TRUE(a.child.Write(three.substr(0, 20)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(a.child.Write(three.substr(20, cut - 20)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(a.child.PendingStdout(), "");
  ASSERT_TRUE(a.child.Write(three.substr(cut)));
  auto third = a.child.ReadFrame();
  ASSERT_TRUE(third);
  EXPECT_EQ(json::parse(*third)["request_seq"], 3);

  a.child.CloseStdin();  // end of input ends the adapter
  EXPECT_EQ(a.child.WaitExit(), 0);
}

TEST(Adapter, BadBodiesAreReportedAndTheLoopGoesOn) {
  Adapter a;
  ASSERT_TRUE(a.child.Write(Frame("not json") + Frame("[1]") + Frame(R"({"seq":1,"command":"pause"})") +
                            Frame(request(2, "threads", R"({"x":1})")) + Frame(R"({"seq":"one","type":"request","command":"initialize","arguments":{}})") +
                            Frame(request(3, "configurationDone"))));
  auto answer = a.child.ReadFrame();
  ASSERT_TRUE(answer);
  EXPECT_EQ(json::parse(*answer)["command"], "threads");
  answer = a.child.ReadFrame();
  ASSERT_TRUE(answer);
  EXPECT_EQ(json::parse(*answer)["command"], "configurationDone");
  a.child.CloseStdin();
  EXPECT_EQ(a.child.WaitExit(), 0);
  EXPECT_EQ(a.child.Stderr(), "JSON dispatch failed!\nJSON dispatch failed!\nJSON dispatch failed!\n");
  EXPECT_EQ(a.child.ReadStdoutToEnd(), "");  // the unknown command got no answer
}

TEST(Adapter, BadInputEndsCleanly) {
  struct Case {
    const char* name;
    std::string input;
    std::string stderrText;
  };
  const Case cases[] = {
      {"body cut by end of input", "Content-Length: 100\r\n\r\n{\"seq\":1,", ""},
      {"length beyond the bound", "Content-Length: 4294967295\r\n\r\n{}",
       "Content-Length 4294967295 exceeds the limit of 67108864 bytes: message skipped.\n"},
      {"length not a number", "Content-Length: 12abc\r\n\r\n" + Frame(request(1, "configurationDone")),
       "Invalid Content-Length value \"12abc\": input ends here.\n"},
      {"header without end", std::string(200000, 'x'), ""},
  };
  for (const auto& c : cases) {
    Adapter a;
    ASSERT_TRUE(a.child.Write(c.input)) << c.name;
    a.child.CloseStdin();
    EXPECT_EQ(a.child.WaitExit(), 0) << c.name;
    EXPECT_EQ(a.child.ReadStdoutToEnd(), "") << c.name;
    EXPECT_EQ(a.child.Stderr(), c.stderrText) << c.name;
  }
}

}  // namespace
