#include "bridge/dap/handlers.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/dap/input_loop.h"
#include "bridge/dap/output.h"

namespace vscode_debug {
namespace {

// Records which operation each request reached.
class RecordingCallbacks : public ProtocolCallbacks {
 public:
  std::vector<std::string> calls;
#define RECORD(op) \
  void op(std::string request) override { calls.push_back(#op ":" + request); }
  RECORD(onInitialize)
  RECORD(onConfigurationDone)
  RECORD(onContinue)
  RECORD(onNext)
  RECORD(onStepIn)
  RECORD(onScopes)
  RECORD(onThreads)
  RECORD(onLaunch)
  RECORD(onSetBreakpoints)
  RECORD(onStackTrace)
  RECORD(onVariables)
  RECORD(onEvaluate)
  RECORD(onSetExceptionBreakpoints)
  RECORD(onSource)
#undef RECORD
  void onDisconnect(std::string request) override {
    calls.push_back("onDisconnect:" + request);
    stopRequested = true;
  }
};

struct Fixture {
  std::ostringstream out, err;
  JSONOutput output{out, err};
  HandlerTable table;
  RecordingCallbacks callbacks;
};

TEST(RegisterHandlers, EachCommandReachesItsOperationWithTheTextAsReceived) {
  const std::pair<const char*, const char*> commands[] = {
      {"initialize", "onInitialize"},
      {"configurationDone", "onConfigurationDone"},
      {"launch", "onLaunch"},
      {"threads", "onThreads"},
      {"continue", "onContinue"},
      {"next", "onNext"},
      {"stepIn", "onStepIn"},
      {"disconnect", "onDisconnect"},
      {"setBreakpoints", "onSetBreakpoints"},
      {"stackTrace", "onStackTrace"},
      {"scopes", "onScopes"},
      {"variables", "onVariables"},
      {"evaluate", "onEvaluate"},
      {"setExceptionBreakpoints", "onSetExceptionBreakpoints"},
      {"source", "onSource"},
  };
  Fixture f;
  registerHandlers(f.table, f.output, f.callbacks);
  EXPECT_EQ(f.callbacks.output, &f.output);
  ASSERT_EQ(f.table.handlers.size(), 15u);
  for (const auto& [command, operation] : commands) {
    std::string body = std::string("{ \"command\": \"") + command + "\" }";
    f.callbacks.calls.clear();
    EXPECT_TRUE(dispatch(f.table, body.data(), body.size()));
    EXPECT_EQ(f.callbacks.calls, std::vector<std::string>{std::string(operation) + ":" + body});
  }
}

TEST(RegisterHandlers, SecondRegistrationReplacesEveryHandler) {
  Fixture f;
  registerHandlers(f.table, f.output, f.callbacks);
  std::set<Handler*> first;
  for (auto& [command, handler] : f.table.handlers) first.insert(handler.get());
  RecordingCallbacks other;
  registerHandlers(f.table, f.output, other);
  EXPECT_EQ(f.table.handlers.size(), 15u);
  std::string body = R"({"command":"threads"})";
  dispatch(f.table, body.data(), body.size());
  EXPECT_TRUE(f.callbacks.calls.empty());
  EXPECT_EQ(other.calls.size(), 1u);
}

TEST(ProtocolCallbacks, NextSeqStartsAtTwoAndNeverRepeatsAcrossThreads) {
  RecordingCallbacks callbacks;
  EXPECT_EQ(callbacks.nextSeq(), 2);
  EXPECT_EQ(callbacks.nextSeq(), 3);
  EXPECT_EQ(callbacks.seq.load(), 3);

  std::vector<int32_t> a, b;
  auto take = [&](std::vector<int32_t>& into) {
    for (int i = 0; i < 10000; ++i) into.push_back(callbacks.nextSeq());
  };
  std::thread t1(take, std::ref(a)), t2(take, std::ref(b));
  t1.join();
  t2.join();
  std::set<int32_t> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  EXPECT_EQ(all.size(), 20000u);
  EXPECT_EQ(callbacks.seq.load(), 20003);
}

TEST(ProtocolCallbacks, MakeErrorResponseChangesOnlySuccessAndMessage) {
  Request request;
  request.seq = 9;
  request.type = "request";
  request.command = "launch";
  Response response;
  response.answer(request);
  ProtocolCallbacks::makeErrorResponse(response, 3001, "broken");
  EXPECT_EQ(response.seq, 9);
  EXPECT_EQ(response.request_seq, 9);
  EXPECT_EQ(response.type, "response");
  EXPECT_EQ(response.command, "launch");
  EXPECT_FALSE(response.success);
  EXPECT_EQ(response.message, "broken");
}

}  // namespace
}  // namespace vscode_debug
