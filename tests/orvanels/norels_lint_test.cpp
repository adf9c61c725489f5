// Diagnostics end to end: "norels language-server --includes=<dir>" lints
// the open documents through the embedded compiler driver and publishes what
// the compiler said, whole lines with the source "Linter".
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ls_session.h"

namespace {

// The text as the body of a JSON string.
std::string Json(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Diagnostic(int line, int severity, const std::string& message) {
  return R"({"range":{"start":{"line":)" + std::to_string(line) + R"(,"character":0},"end":{"line":)" +
         std::to_string(line + 1) + R"(,"character":0}},"severity":)" + std::to_string(severity) +
         R"(,"source":"Linter","message":")" + Json(message) + "\"}";
}
const int kError = 1, kWarning = 2;

std::string Publication(const std::string& uri, const std::vector<std::string>& diagnostics) {
  std::string list;
  for (const std::string& diagnostic : diagnostics) list += (list.empty() ? "" : ",") + diagnostic;
  return R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":")" + uri +
         R"(","diagnostics":[)" + list + "]}}";
}

std::string Notification(const std::string& method, const std::string& params) {
  return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}";
}

std::string DidOpen(const std::string& uri, const std::string& languageId, const std::string& text) {
  return Notification("textDocument/didOpen", R"({"textDocument":{"uri":")" + uri + R"(","languageId":")" +
                                                  languageId + R"(","version":1,"text":")" + Json(text) + "\"}}");
}

std::string DidChange(const std::string& uri, const std::string& text, int version = 2) {
  return Notification("textDocument/didChange", R"({"textDocument":{"uri":")" + uri + R"(","version":)" +
                                                    std::to_string(version) + R"(},"contentChanges":[{"text":")" +
                                                    Json(text) + "\"}]}");
}

std::string DidSave(const std::string& uri) {
  return Notification("textDocument/didSave", R"({"textDocument":{"uri":")" + uri + R"("}})");
}

std::string ChangeSetting(int id, const std::string& key, const std::string& value) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"$orvaneserver/changeSetting","params":{"changeSettingInfo":{"scope":"norels","key":")" + key +
         R"(","value":")" + Json(value) + R"("}}})";
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

bool IsValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The standard header every Norel lint preprocesses first.
const char kStandardHeader[] = "#define PIRSK\n";

// A language server whose include folder holds the standard header, with
// its workspace initialised (`options`: the initialization options).
class LintServer {
 public:
  explicit LintServer(std::vector<std::string> extra = {}, const std::string& options = "",
                      bool withIncludes = true)
      : session_(Arguments(extra, withIncludes)) {
    includes_.Write("KVPIRSKDEF.CH", kStandardHeader);
    session_.Send(InitializeRequest("1", session_.tree().path(), options));
    session_.Next();  // the "Initializing" notice
    session_.Next();  // the capabilities
  }

  LsSession& session() { return session_; }
  std::string IncludeFolder() const { return includes_.path(); }
  std::string Uri(const std::string& name) const { return "file://" + session_.tree() / name; }

  // The next publication for `uri`, past every other message.
  std::string Published(const std::string& uri) {
    return session_.NextWith(R"("method":"textDocument/publishDiagnostics","params":{"uri":")" + uri + "\"");
  }
  std::string Open(const std::string& uri, const std::string& text, const std::string& languageId = "norel") {
    session_.Send(DidOpen(uri, languageId, text));
    return Published(uri);
  }
  std::string Change(const std::string& uri, const std::string& text) {
    session_.Send(DidChange(uri, text));
    return Published(uri);
  }

 private:
  std::vector<std::string> Arguments(std::vector<std::string> extra, bool withIncludes) {
    if (withIncludes) extra.insert(extra.begin(), "--includes=" + includes_.path());
    return extra;
  }

  TempDir includes_;  // made before the session, which names it
  LsSession session_;
};

