// The language-server mode of the built norels program, end to end.
#include <gtest/gtest.h>

#include <thread>

#include "ls_session.h"

namespace {

const std::string kCapabilities =
    R"({"capabilities":{"textDocumentSync":1,"completionProvider":{"resolveProvider":false,"triggerCharacters":[":","#"]},)"
    R"("hoverProvider":false,"declarationProvider":false,"definitionProvider":false,"typeDefinitionProvider":false,)"
    R"("implementationProvider":false,"referencesProvider":false,"documentHighlightProvider":false,)"
    R"("documentSymbolProvider":false,"codeActionProvider":false,"colorProvider":false,"workspaceSymbolProvider":false,)"
    R"("documentFormattingProvider":false,"documentRangeFormattingProvider":false,)"
    R"("documentOnTypeFormattingProvider":false,"renameProvider":false,"foldingRangeProvider":false,)"
    R"("executeCommandProvider":{"commands":[]},"selectionRangeProvider":false}})";

const std::string kInitializing = LogMessage(3, "Initializing Language Server.");

std::string Reply(const std::string& id, const std::string& result) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":)" + result + "}";
}

std::string ServerError(const std::string& id, int code, const std::string& jsonText) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) + R"(,"message":")" +
         jsonText + R"("}})";
}

std::string ChangeSetting(int id, const std::string& scope, const std::string& key, const std::string& value) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"$orvaneserver/changeSetting","params":{"changeSettingInfo":{"scope":")" + scope +
         R"(","key":")" + key + R"(","value":")" + value + R"("}}})";
}

std::string RetrieveSettings(int id, const std::string& scope) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"$orvaneserver/retrieveSettings","params":{"retrieveSettingsInfo":{"scope":")" + scope +
         R"("}}})";
}

std::string Settings(int id, const std::string& autocomplete, const std::string& level) {
  return Reply(std::to_string(id), R"({"settings":[{"key":"autocomplete","value":")" + autocomplete +
                                       R"("},{"key":"notificationlevel","value":")" + level + R"("}]})");
}

std::string Setting(int id, const std::string& key, const std::string& value) {
  return Reply(std::to_string(id), R"({"setting":{"key":")" + key + R"(","value":")" + value + R"("}})");
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Lines of one thread appear in order, but other threads' lines (such as the
// reply timings of the "stdout" thread) may stand between them.
bool ContainsInOrder(const std::string& text, std::initializer_list<std::string> lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    size_t found = text.find(line, at);
    if (found == std::string::npos) return false;
    at = found + line.size();
  }
  return true;
}

std::vector<std::string> Indexers(const std::vector<std::string>& names) {
  std::vector<std::string> indexers;
  for (const std::string& name : names)
    if (name.rfind("indexer", 0) == 0) indexers.push_back(name);
  return indexers;
}

const char kNoRoot[] =
    "Orvane Language Server requires a root folder opened. Please open a workspace or folder and try again.";
const char kBadRoot[] = "Invalid rootUri. Please fix your workspace configuration and try again.";

}  // namespace

TEST(NorelsServer, InitializeAnnouncesItselfAndAnswersWithTheFixedCapabilities) {
  LsSession session;
  session.Send(InitializeRequest("1", session.tree().path(),
                                 R"({"index":{"threads":1},"completion":{"enableSnippets":false},"unknownKey":3})",
                                 R"("processId":12,"trace":"verbose","capabilities":{"textDocument":{)"
                                 R"("synchronization":{"didSave":true},"codeLens":{"dynamicRegistration":true}}})"));
  EXPECT_EQ(session.Next(), kInitializing);
  EXPECT_EQ(session.Next(), Reply("1", kCapabilities));
  session.Sync();
  std::string log = session.Log();
  EXPECT_TRUE(Contains(log, "Start Running initialize\n"));
  EXPECT_TRUE(Contains(log, "Init parameters: {\"compilationDatabaseCommand\":\"\","));
  EXPECT_TRUE(Contains(log, "\"completion\":{\"enableSnippets\":false,"));
  EXPECT_TRUE(Contains(log, "[querydb] Initialize in directory " + session.tree().path() + " with uri file://" +
                                session.tree().path() + "\n"));
  EXPECT_TRUE(Contains(log, "Starting 1 indexers\n"));
  EXPECT_TRUE(Contains(log, "End Running initialize\n"));

  // Whatever the client announces, only the id differs.
  LsSession other;
  other.Send(InitializeRequest("\"abc\"", other.tree().path()));
  EXPECT_EQ(other.Next(), kInitializing);
  EXPECT_EQ(other.Next(), Reply("\"abc\"", kCapabilities));
  EXPECT_TRUE(Contains(other.Log(), "Init parameters: null\n"));
}

