// The text-document notifications end to end, and the index requests they
// queue, read straight off the queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ls_session.h"
#include "orvanels/config.h"
#include "orvanels/connection_manager.h"
#include "orvanels/document_sync.h"
#include "orvanels/include_complete.h"
#include "orvanels/json.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/project.h"
#include "orvanels/query.h"
#include "orvanels/queue_manager.h"
#include "orvanels/semantic_highlight_symbol_cache.h"
#include "orvanels/working_files.h"
#include "threaded_child.h"

namespace {

std::string Notification(const std::string& method, const std::string& params) {
  return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}";
}

std::string DidOpen(const std::string& uri, const std::string& languageId, const std::string& text,
                    const std::string& extra = "") {
  return Notification("textDocument/didOpen", R"({"textDocument":{"uri":")" + uri + R"(","languageId":")" +
                                                  languageId + R"(","version":1,"text":")" + text + "\"}" + extra +
                                                  "}");
}

std::string DidChange(const std::string& uri, const std::string& changes) {
  return Notification("textDocument/didChange",
                      R"({"textDocument":{"uri":")" + uri + R"(","version":2},"contentChanges":)" + changes + "}");
}

std::string OnDocument(const std::string& method, const std::string& uri) {
  return Notification(method, R"({"textDocument":{"uri":")" + uri + R"("}})");
}

std::string Published(const std::string& uri) {
  return R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":")" + uri +
         R"(","diagnostics":[]}})";
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

std::string Lint(const std::string& path) { return "OrvaneLinter::callNorelC (" + path + ")"; }

// These documents are about synchronisation: their lints stop at the switch.
const std::vector<std::string> kNoLint = {"--linter", "disabled"};

}  // namespace

TEST(DocumentSync, OpenLintsOnceAndChangesAndSavesLintAgain) {
  for (std::string languageId : {"norel", "4gl"}) {
    SCOPED_TRACE(languageId);
    LsSession session(kNoLint);
    std::string path = session.tree() / ("main." + languageId);
    std::string uri = "file://" + path;
    session.Send(DidOpen(uri, languageId, "a\\nb\\n"));
    EXPECT_EQ(session.NextOf("textDocument/publishDiagnostics"), Published(uri));
    session.Sync();
    EXPECT_EQ(CountOf(session.Log(), Lint(path)), 1u);

    // Lints run on other threads: how many of the burst's requests were
    // still waiting when the next came is theirs to decide.
    for (int i = 0; i < 5; ++i)
      session.Send(DidChange(uri, R"([{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},)"
                                  R"("text":"x"}])"));
    EXPECT_EQ(session.NextOf("textDocument/publishDiagnostics"), Published(uri));
    session.Send(OnDocument("textDocument/didSave", uri));
    session.Send(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/definition"})");
    EXPECT_EQ(session.ReplyTo("5"), R"({"jsonrpc":"2.0","id":5,"result":[]})");
    std::string log = session.Log();
    EXPECT_EQ(CountOf(log, "NorelCompleteManager::DiagnosticsUpdate has="), 6u);
    EXPECT_EQ(CountOf(log, "NorelCompleteManager::NotifySave"), 1u);
  }
}

TEST(DocumentSync, WithoutLintOnTypeChangesLintNothing) {
  LsSession session(kNoLint);
  session.Send(InitializeRequest("1", session.tree().path(), R"({"diagnostics":{"onType":false}})"));
  session.Next();  // the "Initializing" notice
  session.Next();  // the capabilities
  std::string path = session.tree() / "a.norel";
  session.Send(DidOpen("file://" + path, "norel", "x"));
  session.NextOf("textDocument/publishDiagnostics");
  for (int i = 0; i < 3; ++i) session.Send(DidChange("file://" + path, R"([{"text":"y"}])"));
  session.Send(OnDocument("textDocument/didSave", "file://" + path));
  session.NextOf("textDocument/publishDiagnostics");
  session.Sync();
  // The open and the save lint on "comp-preload"; no change lints on "diag-query".
  EXPECT_EQ(CountOf(session.Log(), Lint(path)), 2u);
}

