// The language-server mode under what a broken or hostile editor extension
// can send: deep nesting, patterns the regular-expression compiler cannot
// take, invalid UTF-8, and record or log file names that point elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>

#include "ls_session.h"

namespace {

std::string Reply(const std::string& id, const std::string& result) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":)" + result + "}";
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every message up to the reply of a shutdown request with this id.
std::vector<std::string> MessagesUntilSync(LsSession& session, int id) {
  session.Send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"shutdown"})");
  std::vector<std::string> messages;
  const std::string sync = Reply(std::to_string(id), "null");
  for (;;) {
    std::string message = session.Next();
    if (message.empty() || message == sync) return messages;
    messages.push_back(message);
  }
}

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    unsigned char second = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
    if (n > 1) {
      unsigned char low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
      unsigned char high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
      if (second < low || second > high) return false;
      for (size_t k = 2; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace

TEST(NorelsHostileInput, DeeplyNestedJsonIsReadAndTheServerGoesOn) {
  const std::string nested = Nested(200000);
  // With the protocol trace on, the message is also written back to the log.
  for (bool trace : {false, true}) {
    std::map<std::string, std::string> env;
    TempDir logs;
    if (trace) env["ORVANE_LS_LOG_FILE"] = logs / "trace.log";
    LsSession session({}, env, !trace);
    // Parameters that the request does not read.
    session.Send(R"({"jsonrpc":"2.0","id":1,"method":"shutdown","params":)" + nested + "}");
    // A member that must be text gets the reader error.
    std::vector<std::string> messages = MessagesUntilSync(session, 2);
    session.Send(R"({"jsonrpc":"2.0","id":3,"method":"$orvaneserver/changeSetting",)"
                 R"("params":{"changeSettingInfo":{"scope":)" +
                 nested + "}}}");
    EXPECT_EQ(session.Next(), R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Fail to parse )"
                              R"('$orvaneserver/changeSetting' /params/changeSettingInfo/scope, expected std::string"}})");
    session.Sync(4);
    EXPECT_EQ(messages, std::vector<std::string>{Reply("1", "null")}) << "trace " << trace;
    if (trace) {
      EXPECT_TRUE(Contains(ReadFile(logs / "trace.log"), "@@@@@@@@ input serializado:"));
    }
  }
}

TEST(NorelsHostileInput, DeepUnfinishedTextEndsWithStatusOne) {
  for (const std::string& body : {std::string(300000, '['), std::string("{\"a\":") + std::string(300000, '[') + "1"}) {
    LsSession session;
    session.Send(body);
    EXPECT_EQ(session.process().WaitExit(kReplyLimit), 1);
    EXPECT_EQ(WithoutProgress(session.process().ReadStdoutToEnd(kReplyLimit)), "");
  }
}

TEST(NorelsHostileInput, PatternsTheCompilerCannotTakeAreShownAndSkipped) {
  const std::string deep = std::string(100000, '(') + std::string(100000, ')');
  const std::string longPattern = std::string(100000, 'a');
  LsSession session;
  session.Send(InitializeRequest("1", session.tree().path(),
                                 R"({"highlight":{"blacklist":[")" + deep + R"(",".*\\.ch"]},)"
                                 R"("diagnostics":{"whitelist":[")" + longPattern + R"("]}})"));
  std::vector<std::string> messages = MessagesUntilSync(session, 2);
  std::set<std::string> shown;
  for (const std::string& message : messages) {
    const std::string prefix =
        R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":1,"message":"dodavi: Parsing EMCAScript regex \")";
    if (message.rfind(prefix, 0) == 0) shown.insert(message.substr(prefix.size(), 10));
  }
  EXPECT_EQ(shown, (std::set<std::string>{"((((((((((", "aaaaaaaaaa"}));
  session.Sync(3);
  EXPECT_EQ(session.Ask(R"({"jsonrpc":"2.0","id":4,"method":"shutdown"})"), Reply("4", "null"));
}

TEST(NorelsHostileInput, InvalidUtf8IsNeverWritten) {
  LsSession session;
  // Each invalid sequence is written as U+FFFD.
  EXPECT_EQ(session.Ask("{\"jsonrpc\":\"2.0\",\"id\":\"\xFF\xFE\",\"method\":\"shutdown\"}"),
            Reply("\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "null"));
  std::string reply =
      session.Ask("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"$orvaneserver/changeSetting\",\"params\":"
                  "{\"changeSettingInfo\":{\"scope\":\"norels\",\"key\":\"k\xC3\",\"value\":\"v\xE2\x82\"}}}");
  EXPECT_EQ(reply, Reply("5", "{\"setting\":{\"key\":\"k\xEF\xBF\xBD\",\"value\":\"v\xEF\xBF\xBD\"}}"));
  // Overlong forms and encoded surrogates are invalid too.
  reply = session.Ask("{\"jsonrpc\":\"2.0\",\"id\":\"\xC0\xAF\xED\xA0\x80\",\"method\":\"shutdown\"}");
  EXPECT_TRUE(IsUtf8(reply)) << reply;
}

TEST(NorelsHostileInput, RecordAndLogFilesAreOwnerOnlyAndFollowNoLink) {
  TempDir tree;
  // New files: owner-only, whatever the process's mask lets through.
  {
    LsSession session({"--record", tree / "new", "--log-file", tree / "new.log", "--log-file-append",
                       tree / "append.log"},
                      {}, false);
    session.Sync();
    // The shutdown reply goes out before its log line: exit is handled only
    // after that line, so the file is complete once the server has ended.
    session.Send(R"({"jsonrpc":"2.0","method":"exit"})");
    EXPECT_EQ(session.process().WaitExit(), std::optional<int>(0));
  }
  for (const char* name : {"new_in.log", "new_out.log", "new.log", "append.log"})
    EXPECT_EQ(Mode(tree / name), 0600u) << name;
  EXPECT_TRUE(Contains(ReadFile(tree / "new.log"), "End Running shutdown"));

  // A link at the last component is not followed: the file it names stays as it was.
  std::string target = tree.Write("target.txt", "keep\n");
  for (const char* link : {"link_in.log", "link.log"}) std::filesystem::create_symlink(target, tree / link);
  {
    LsSession session({"--record", tree / "link", "--log-file", tree / "link.log"}, {}, false);
    session.Sync();
    std::string err = session.process().Stderr();
    EXPECT_TRUE(Contains(err, "Cannot open the log file " + (tree / "link.log") + ": ")) << err;
    EXPECT_TRUE(Contains(err, "record: cannot write to " + (tree / "link") + "_in.log\n")) << err;
  }
  EXPECT_EQ(ReadFile(target), "keep\n");
  EXPECT_EQ(Mode(target), 0644u);

  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another owner";
  // A file of another owner is left alone.
  std::string theirs = tree.Write("theirs_out.log", "theirs\n");
  std::string theirLog = tree.Write("theirs.log", "theirs\n");
  for (const std::string& path : {theirs, theirLog}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  {
    LsSession session({"--record", tree / "theirs", "--log-file-append", theirLog}, {}, false);
    session.Sync();
    std::string err = session.process().Stderr();
    EXPECT_TRUE(Contains(err, "Cannot open the log file " + theirLog + ": ")) << err;
    EXPECT_TRUE(Contains(err, "record: cannot write to " + (tree / "theirs") + "_out.log\n")) << err;
  }
  EXPECT_EQ(ReadFile(theirs), "theirs\n");
  EXPECT_EQ(ReadFile(theirLog), "theirs\n");
}