TEST(NorelsServer, InitializeRejectsAMissingOrUnusableRoot) {
  LsSession session;
  struct Case {
    std::string request;
    std::string reply;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize"})", ServerError("1", 3081, kNoRoot)},
      {R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"rootUri":null,"rootPath":"/tmp"}})",
       ServerError("2", 3081, kNoRoot)},
      {InitializeRequest("3", (session.tree() / "missing")), ServerError("3", 3081, kBadRoot)},
  };
  for (const Case& c : cases) {
    session.Send(c.request);
    EXPECT_EQ(session.Next(), kInitializing);
    EXPECT_EQ(session.Next(), c.reply);
  }
  session.Sync();
  std::string log = session.Log();
  // The missing root ends the handler's log; an unusable one does not.
  size_t ends = 0;
  for (size_t at = 0; (at = log.find("End Running initialize", at)) != std::string::npos; ++at) ++ends;
  EXPECT_EQ(ends, 2u);
  EXPECT_FALSE(Contains(log, "indexers"));
  EXPECT_TRUE(Indexers(session.SettledThreadNames(0)).empty());

  // Nothing was changed: a good request afterwards succeeds.
  session.Send(InitializeRequest("5", session.tree().path(), R"({"index":{"threads":1}})"));
  EXPECT_EQ(session.Next(), kInitializing);
  EXPECT_EQ(session.Next(), Reply("5", kCapabilities));
}

TEST(NorelsServer, ThreadsCarryTheirNamesAndTheIndexerCountFollowsTheOptions) {
  int hardware = static_cast<int>(std::thread::hardware_concurrency());
  int computed = std::max(1, static_cast<int>(static_cast<float>(hardware) * 0.8f));
  struct Case {
    std::string options;
    int started;
    std::string logged;
  } cases[] = {
      {R"({"index":{"threads":2}})", 2, "Starting 2 indexers"},
      {R"({"index":{"threads":-1}})", 0, "Starting -1 indexers"},
      {"", computed, "Starting " + std::to_string(computed) + " indexers"},
  };
  for (const Case& c : cases) {
    LsSession session;
    session.Send(InitializeRequest("1", session.tree().path(), c.options));
    EXPECT_EQ(session.Next(), kInitializing);
    EXPECT_EQ(session.Next(), Reply("1", kCapabilities));
    session.Sync();
    EXPECT_TRUE(Contains(session.Log(), c.logged + "\n")) << c.logged;

    std::vector<std::string> names = session.SettledThreadNames(c.started);
    std::vector<std::string> expected;
    for (int i = 0; i < c.started; ++i) expected.push_back("indexer" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Indexers(names), expected) << c.logged;
    for (const char* name : {"querydb", "stdin", "stdout", "comp-query", "comp-preload", "diag-query"})
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  }
}

TEST(NorelsServer, ASecondInitializeChangesNeitherTheConfigurationNorTheIndexers) {
  LsSession session;
  session.Send(InitializeRequest("1", session.tree().path(), R"({"index":{"threads":2}})"));
  EXPECT_EQ(session.Next(), kInitializing);
  EXPECT_EQ(session.Next(), Reply("1", kCapabilities));

  // Would turn on the busy notifications and start three more indexers.
  session.Send(InitializeRequest("2", session.tree().path(), R"({"index":{"threads":3},"emitQueryDbBlocked":true})"));
  EXPECT_EQ(session.Next(), kInitializing);
  EXPECT_EQ(session.Next(), Reply("2", kCapabilities));
  session.Sync();  // no "$orvaneserver/queryDbStatus" in between
  EXPECT_EQ(Indexers(session.SettledThreadNames(2)), (std::vector<std::string>{"indexer0", "indexer1"}));
  EXPECT_TRUE(Contains(session.Log(), "initialized already"));
}

