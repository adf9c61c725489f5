// The requests the server answers with fixed results, end to end through the
// language-server mode: hover, document symbols and links, code actions and
// lenses, commands, formatting and rename.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ls_session.h"

namespace {

std::string Request(const std::string& id, const std::string& method, const std::string& params) {
  std::string body = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + "\"";
  if (!params.empty()) body += R"(,"params":)" + params;
  return body + "}";
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

std::string Reply(const std::string& id, const std::string& result) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":)" + result + "}";
}

std::string ServerError(const std::string& id, int code, const std::string& message) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) + R"(,"message":")" +
         message + R"("}})";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Lines of one thread appear in order, but other threads' lines (such as the
// reply timings of the "stdout" thread) may stand between them.
bool ContainsInOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    size_t found = text.find(line, at);
    if (found == std::string::npos) return false;
    at = found + line.size();
  }
  return true;
}

std::string Document(const std::string& uri) { return R"({"textDocument":{"uri":")" + uri + R"("}})"; }

std::string AtPosition(const std::string& uri, int line, int character) {
  return R"({"textDocument":{"uri":")" + uri + R"("},"position":{"line":)" + std::to_string(line) +
         R"(,"character":)" + std::to_string(character) + "}}";
}

std::string Range(int startLine, int startCharacter, int endLine, int endCharacter) {
  return R"({"start":{"line":)" + std::to_string(startLine) + R"(,"character":)" + std::to_string(startCharacter) +
         R"(},"end":{"line":)" + std::to_string(endLine) + R"(,"character":)" + std::to_string(endCharacter) + "}}";
}

std::string FixIt(const std::string& uri) {
  return R"([{"title":"FixIt: newText","command":"dodavi._applyFixIt","arguments":[")" + uri +
         R"(",[{"range":)" + Range(0, 0, 0, 2) + R"(,"newText":"newText"}]]}])";
}

// A session with one open document of twenty characters on one line.
class FixedAnswers : public ::testing::Test {
 protected:
  FixedAnswers()
      : openPath_(session_.tree() / "open.prg"),
        openUri_("file://" + openPath_),
        closedPath_(session_.tree() / "closed.prg"),
        closedUri_("file://" + closedPath_) {
    session_.Send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
                  openUri_ + R"(","languageId":"norel","version":1,"text":"0123456789abcdefghij"}}})");
    // The open lints the document once; its diagnostics come on their own thread.
    session_.NextOf("textDocument/publishDiagnostics");
  }

  // The reply to `request`, checked, and what the server logged for it.
  std::string Exchange(const std::string& request, const std::string& reply) {
    size_t before = session_.Log().size();
    EXPECT_EQ(session_.Ask(request), reply) << request;
    session_.Sync();
    return session_.Log().substr(before);
  }

  // Documents are opened for their fixed answers, never linted.
  LsSession session_{std::vector<std::string>{"--linter", "disabled"}};
  std::string openPath_, openUri_, closedPath_, closedUri_;
};