const char kClean[] = "FUNCTION Main()\nRETURN NIL\n";
const char kUnusedLocal[] = "FUNCTION Main()\nLOCAL nSpare\nRETURN NIL\n";
// Its error stands far enough from "Main(" not to be taken for a reserved word used as a function.
const char kSyntaxError[] = "FUNCTION Main()\nLOCAL x := 1\nx := 2\nx := 3\nx := := 4\nRETURN x\n";

}  // namespace

TEST(NorelsLint, OpenAndChangedDocumentsGetTheCompilersMessages) {
  LintServer server;
  TempDir elsewhere;
  struct Case {
    std::string name;  // in the workspace, unless it begins with "/"
    std::string text;
    std::vector<std::string> diagnostics;
  } cases[] = {
      {"clean.gdw", kClean, {}},
      {"unused.gdw", kUnusedLocal, {Diagnostic(1, kWarning, "W0003 Local variable NSPARE never used")}},
      {"syntax.gdw", kSyntaxError, {Diagnostic(4, kError, "Syntax Error")}},
      {"reserved.gdw", "FUNCTION Main()\nLOCAL x\nx := 1 + DATE (x) +\nRETURN x\n",
       {Diagnostic(2, kError, "Syntax Error - Use of reserved language word (DATE)")}},
      {"include.gdw", "#include \"missing.ch\"\nFUNCTION Main()\nx := := 2\n",
       {Diagnostic(0, kError, "C2090  File not found missing.ch")}},
      {"lib.ch", kSyntaxError, {}},
      {"Lib.CH", kSyntaxError, {}},
      {elsewhere / "outside.gdw", kSyntaxError, {Diagnostic(4, kError, "Syntax Error")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uri = c.name[0] == '/' ? "file://" + c.name : server.Uri(c.name);
    EXPECT_EQ(server.Open(uri, c.text), Publication(uri, c.diagnostics));
    // A change to a clean text clears what was there, and back again.
    const bool header = c.name.back() == 'h' || c.name.back() == 'H';
    EXPECT_EQ(server.Change(uri, kClean), Publication(uri, {}));
    EXPECT_EQ(server.Change(uri, c.text), Publication(uri, header ? std::vector<std::string>{} : c.diagnostics));
  }
}

TEST(NorelsLint, TheSwitchAndTheIncludeFoldersGateEveryLint) {
  const std::string kNoIncludes = R"("type":1,"message":"Cannot execute Linter. Includes not defined.")";
  LintServer server({"--linter", "disabled"}, "", false);
  LsSession& session = server.session();
  const std::string uri = server.Uri("a.gdw");
  EXPECT_EQ(server.Open(uri, kSyntaxError), Publication(uri, {}));
  session.Sync(90);
  EXPECT_EQ(CountOf(session.Log(), "OrvaneLinter disabled\n"), 1u);

  // Switched on without include folders: the user is told at every lint.
  session.Send(ChangeSetting(2, "Linter", "Enabled"));
  session.ReplyTo("2");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(server.Change(uri, kSyntaxError), Publication(uri, {}));
    EXPECT_NE(session.NextOf("window/logMessage").find(kNoIncludes), std::string::npos);
    EXPECT_NE(session.NextOf("window/showMessage").find(kNoIncludes), std::string::npos);
  }
  EXPECT_EQ(CountOf(session.Log(), "OrvaneLinter::callNorelC includes not defined\n"), 2u);

  session.Send(ChangeSetting(3, "includes", server.IncludeFolder()));
  session.ReplyTo("3");
  EXPECT_EQ(server.Change(uri, kSyntaxError), Publication(uri, {Diagnostic(4, kError, "Syntax Error")}));
  session.Send(ChangeSetting(4, "linter", "off"));
  session.ReplyTo("4");
  EXPECT_EQ(server.Change(uri, kSyntaxError), Publication(uri, {}));
}

TEST(NorelsLint, PublishingFollowsTheIntervalAndTheFileLists) {
  {
    SCOPED_TRACE("off");
    LintServer server({}, R"({"diagnostics":{"frequencyMs":-1}})");
    const std::string uri = server.Uri("a.gdw");
    server.session().Send(DidOpen(uri, "norel", kSyntaxError));
    // Once the lint is over, the close's own clearing is the first message.
    auto deadline = std::chrono::steady_clock::now() + kReplyLimit;
    while (CountOf(server.session().Log(), "linterParseDiagnostic: ") == 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.session().Send(Notification("textDocument/didClose", R"({"textDocument":{"uri":")" + uri + R"("}})"));
    EXPECT_EQ(server.session().Next(), Publication(uri, {}));
  }
  {
    SCOPED_TRACE("every time");
    LintServer server({}, R"({"diagnostics":{"frequencyMs":0}})");
    const std::string uri = server.Uri("a.gdw");
    EXPECT_EQ(server.Open(uri, kSyntaxError), Publication(uri, {Diagnostic(4, kError, "Syntax Error")}));
    EXPECT_EQ(server.Change(uri, kUnusedLocal),
              Publication(uri, {Diagnostic(1, kWarning, "W0003 Local variable NSPARE never used")}));
    EXPECT_EQ(server.Change(uri, kSyntaxError), Publication(uri, {Diagnostic(4, kError, "Syntax Error")}));
  }
  {
    SCOPED_TRACE("a second");
    LintServer server({}, R"({"diagnostics":{"frequencyMs":1000}})");
    const std::string a = server.Uri("a.gdw"), b = server.Uri("b.gdw"), c = server.Uri("c.gdw");
    EXPECT_EQ(server.Open(a, kSyntaxError), Publication(a, {Diagnostic(4, kError, "Syntax Error")}));
    const auto published = std::chrono::steady_clock::now();
    // Lints run in turn: c's publication comes after b's lint.
    server.session().Send(DidOpen(b, "norel", kSyntaxError));
    EXPECT_EQ(server.Open(c, kClean), Publication(c, {}));
    const bool withinTheSecond = std::chrono::steady_clock::now() - published < std::chrono::milliseconds(900);
    if (withinTheSecond) {
      // b's list was dropped, not kept: the next message is the shutdown's reply.
      server.session().Sync();
    }
  }
  {
    SCOPED_TRACE("lists");
    LintServer server({}, R"({"diagnostics":{"blacklist":[".*hidden.*"],"whitelist":[".*hidden_kept.*"]}})");
    const std::string hidden = server.Uri("hidden.gdw"), kept = server.Uri("hidden_kept.gdw");
    server.session().Send(DidOpen(hidden, "norel", kSyntaxError));
    EXPECT_EQ(server.Open(kept, kSyntaxError), Publication(kept, {Diagnostic(4, kError, "Syntax Error")}));
    server.session().Send(DidChange(hidden, kClean));
    EXPECT_EQ(server.Change(kept, kClean), Publication(kept, {}));
    server.session().Sync();
  }
}

TEST(NorelsLint, ABurstOfEditsOnSeveralDocumentsEndsWithEachLastText) {
  LintServer server;
  constexpr int kDocuments = 4, kEdits = 12;
  // Document d's last text has its error on line d + 5.
  auto LastText = [](int d) { return "FUNCTION Main()\n" + std::string(static_cast<size_t>(d) + 4, '\n') + "x := := 1\n"; };
  std::vector<std::string> uris;
  for (int d = 0; d < kDocuments; ++d) {
    uris.push_back(server.Uri("burst" + std::to_string(d) + ".gdw"));
    server.session().Send(DidOpen(uris.back(), "norel", kUnusedLocal));
  }
  for (int e = 0; e < kEdits; ++e) {
    for (int d = 0; d < kDocuments; ++d) {
      const bool last = e == kEdits - 1;
      server.session().Send(DidChange(uris[static_cast<size_t>(d)], last ? LastText(d) : (e % 2 ? kClean : kUnusedLocal), e + 2));
      // Saves lint on the preload thread while changes lint on "diag-query".
      if (e % 3 == 0) server.session().Send(DidSave(uris[static_cast<size_t>(d)]));
    }
  }
  std::map<std::string, std::string> expected, latest;
  for (int d = 0; d < kDocuments; ++d)
    expected[uris[static_cast<size_t>(d)]] = Publication(uris[static_cast<size_t>(d)], {Diagnostic(d + 5, kError, "Syntax Error")});
  // Every lint still waiting after the last edit is of the last text.
  auto settled = [&] {
    for (auto& [uri, publication] : expected)
      if (latest[uri] != publication) return false;
    return true;
  };
  const std::string key = R"("method":"textDocument/publishDiagnostics","params":{"uri":")";
  while (!settled()) {
    std::string message = server.session().NextWith(key);
    if (message.empty()) break;
    size_t from = message.find(key) + key.size();
    latest[message.substr(from, message.find('"', from) - from)] = message;
  }
  EXPECT_TRUE(settled());
  for (auto& [uri, publication] : expected) EXPECT_EQ(latest[uri], publication);
  // Whatever comes later, until the server is quiet, repeats it.
  for (;;) {
    std::optional<std::string> more = server.session().process().ReadFrame(std::chrono::milliseconds(1000));
    if (!more) break;
    if (more->find(key) == std::string::npos) continue;
    size_t from = more->find(key) + key.size();
    EXPECT_EQ(*more, expected[more->substr(from, more->find('"', from) - from)]);
  }
}

TEST(NorelsLint, BadDocumentsGetDiagnosticsOrNoneAndServingGoesOn) {
  LintServer server;
  std::string longLine = "FUNCTION Main()\nx := '" + std::string(1 << 20, 'a') + "'\nRETURN x\n";
  std::string manyLines = "FUNCTION Main()\n";
  for (int i = 0; i < 50000; ++i) manyLines += "x := " + std::to_string(i) + "\n";
  struct Case {
    std::string name, languageId, text;
  } cases[] = {
      {"empty.gdw", "norel", ""},
      {"blank.gdw", "norel", "   \n\t\n  \r\n"},
      {"My%20Prog.gdw", "norel", kSyntaxError},
      {"notes.gdw", "plaintext", kSyntaxError},
      {"long.gdw", "norel", longLine},
      {"longraw.gdw", "plaintext", longLine},  // compiled without the preprocessor's line limit
      {"many.gdw", "norel", manyLines},
      {"bytes.gdw", "norel", "FUNCTION Main()\nx := \xff\xfe\xc3 := '\x80'\n"},
      // The preprocessor's message repeats the bytes of the name.
      {"bytename.gdw", "norel", "#include \"\xff\xfe\xc3.ch\"\n"},
      {"noext", "norel", kSyntaxError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uri = server.Uri(c.name);
    const std::string published = server.Open(uri, c.text, c.languageId);
    EXPECT_FALSE(published.empty());
    EXPECT_TRUE(IsValidUtf8(published)) << published.substr(0, 300);
    if (c.name == "bytename.gdw") EXPECT_NE(published.find("File not found \xef\xbf\xbd"), std::string::npos) << published;
  }
  // A name with blanks is compiled without them, and its lines still count.
  const std::string blanks = server.Uri("My%20Prog.gdw");
  EXPECT_EQ(server.Change(blanks, kSyntaxError), Publication(blanks, {Diagnostic(4, kError, "Syntax Error")}));
  EXPECT_NE(server.session().Log().find("linterParseDiagnostic: MYPROG.GDW:MYPROG.GDW(5)"), std::string::npos);
  server.session().Sync();
}

TEST(NorelsLint, FourGLDocumentsGetOnlyTheDriversOwnFailureLines) {
  LintServer server;
  const std::string uri = server.Uri("main.4gl");
  EXPECT_EQ(server.Open(uri, "MAIN\n  DISPLAY := := \nEND MAIN\n", "4gl"), Publication(uri, {}));
  // The first word is always taken for the severity word.
  EXPECT_EQ(server.Change(uri, ""), Publication(uri, {Diagnostic(0, kError, "is empty or invalid. (main.4gl)")}));
  // Norel documents linted afterwards, in 4GL mode, keep their messages.
  const std::string norel = server.Uri("after.gdw");
  EXPECT_EQ(server.Open(norel, kSyntaxError), Publication(norel, {Diagnostic(4, kError, "Syntax Error")}));
}