TEST(NorelsServer, BusyStateIsSentWhenAskedForAndNeverTwiceTheSame) {
  LsSession session;
  const std::string busy = R"({"jsonrpc":"2.0","method":"$orvaneserver/queryDbStatus","params":{"isActive":true}})";
  const std::string idle = R"({"jsonrpc":"2.0","method":"$orvaneserver/queryDbStatus","params":{"isActive":false}})";
  session.Send(InitializeRequest("1", session.tree().path(), R"({"emitQueryDbBlocked":true,"index":{"threads":1}})"));
  EXPECT_EQ(session.Next(), kInitializing);
  EXPECT_EQ(session.Next(), Reply("1", kCapabilities));
  EXPECT_EQ(session.Next(), busy);
  EXPECT_EQ(session.Next(), idle);

  session.Send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  EXPECT_EQ(session.Next(), busy);
  EXPECT_EQ(session.Next(), Reply("2", "null"));
  EXPECT_EQ(session.Next(), idle);
  EXPECT_FALSE(Contains(session.Log(), "[e2e] Running $orvaneserver/queryDbStatus"));
  EXPECT_TRUE(Contains(session.Log(), "[e2e] Running shutdown took "));
}

TEST(NorelsServer, ShutdownAnswersNullAndServingGoesOnUntilExit) {
  LsSession session;
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":7,"method":"shutdown"})"), Reply("7", "null"));
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":7,"method":"shutdown"})"), Reply("7", "null"));
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":"abc","method":"shutdown"})"), Reply("\"abc\"", "null"));
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","method":"shutdown"})"), Reply("null", "null"));
  EXPECT_EQ(session.Ask(RetrieveSettings(8, "norels")), Settings(8, "LS", "errors and warnings"));

  // A cancelled id is only logged; a request with that id is still served.
  session.Send(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":9}})");
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})"), Reply("9", "null"));
  std::string log = session.Log();
  EXPECT_TRUE(ContainsInOrder(log, {"Start Running $/cancelRequest\n", "Cancel notification received for id 9\n",
                                   "End Running $/cancelRequest\n"}));
  EXPECT_TRUE(ContainsInOrder(log, {"Start Running shutdown\n", "End Running shutdown\n"}));

  session.Send(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_EQ(session.process().WaitExit(kReplyLimit), 0);
  EXPECT_TRUE(Contains(session.Log(), "Exiting; got exit message"));
}

TEST(NorelsServer, ExitDeliversTheRepliesQueuedBeforeIt) {
  LsSession session;
  std::string burst;
  constexpr int kRequests = 300;
  for (int id = 1; id <= kRequests; ++id)
    burst += testsupport::Frame(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"shutdown"})");
  burst += testsupport::Frame(R"({"jsonrpc":"2.0","method":"exit"})");
  // Anything after "exit" is never read.
  burst += testsupport::Frame(R"({"jsonrpc":"2.0","id":"late","method":"shutdown"})");
  ASSERT_TRUE(session.process().Write(burst));
  EXPECT_EQ(session.process().WaitExit(kReplyLimit), 0);
  for (int id = 1; id <= kRequests; ++id) ASSERT_EQ(session.Next(), Reply(std::to_string(id), "null"));
  EXPECT_EQ(WithoutProgress(session.process().ReadStdoutToEnd(kReplyLimit)), "");
}