TEST_F(FixedAnswers, EachMethodOnAnOpenDocumentAnUnopenedOneAndWithoutParams) {
  const std::string codeActionParams = R"({"textDocument":{"uri":"%s"},"range":)" + Range(3, 1, 9, 4) +
                                       R"(,"context":{"diagnostics":[{"range":)" + Range(0, 0, 0, 1) +
                                       R"(,"severity":1,"code":"E12","message":"m"}]}})";
  auto codeAction = [&](const std::string& uri) {
    std::string params = codeActionParams;
    return params.replace(params.find("%s"), 2, uri);
  };
  auto rangeFormatting = [](const std::string& uri) {
    return R"({"textDocument":{"uri":")" + uri + R"("},"range":)" + Range(0, 0, 0, 12) +
           R"(,"options":{"tabSize":4,"insertSpaces":true}})";
  };
  auto formatting = [](const std::string& uri) {
    return R"({"textDocument":{"uri":")" + uri + R"("},"options":{"tabSize":2,"insertSpaces":false}})";
  };
  auto rename = [](const std::string& uri) {
    return R"({"textDocument":{"uri":")" + uri + R"("},"position":{"line":0,"character":3},"newName":"other"})";
  };
  const std::string noWorkingFile = "Unable to find working file ";
  const std::string codeActionWarning = "[error] textDocument/codeAction could not find working file";

  struct Case {
    std::string method;
    std::string params;  // empty: no "params"
    std::string result;
    std::vector<std::string> logged;  // in this order, between the handler's start and end lines
    std::vector<std::string> absent;
  } cases[] = {
      {"textDocument/hover", AtPosition(openUri_, 0, 5), "null", {}, {}},
      {"textDocument/hover", AtPosition(closedUri_, 4, 0), "null", {}, {}},
      {"textDocument/hover", "", "null", {}, {}},
      {"textDocument/documentSymbol", Document(openUri_), "[]", {}, {}},
      {"textDocument/documentSymbol", Document(closedUri_), "[]", {}, {}},
      {"textDocument/documentSymbol", "", "[]", {}, {}},
      {"textDocument/documentLink", Document(openUri_), "[]", {"File found " + openPath_ + "\n"}, {noWorkingFile}},
      {"textDocument/documentLink", Document(closedUri_), "[]", {noWorkingFile + closedPath_ + "\n"}, {"File found"}},
      {"textDocument/documentLink", "", "[]", {noWorkingFile + "\n"}, {"File found"}},
      {"textDocument/codeAction", codeAction(openUri_), FixIt(openUri_), {"default_line 1\n"}, {codeActionWarning}},
      // The command carries the URI as sent, not the path it names.
      {"textDocument/codeAction", codeAction("file://" + session_.tree() / "sub/../open.prg"),
       FixIt("file://" + session_.tree() / "sub/../open.prg"), {"default_line 1\n"}, {codeActionWarning}},
      {"textDocument/codeAction", codeAction(closedUri_), "[]", {codeActionWarning}, {"default_line"}},
      {"textDocument/codeAction", "", "[]", {codeActionWarning}, {"default_line"}},
      {"textDocument/codeLens", Document(openUri_), "[]", {"NorelCompleteManager::NotifyView\n"}, {}},
      {"textDocument/codeLens", Document(closedUri_), "[]", {"NorelCompleteManager::NotifyView\n"}, {}},
      {"textDocument/codeLens", "", "[]", {"NorelCompleteManager::NotifyView\n"}, {}},
      {"textDocument/formatting", formatting(openUri_), "[]", {"RunNorelFormat for " + openPath_ + "\n"},
       {"Offset start/end"}},
      {"textDocument/formatting", formatting(closedUri_), "[]", {}, {"RunNorelFormat"}},
      {"textDocument/formatting", "", "[]", {}, {"RunNorelFormat"}},
      {"textDocument/rangeFormatting", rangeFormatting(openUri_), "[]",
       {"RunNorelFormat for " + openPath_ + "\n", "Offset start/end: 0/12\n"}, {}},
      {"textDocument/rangeFormatting", rangeFormatting(closedUri_), "[]", {}, {"RunNorelFormat", "Offset"}},
      {"textDocument/rangeFormatting", "", "[]", {}, {"RunNorelFormat", "Offset"}},
      {"textDocument/rename", rename(openUri_), R"({"documentChanges":[]})", {}, {}},
      {"textDocument/rename", rename(closedUri_), R"({"documentChanges":[]})", {}, {}},
      {"textDocument/rename", "", R"({"documentChanges":[]})", {}, {}},
  };
  int number = 100;
  for (const Case& c : cases) {
    for (const std::string& id : {std::to_string(number), "\"s-" + std::to_string(number) + "\""}) {
      std::string log = Exchange(Request(id, c.method, c.params), Reply(id, c.result));
      std::vector<std::string> expected{"Start Running " + c.method + "\n"};
      expected.insert(expected.end(), c.logged.begin(), c.logged.end());
      expected.push_back("End Running " + c.method + "\n");
      EXPECT_TRUE(ContainsInOrder(log, expected)) << c.method << " " << c.params << "\n" << log;
      for (const std::string& line : c.absent) EXPECT_FALSE(Contains(log, line)) << c.method << " " << line;
    }
    ++number;
  }
}