TEST(DocumentSync, CloseClearsDiagnosticsUnderTheUriAsReceived) {
  LsSession session(kNoLint);
  const std::string opened = "file://" + session.tree() / "Doc%20One.norel";
  session.Send(DidOpen(opened, "norel", "x"));
  session.NextOf("textDocument/publishDiagnostics");
  struct Case {
    std::string uri;
  } cases[] = {{opened}, {opened}, {"file:///never/opened.4gl"}, {"untitled:Untitled-1"}, {"file:///x/%zz%"}};
  for (const Case& c : cases) {
    session.Send(OnDocument("textDocument/didClose", c.uri));
    EXPECT_EQ(session.Next(), Published(c.uri));
  }
  session.Sync();
  // Twice for the one never opened and the second close; "untitled:" is no file.
  EXPECT_EQ(CountOf(session.Log(), "Could not close"), 3u);
  EXPECT_EQ(CountOf(session.Log(), "Dropped preloaded-based code completion session for"), 1u);
}

TEST(DocumentSync, VersionControlViewsAndDidViewSendNothing) {
  LsSession session(kNoLint);
  session.Send(DidOpen("git:/repo/a.norel?ref=HEAD", "norel", "x"));
  session.Send(Notification("$norel/textDocumentDidView", R"({"textDocumentUri":"git:/repo/a.norel?ref=HEAD"})"));
  std::string path = session.tree() / "b.norel";
  session.Send(DidOpen("file://" + path, "norel", "x"));
  session.NextOf("textDocument/publishDiagnostics");
  session.Send(Notification("$norel/textDocumentDidView", R"({"textDocumentUri":"file://)" + path + "\"}"));
  session.Send(OnDocument("textDocument/didSave", "git:/repo/a.norel?ref=HEAD"));
  session.Sync();  // the very next message: nothing else was sent
  std::string log = session.Log();
  EXPECT_NE(log.find("Ignore git:/repo/a.norel?ref=HEAD"), std::string::npos);
  EXPECT_EQ(CountOf(log, "OrvaneLinter::callNorelC"), 1u);
  EXPECT_EQ(CountOf(log, "End Running $norel/textDocumentDidView"), 1u);
}

TEST(DocumentSync, UnusableDocumentsAreNeverLintedAndServingGoesOn) {
  LsSession session(kNoLint);
  std::string path = session.tree() / "ok.norel";
  std::string big(20 * 1024 * 1024, 'a');
  const std::vector<std::string> messages = {
      DidOpen("untitled:Untitled-1", "norel", "x"),
      DidOpen("relative/path.norel", "norel", "x"),
      DidOpen("file://relative.norel", "norel", "x"),
      DidChange("untitled:Untitled-1", R"([{"text":"y"}])"),
      DidChange("file://" + session.tree() / "unopened.norel", R"([{"text":"y"}])"),
      OnDocument("textDocument/didSave", "untitled:Untitled-1"),
      // Wrong types: the registry rejects them before any handler runs.
      Notification("textDocument/didOpen", R"({"textDocument":{"uri":5}})"),
      Notification("textDocument/didChange", R"({"textDocument":{"uri":"file:///a"},"contentChanges":"x"})"),
      Notification("textDocument/didClose", R"({"textDocument":{"uri":["x"]}})"),
      DidOpen("file://" + path, "norel", "\xff\xfe not UTF-8"),
      DidChange("file://" + path, R"([{"range":{"start":{"line":9,"character":9},"end":{"line":99,"character":0}},)"
                                  R"("text":"past the end"},{"range":{"start":{"line":0,"character":5},)"
                                  R"("end":{"line":0,"character":1}},"text":"backwards"}])"),
      DidOpen("file://" + session.tree() / "big.norel", "norel", big),
  };
  for (const std::string& message : messages) session.Send(message);
  session.Send(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/definition"})");
  EXPECT_EQ(session.ReplyTo("5"), R"({"jsonrpc":"2.0","id":5,"result":[]})");
  std::string log = session.Log();
  EXPECT_EQ(CountOf(log, "Cannot use the document"), 5u) << log.substr(0, 4000);
  EXPECT_EQ(CountOf(log, "Could not change"), 1u);
  EXPECT_EQ(CountOf(log, "Start Running textDocument/didClose"), 0u);
  EXPECT_EQ(CountOf(log, "OrvaneLinter::callNorelC ("), CountOf(log, Lint(path)) + CountOf(log, "big.norel)"));
}

namespace {

// The query-database thread's services for running handlers in-process.
// They live as long as the manager's threads, that is, to the end.
struct InProcessServer {
  InProcessServer() {
    // Naming the methods links their handlers into this program.
    for (MethodType method : {kMethodType_TextDocumentDidOpen, kMethodType_TextDocumentDidChange,
                              kMethodType_TextDocumentDidSave, kMethodType_TextDocumentDidClose,
                              kMethodType_NorelTextDocumentDidView})
      EXPECT_NE(method, nullptr);
    QueueManager::Init();
    // Synchronisation is what counts here: lints stop at the switch.
    ConnectionManager::Init();
    ConnectionManager::instance_->setEnableLinter("disabled");
    static Config config;
    config = Config();
    g_config = &config;
    for (MessageHandler* handler : *MessageHandler::message_handlers) {
      handler->queryDb = &db;
      handler->project = &project;
      handler->semanticCache = &semanticCache;
      handler->workingFiles = &workingFiles;
      handler->completeManager = &manager;
      handler->includeComplete = &includeComplete;
    }
  }

  void Run(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    ASSERT_FALSE(document.HasParseError()) << json;
    JsonReader reader(&document);
    std::unique_ptr<InMessage> message;
    ASSERT_FALSE(MessageRegistry::instance()->Parse(reader, &message)) << json;
    for (MessageHandler* handler : *MessageHandler::message_handlers)
      if (std::string(handler->GetMethodType()) == message->GetMethodType()) return handler->Run(std::move(message));
    FAIL() << "no handler for " << json;
  }

  // The index requests queued so far, in the order the indexers take them.
  std::vector<Index_Request> TakeIndexRequests() {
    std::vector<Index_Request> requests;
    while (std::optional<Index_Request> request = QueueManager::instance_->indexRequestQueue.TryDequeue(true))
      requests.push_back(std::move(*request));
    return requests;
  }

  QueryDatabase db;
  Project project;
  SemanticHighlightSymbolCache semanticCache;
  WorkingFiles workingFiles;
  NorelCompleteManager manager{&project, &workingFiles, [](std::string, std::vector<lsDiagnostic>) {},
                               [](lsRequestId) {}};
  IncludeComplete includeComplete{&project};
};

}  // namespace

TEST(DocumentSync, IndexRequestsGoToThePriorityLane) {
  SKIP_UNLESS_THREADED_CHILD();
  static InProcessServer* server = new InProcessServer();
  Config& config = *g_config;
  config = Config();
  server->project.SetFlagsForFile({"own", "flags"}, AbsolutePath("/w/known.norel"));
  auto normal = [] {
    // Queued first but in the normal lane: every editor request passes it.
    QueueManager::instance_->indexRequestQueue.Enqueue(
        Index_Request(AbsolutePath("/normal"), {}, false, std::nullopt, nullptr), false);
  };
  struct Expected {
    std::string path;
    std::vector<std::string> args;
    std::optional<std::string> contents;
  };
  auto check = [&](const std::vector<Expected>& expected) {
    std::vector<Index_Request> requests = server->TakeIndexRequests();
    ASSERT_EQ(requests.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(requests[i].path.path, expected[i].path);
      EXPECT_EQ(requests[i].args, expected[i].args);
      EXPECT_EQ(requests[i].contents, expected[i].contents);
      EXPECT_TRUE(requests[i].isInteractive);
      EXPECT_NE(requests[i].cacheManager, nullptr);
      EXPECT_FALSE(requests[i].id.HasValue());
    }
    EXPECT_EQ(requests.back().path.path, "/normal");
  };

  normal();
  server->Run(DidOpen("file:///w/known.norel", "norel", "a"));
  server->Run(DidOpen("file:///w/other.norel", "norel", "b", R"(,"args":["given"])"));
  server->Run(DidOpen("git:/w/known.norel", "norel", "c"));
  check({{"/w/known.norel", {"own", "flags"}, "a"}, {"/w/other.norel", {"given"}, "b"}});
  // The given arguments were stored after the request was queued.
  EXPECT_EQ(server->project.FindCompilationEntryForFile(AbsolutePath("/w/other.norel")).arguments,
            std::vector<std::string>{"given"});

  normal();
  server->Run(DidChange("file:///w/known.norel", R"([{"text":"changed"}])"));
  server->Run(OnDocument("textDocument/didSave", "file:///w/known.norel"));
  check({{"/w/known.norel", {"own", "flags"}, std::nullopt}});

  config.enableIndexOnDidChange = true;
  normal();
  for (const char* text : {"one", "two", "three"})
    server->Run(DidChange("file:///w/known.norel", R"([{"text":")" + std::string(text) + "\"}]"));
  server->Run(DidChange("file:///w/unopened.norel", R"([{"text":"x"}])"));
  server->Run(OnDocument("textDocument/didSave", "file:///w/known.norel"));
  check({{"/w/known.norel", {"own", "flags"}, "one"},
         {"/w/known.norel", {"own", "flags"}, "two"},
         {"/w/known.norel", {"own", "flags"}, "three"}});
}