TEST(NorelsServer, EndOfInputOrAnotherProtocolEndsWithStatusOne) {
  {
    LsSession session;
    session.Sync();
    session.process().CloseStdin();
    EXPECT_EQ(session.process().WaitExit(kReplyLimit), 1);
  }
  {
    LsSession session;
    session.Send(R"({"jsonrpc":"1.0","id":1,"method":"shutdown"})");
    EXPECT_EQ(session.process().WaitExit(kReplyLimit), 1);
    EXPECT_EQ(WithoutProgress(session.process().ReadStdoutToEnd(kReplyLimit)), "");
  }
}

TEST(NorelsServer, UnreadableRequestsAreAnsweredOnlyWhenTheyCarryAnId) {
  LsSession session;
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":5,"method":"$orvaneserver/changeSetting",)"
                        R"("params":{"changeSettingInfo":{"scope":1}}})"),
            R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Fail to parse )"
            R"('$orvaneserver/changeSetting' /params/changeSettingInfo/scope, expected std::string"}})");
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":6,"method":"initialize","params":{"rootUri":"file:///tmp",)"
                        R"("initializationOptions":{"index":{"threads":"2"}}}})"),
            R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"Fail to parse )"
            R"('initialize' /params/initializationOptions/index/threads, expected int"}})");

  // A request for an unknown method is owed an answer too.
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":8,"method":"$no/such/method"})"),
            ServerError("8", -32601, "Method not found"));

  // Neither of these is answered: the next message is the shutdown reply.
  session.Send(R"({"jsonrpc":"2.0","method":"$norel/toggleFunctionalities","params":{"enableAutoComplete":"no"}})");
  session.Send(R"({"jsonrpc":"2.0","method":"$no/such/notification"})");
  session.Sync(9);
  EXPECT_EQ(session.Ask(RetrieveSettings(10, "norels")), Settings(10, "LS", "errors and warnings"));
}