TEST_F(FixedAnswers, ExecuteCommandEchoesTheLocationsOfShowReferencesOnly) {
  const std::string first = R"({"uri":"file:///b.prg","range":)" + Range(7, 1, 7, 5) + "}";
  const std::string second = R"({"uri":"file:///a.prg","range":)" + Range(2, 0, 3, 9) + "}";
  const std::string position = R"({"line":4,"character":2})";
  auto command = [](const std::string& name, const std::string& arguments) {
    return R"({"title":"Show","command":")" + name + R"(","arguments":)" + arguments + "}";
  };
  const std::string three = R"(["file:///c.prg",)" + position + ",[" + first + "," + second + "]]";
  struct Case {
    std::string params;
    std::string result;
  } cases[] = {
      {command("norel.showReferences", three), "[" + first + "," + second + "]"},
      // Further elements are ignored.
      {command("norel.showReferences", R"(["file:///c.prg",)" + position + ",[" + second + R"(],"x",{}])"),
       "[" + second + "]"},
      {command("norel.showReferences", R"(["file:///c.prg",)" + position + "]"), "[]"},
      {command("norel.showReferences", "[]"), "[]"},
      {R"({"command":"norel.showReferences"})", "[]"},
      {command("Norel.ShowReferences", three), "[]"},
      {command("norel.showreferences", three), "[]"},
      {command("dodavi._applyFixIt", three), "[]"},
      {command("other", three), "[]"},
      {"", "[]"},
  };
  int number = 1;
  for (const Case& c : cases) {
    for (const std::string& id : {std::to_string(number), "\"c" + std::to_string(number) + "\""}) {
      std::string log = Exchange(Request(id, "workspace/executeCommand", c.params), Reply(id, c.result));
      EXPECT_TRUE(ContainsInOrder(log, {"Start Running workspace/executeCommand\n",
                                        "End Running workspace/executeCommand\n"}));
    }
    ++number;
  }
}

TEST_F(FixedAnswers, CodeLensReportsTheViewBeforeTheLookup) {
  std::string log = Exchange(Request("1", "textDocument/codeLens", Document(openUri_)), Reply("1", "[]"));
  EXPECT_EQ(Count(log, "NorelCompleteManager::NotifyView\n"), 1u);
  EXPECT_TRUE(ContainsInOrder(log, {"Start Running textDocument/codeLens\n", "NorelCompleteManager::NotifyView\n",
                                    "End Running textDocument/codeLens\n"}));
}

TEST_F(FixedAnswers, DiagnosticsOfACodeActionAreReadButDoNotChangeTheCommand) {
  // A null severity, no source, a code of any type: all accepted.
  std::string params = R"({"textDocument":{"uri":")" + openUri_ + R"("},"range":)" + Range(5, 5, 1, 1) +
                       R"(,"context":{"diagnostics":[{"severity":null,"code":{"x":1}},{"range":)" +
                       Range(0, 0, 0, 1) + R"(,"severity":2,"source":"other","message":"m","code":3}]}})";
  Exchange(Request("1", "textDocument/codeAction", params), Reply("1", FixIt(openUri_)));
}

TEST_F(FixedAnswers, WrongJsonTypesAreReportedByTheRegistryAndTheServerGoesOn) {
  struct Case {
    std::string method;
    std::string params;
    std::string error;
  } cases[] = {
      {"textDocument/codeAction",
       R"({"textDocument":{"uri":")" + openUri_ + R"("},"context":{"diagnostics":[{"severity":"high"}]}})",
       "/params/context/diagnostics/0/severity, expected int"},
      {"textDocument/codeAction", R"({"context":{"diagnostics":{}}})", "/params/context/diagnostics, expected array"},
      {"workspace/executeCommand", R"({"command":"norel.showReferences","arguments":{"0":"file:///a"}})",
       "/params/arguments, expected array"},
      {"workspace/executeCommand", R"({"command":"norel.showReferences","arguments":[7]})",
       "/params/arguments/0, expected std::string"},
      {"workspace/executeCommand", R"({"command":"norel.showReferences","arguments":["a",{},[{"uri":1}]]})",
       "/params/arguments/0/0/uri, expected std::string"},
      {"workspace/executeCommand", R"({"command":5})", "/params/command, expected std::string"},
      {"textDocument/hover", R"({"position":{"line":"1"}})", "/params/position/line, expected int"},
      {"textDocument/documentLink", R"({"textDocument":{"uri":[]}})", "/params/textDocument/uri, expected std::string"},
      {"textDocument/formatting", R"({"options":{"tabSize":"4"}})", "/params/options/tabSize, expected int"},
      {"textDocument/rangeFormatting", R"({"options":{"insertSpaces":1}})",
       "/params/options/insertSpaces, expected bool"},
      {"textDocument/rename", R"({"newName":false})", "/params/newName, expected std::string"},
  };
  int id = 1;
  for (const Case& c : cases) {
    std::string log = Exchange(Request(std::to_string(id), c.method, c.params),
                               ServerError(std::to_string(id), -32602, "Fail to parse '" + c.method + "' " + c.error));
    EXPECT_FALSE(Contains(log, "Start Running " + c.method)) << c.method;
    ++id;
  }
  EXPECT_EQ(session_.Ask(Request("99", "textDocument/hover", "")), Reply("99", "null"));
}

TEST_F(FixedAnswers, UnusableUrisAndPositionsGetTheFixedReply) {
  const std::string bigName(1 << 20, 'n');
  const std::vector<std::string> uris{"untitled:Untitled-1", "file:///%zz%", "relative/a.prg", "", "file://",
                                      "file:///" + std::string(5000, 'd') + "/x.prg"};
  int id = 1;
  for (const std::string& uri : uris) {
    auto next = [&] { return std::to_string(id++); };
    std::string i = next();
    EXPECT_EQ(session_.Ask(Request(i, "textDocument/hover", AtPosition(uri, -3, 1 << 30))), Reply(i, "null"));
    i = next();
    EXPECT_EQ(session_.Ask(Request(i, "textDocument/documentLink", Document(uri))), Reply(i, "[]"));
    i = next();
    EXPECT_EQ(session_.Ask(Request(i, "textDocument/codeAction", Document(uri))), Reply(i, "[]"));
    i = next();
    EXPECT_EQ(session_.Ask(Request(i, "textDocument/rename",
                                   R"({"textDocument":{"uri":")" + uri + R"("},"newName":")" + bigName + "\"}")),
              Reply(i, R"({"documentChanges":[]})"));
  }

  // Past the end, backwards and negative: passed on as offsets clamped to the text.
  struct Case {
    std::string range;
    std::string logged;
  } cases[] = {
      {Range(0, 12, 0, 0), "Offset start/end: 12/0\n"},
      {Range(0, 5, 40, 3), "Offset start/end: 5/20\n"},
      {Range(0, 500, 0, 2147483647), "Offset start/end: 20/20\n"},
      {Range(-1, -7, 0, -1), "Offset start/end: 0/0\n"},
  };
  for (const Case& c : cases) {
    std::string i = std::to_string(id++);
    std::string log = Exchange(Request(i, "textDocument/rangeFormatting",
                                       R"({"textDocument":{"uri":")" + openUri_ + R"("},"range":)" + c.range + "}"),
                               Reply(i, "[]"));
    EXPECT_TRUE(Contains(log, c.logged)) << c.range << "\n" << log;
  }
  std::string i = std::to_string(id++);
  Exchange(Request(i, "textDocument/codeAction",
                   R"({"textDocument":{"uri":")" + openUri_ + R"("},"range":)" + Range(90, 9, -4, 0) + "}"),
           Reply(i, FixIt(openUri_)));
}

TEST(FixedAnswersSettings, DocumentLinksWithoutLookupWhenSwitchedOffOrForAVersionControlView) {
  LsSession session({"--linter", "disabled"});
  session.Send(InitializeRequest("1", session.tree().path(), R"({"showDocumentLinksOnIncludes":false})"));
  session.Next();  // the "Initializing" notice
  session.Next();  // the capabilities
  std::string uri = "file://" + session.tree() / "a.prg";
  session.Send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
               R"(","languageId":"norel","version":1,"text":"x"}}})");
  session.NextOf("textDocument/publishDiagnostics");
  EXPECT_EQ(session.Ask(Request("2", "textDocument/documentLink", Document(uri))), Reply("2", "[]"));
  session.Sync();
  EXPECT_FALSE(Contains(session.Log(), "File found"));

  LsSession defaults;
  EXPECT_EQ(defaults.Ask(Request("3", "textDocument/documentLink", Document("git:/repo/a.prg?ref=HEAD"))),
            Reply("3", "[]"));
  defaults.Sync();
  std::string log = defaults.Log();
  EXPECT_TRUE(ContainsInOrder(log, {"Start Running textDocument/documentLink\n",
                                    "End Running textDocument/documentLink\n"}));
  EXPECT_FALSE(Contains(log, "Unable to find working file"));
}

TEST(UnknownMethods, RequestsGetMethodNotFoundAndNotificationsNothing) {
  LsSession session;
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":8,"method":"textDocument/foldingRange","params":{}})"),
            ServerError("8", -32601, "Method not found"));
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":"x-1","method":"$no/such/method"})"),
            ServerError("\"x-1\"", -32601, "Method not found"));
  // Neither a notification nor a reply of the client is answered.
  session.Send(R"({"jsonrpc":"2.0","method":"$no/such/notification","params":{}})");
  session.Send(R"({"jsonrpc":"2.0","id":4,"result":null})");
  session.Send(R"({"jsonrpc":"2.0","id":5,"method":7})");
  session.Sync();
  EXPECT_EQ(WithoutProgress(session.process().PendingStdout()), "");
}

}  // namespace
