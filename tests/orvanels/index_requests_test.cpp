// The index methods, the workspace requests and the progress reports, end to
// end through the language-server mode.
#include <gtest/gtest.h>

#include <string>

#include "ls_session.h"

namespace {

std::string Request(const std::string& id, const std::string& method, const std::string& params) {
  std::string body = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + "\"";
  if (!params.empty()) body += R"(,"params":)" + params;
  return body + "}";
}

std::string Notification(const std::string& method, const std::string& params) {
  return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}";
}

std::string Reply(const std::string& id, const std::string& result) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":)" + result + "}";
}

const std::string kAt = R"({"textDocument":{"uri":"file:///w/a.gdw"},"position":{"line":1,"character":2}})";

TEST(IndexRequests, FixedAnswersAndSilentNotifications) {
  LsSession session;
  for (const char* method : {"$norel/base", "$norel/callers", "$norel/vars"})
    EXPECT_EQ(session.Ask(Request("1", method, kAt)), Reply("1", "[]")) << method;
  EXPECT_EQ(session.Ask(Request("2", "$norel/fileInfo", R"({"textDocument":{"uri":"file:///w/a.gdw"}})")),
            R"({"jsonrpc":"2.0","id":2})");

  const std::string hierarchyParams[] = {
      kAt,
      R"({"textDocument":{"uri":"file:///w/a.gdw"},"position":{"line":0,"character":0},"callee":true,"callType":1,)"
      R"("detailedName":true,"levels":5,"kind":2,"derived":true})",
  };
  for (const std::string& params : hierarchyParams)
    for (const char* method : {"$norel/callHierarchy", "$norel/inheritanceHierarchy"})
      EXPECT_EQ(session.Ask(Request("3", method, params)), Reply("3", "null")) << method << params;

  // Notifications send nothing: the next message answers the request after them.
  session.Send(Notification("$norel/freshenIndex", R"({"dependencies":false,"whitelist":["a"],"blacklist":[]})"));
  session.Send(Notification("$norel/indexFile", R"({"path":"/w/a.gdw","args":["-x"],"is_interactive":true,)"
                                                R"("contents":")" + std::string(1 << 20, 'x') + "\"}"));
  session.Send(Notification("$norel/wait", "{}"));
  session.Send(Notification("workspace/didChangeWatchedFiles",
                            R"({"changes":[{"uri":"not a uri","type":1},{"uri":"file:///elsewhere/b.gdw","type":2},)"
                            R"({"uri":"file:///w/a.gdw","type":9}]})"));
  EXPECT_EQ(session.Ask(Request("4", "workspace/symbol", R"({"query":"main"})")), Reply("4", "[]"));
  std::string bigQuery(1 << 20, 'q');
  EXPECT_EQ(session.Ask(Request("5", "workspace/symbol", R"({"query":")" + bigQuery + "\"}")), Reply("5", "[]"));
  session.Sync();
  std::string log = session.Log();
  EXPECT_NE(log.find("[querydb] Found 0 results for query main"), std::string::npos);
  EXPECT_NE(log.find("Done waiting for idle"), std::string::npos);
}

TEST(IndexRequests, WrongMemberTypesAreReportedAndServingGoesOn) {
  LsSession session;
  struct Case {
    std::string method, params, error;
  } cases[] = {
      {"$norel/callers", R"({"position":{"line":"1"}})", "/params/position/line, expected int"},
      {"$norel/callHierarchy", R"({"levels":"5"})", "/params/levels, expected int"},
      {"$norel/inheritanceHierarchy", R"({"derived":1})", "/params/derived, expected bool"},
      {"workspace/symbol", R"({"query":5})", "/params/query, expected std::string"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(session.Ask(Request("7", c.method, c.params)),
              R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"Fail to parse ')" + c.method + "' " +
                  c.error + R"("}})")
        << c.method;
  session.Send(Notification("workspace/didChangeWatchedFiles", R"({"changes":{}})"));
  session.Send(Notification("$norel/indexFile", R"({"args":"x"})"));
  EXPECT_EQ(session.Ask(Request("8", "workspace/symbol", "{}")), Reply("8", "[]"));
}

std::string IdleReport() {
  return R"({"jsonrpc":"2.0","method":"$orvaneserver/progress","params":{"indexRequestCount":0,"doIdMapCount":0,)"
         R"("onIdMappedCount":0,"onIndexedCount":0,"activeThreads":0}})";
}

TEST(IndexRequests, ProgressReportsFollowTheirFrequency) {
  struct Case {
    int frequency;
    bool reports;
  } cases[] = {{-1, false}, {0, true}};  // the throttle above 0 is timing-bound: see the pipeline tests
  for (const Case& c : cases) {
    LsSession session;
    session.Send(InitializeRequest("1", session.tree().path(),
                                   R"({"progressReportFrequencyMs":)" + std::to_string(c.frequency) + "}"));
    EXPECT_NE(session.ReplyTo("1"), "");
    // Every message up to and including the reply to `id`.
    auto readThrough = [&](const std::string& id) {
      std::vector<std::string> messages;
      do messages.push_back(session.NextWithProgress());
      while (!messages.back().empty() && messages.back().find("\"id\":" + id + ",") == std::string::npos);
      return messages;
    };
    // Passes that ran before initialize set the frequency report under the
    // default one; request 2's round trip flushes them.
    session.Send(Request("2", "workspace/symbol", "{}"));
    std::vector<std::string> early = readThrough("2");
    session.Send(Request("3", "workspace/symbol", "{}"));
    std::vector<std::string> after = readThrough("3");
    session.Send(Request("4", "shutdown", ""));
    for (std::string& message : readThrough("4")) after.push_back(std::move(message));
    // Requests sent while a pass runs join that pass, and its report follows
    // the last of them: the pass that answered 4 reports once nothing is left.
    if (c.reports) after.push_back(session.NextWithProgress());
    session.Send(R"({"jsonrpc":"2.0","method":"exit"})");
    std::string rest = session.process().ReadStdoutToEnd();
    size_t reports = 0;
    for (size_t at = rest.find("$orvaneserver/progress"); at != std::string::npos;
         at = rest.find("$orvaneserver/progress", at + 1))
      ++reports;
    for (const std::string& message : after)
      if (message.find("$orvaneserver/progress") != std::string::npos) {
        ++reports;
        // The indexer threads' own passes may be counted as active: compare the shape.
        std::string shape = message;
        for (size_t i = shape.find("params"); i < shape.size(); ++i)
          if (shape[i] >= '1' && shape[i] <= '9') shape[i] = '0';
        EXPECT_EQ(shape, IdleReport()) << c.frequency;
      }
    std::string seen;
    for (const std::string& message : early) seen += "early " + message + "\n";
    for (const std::string& message : after) seen += message + "\n";
    seen += rest;
    if (c.reports)
      EXPECT_GE(reports, 1u) << c.frequency << "\n" << seen;
    else
      EXPECT_EQ(reports, 0u) << c.frequency << "\n" << seen;
  }
}

}  // namespace