TEST(NorelsServer, SettingsRequests) {
  LsSession session;
  const std::string header = "One or more validations errors detected:\\n";
  struct Case {
    std::string request;
    std::vector<std::string> messages;  // every message it causes, in order
  } cases[] = {
      {ChangeSetting(1, "NORELS", "AutoComplete", "Basic"), {Setting(1, "autocomplete", "Basic")}},
      {RetrieveSettings(2, "norels"), {Settings(2, "Basic", "errors and warnings")}},
      {ChangeSetting(3, "norels", "autocomplete", "fast"), {ServerError("3", 4400, "Invalid autoComplete value.")}},
      {ChangeSetting(4, "other", "autocomplete", "LS"), {ServerError("4", 4400, "Invalid scope value.")}},
      {ChangeSetting(5, "", "", "x"),
       {LogMessage(1, header + "- Scope was not informed.\\n- Key was not informed."),
        LogMessage(1, header + "- Scope was not informed.\\n- Key was not informed.", true),
        ServerError("5", 4081, header + "- Scope was not informed.\\n- Key was not informed.")}},
      {ChangeSetting(6, "norels", "", "x"),
       {LogMessage(1, header + "- Key was not informed."), LogMessage(1, header + "- Key was not informed.", true),
        ServerError("6", 4081, header + "- Key was not informed.")}},
      {RetrieveSettings(7, "other"), {ServerError("7", 4401, "Invalid scope value.")}},
      {RetrieveSettings(8, ""),
       {LogMessage(1, header + "- Scope was not informed."), LogMessage(1, header + "- Scope was not informed.", true),
        ServerError("8", 4081, header + "- Scope was not informed.")}},
      // Unknown levels are taken as "only errors"; the reply echoes the value sent.
      {ChangeSetting(9, "norels", "NotificationLevel", "verbose"), {Setting(9, "notificationlevel", "verbose")}},
      {RetrieveSettings(10, "NoReLs"), {Settings(10, "Basic", "only errors")}},
      {ChangeSetting(11, "norels", "notificationlevel", "none"), {Setting(11, "notificationlevel", "none")}},
      // Level "none": the error is logged to the editor but not shown.
      {ChangeSetting(12, "", "key", "x"),
       {LogMessage(1, header + "- Scope was not informed."),
        ServerError("12", 4081, header + "- Scope was not informed.")}},
      {R"({"jsonrpc":"2.0","method":"$norel/toggleFunctionalities","params":{}})", {}},
      {RetrieveSettings(13, "norels"), {Settings(13, "LS", "none")}},
      {R"({"jsonrpc":"2.0","method":"$norel/toggleFunctionalities","params":{"enableAutoComplete":false}})", {}},
      {ChangeSetting(14, "norels", "notificationlevel", "ALL"), {Setting(14, "notificationlevel", "ALL")}},
      {RetrieveSettings(15, "norels"), {Settings(15, "Basic", "all")}},
      {ChangeSetting(16, "norels", "notificationlevel", "Errors Warnings and Infos"),
       {Setting(16, "notificationlevel", "Errors Warnings and Infos")}},
      {RetrieveSettings(17, "norels"), {Settings(17, "Basic", "errors warnings and infos")}},
      {ChangeSetting(18, "norels", "notificationlevel", "only errors"), {Setting(18, "notificationlevel", "only errors")}},
      {RetrieveSettings(19, "norels"), {Settings(19, "Basic", "only errors")}},
      {ChangeSetting(20, "norels", "Linter", "Enabled"), {Setting(20, "linter", "Enabled")}},
      {ChangeSetting(21, "norels", "includes", "/Inc;/More"), {Setting(21, "includes", "/Inc;/More")}},
      {ChangeSetting(22, "norels", "FSEncoding", "cp1251"), {Setting(22, "fsencoding", "cp1251")}},
      {ChangeSetting(23, "norels", "fsencoding", "koi8"), {Setting(23, "fsencoding", "koi8")}},
      {ChangeSetting(24, "norels", "nosuchkey", "x"), {Setting(24, "nosuchkey", "x")}},
      {R"({"jsonrpc":"2.0","method":"workspace/didChangeConfiguration","params":{"settings":{}}})", {}},
  };
  for (const Case& c : cases) {
    session.Send(c.request);
    for (const std::string& message : c.messages) EXPECT_EQ(session.Next(), message) << c.request;
  }
  session.Sync();
  EXPECT_EQ(WithoutProgress(session.process().PendingStdout()), "");

  std::string log = session.Log();
  EXPECT_TRUE(Contains(log, "ChangeSetting : with scope NORELS, key AutoComplete, value Basic\n"));
  EXPECT_TRUE(Contains(log, "[perf] ConnectionManager ChangeSetting server  took "));
  EXPECT_TRUE(Contains(log, "[perf] ConnectionManager ChangeSetting server error took "));
  EXPECT_TRUE(Contains(log, "[perf] ConnectionManager RetrieveSettings server error took "));
  EXPECT_TRUE(Contains(log, "Invalid notificationLevel value. Value=verbose\nSettings to 'only error' level.\n"));
  EXPECT_TRUE(Contains(log, "Invalid file system encoding value. Value=koi8\nSettings to 'cp1252'.\n"));
  EXPECT_TRUE(Contains(log, "Flushed all Norel complete sessions\nEnd Running workspace/didChangeConfiguration\n"));
}

TEST(NorelsServer, InitializedIsShownOnlyWhenTheLevelLetsInformationThrough) {
  {
    LsSession session;
    session.Send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
    EXPECT_EQ(session.Next(), LogMessage(3, "Language Server initialized."));
    session.Sync();
    EXPECT_TRUE(Contains(session.Log(), "Got Initialized Notification\n"));
    EXPECT_TRUE(
        Contains(session.Log(), "[e2e] Message to Client: \"[Info] Language Server initialized.\" took "));
  }
  {
    LsSession session({"--notification-level", "errors warnings and infos"});
    session.Send(R"({"jsonrpc":"2.0","method":"initialized"})");
    EXPECT_EQ(session.Next(), LogMessage(3, "Language Server initialized."));
    EXPECT_EQ(session.Next(), LogMessage(3, "Language Server initialized.", true));
  }
}

TEST(NorelsServer, CommandLinePresetsTheSettings) {
  {
    LsSession session({"--enable-auto-complete", "\"Basic\"", "--notification-level", "ALL", "--linter", "enabled",
                       "--includes", "\"/a;/b\"", "--fs-encoding", "cp1252"});
    EXPECT_EQ(session.Ask(RetrieveSettings(1, "norels")), Settings(1, "Basic", "all"));
    EXPECT_EQ(session.process().Stderr(), "");
  }
  {
    // Only a leading quote: the last character goes too, and "basi" is no mode.
    // The server keeps its default mode and goes on.
    LsSession session({"--enable-auto-complete", "\"basic"});
    EXPECT_EQ(session.Ask(RetrieveSettings(1, "norels")), Settings(1, "LS", "errors and warnings"));
    EXPECT_EQ(session.process().Stderr(), "Invalid autoComplete value.\n");
  }
}

TEST(NorelsServer, LogFiles) {
  TempDir tree;
  std::string truncated = tree.Write("truncated.log", "old line\n");
  std::string appended = tree.Write("appended.log", "old line\n");
  {
    LsSession session({"--log-file", truncated, "--log-file-append", appended}, {}, false);
    session.Sync(1);
    session.Sync(2);
  }
  for (const std::string& path : {truncated, appended}) {
    std::string log = ReadFile(path);
    EXPECT_EQ(Contains(log, "old line"), path == appended);
    EXPECT_TRUE(ContainsInOrder(log, {"Start Running shutdown\n", "End Running shutdown\n"})) << log;
    EXPECT_TRUE(Contains(log, "[e2e] Running shutdown took ")) << log;
  }

  // The deprecated variable acts as the last "--log-file" and turns on the protocol trace.
  std::string fromVariable = tree.Write("variable.log", "old line\n");
  std::string fromOption = (tree / "option.log");
  {
    LsSession session({"--log-file", fromOption}, {{"ORVANE_LS_LOG_FILE", fromVariable}}, false);
    session.Send(R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})");
    ASSERT_TRUE(session.process().WaitForStdout("\"result\":null}", kReplyLimit));
    EXPECT_EQ(session.process().PendingStdout().rfind("[DEPRECATED] Use --log-file option.\nContent-Length: ", 0),
              0u);
    EXPECT_EQ(session.Next(), Reply("1", "null"));
    session.Sync(2);
  }
  std::string log = ReadFile(fromVariable);
  EXPECT_FALSE(Contains(log, "old line"));
  EXPECT_TRUE(Contains(log, "ReadJsonRpcContentFrom: [{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\"}]"));
  EXPECT_TRUE(Contains(log, "* ls --> front: <Content-Length: 38\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":null}>"));
  EXPECT_EQ(ReadFile(fromOption), "");
}

TEST(NorelsServer, StandardErrorGetsErrorsUnlessVerbose) {
  {
    LsSession session({"--fs-encoding", "koi8"}, {}, false);
    session.Sync();
    EXPECT_EQ(session.process().Stderr(), "Invalid file system encoding value. Value=koi8\n");
  }
  {
    LsSession session({"--fs-encoding", "koi8", "--verbose", "1"}, {}, false);
    session.Sync();
    EXPECT_EQ(session.process().Stderr(), "");
  }
  {
    // A log file that cannot be opened (its folder is a file) is reported;
    // the server serves anyway.
    TempDir tree;
    std::string path = tree.Write("plain") + "/ls.log";
    LsSession session({"--log-file", path}, {}, false);
    session.Sync();
    EXPECT_EQ(session.process().Stderr().rfind("Cannot open the log file " + path + ": ", 0), 0u);
  }
}

TEST(NorelsServer, RecordWritesBothDirections) {
  TempDir tree;
  std::string base = (tree / "session");
  {
    LsSession session({"--record", base});
    session.Sync(4);
  }
  std::string request = R"({"jsonrpc":"2.0","id":4,"method":"shutdown"})";
  EXPECT_EQ(ReadFile(base + "_in.log"), "Content-Length: " + std::to_string(request.size()) + "\n" + request + "\n");
  EXPECT_EQ(WithoutProgress(ReadFile(base + "_out.log"), "\n\n"),
            "Content-Length: 38\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":4,\"result\":null}\n\n");
}
