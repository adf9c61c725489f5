// A running "norels language-server" for end-to-end tests: sends framed
// requests, reads framed replies with a time limit, and looks at the
// server's log file and its threads.
#pragma once

#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

using testsupport::TempDir;

// Generous: the sanitizer build starts and answers slowly.
constexpr std::chrono::milliseconds kReplyLimit{30000};

using testsupport::ReadFile;

class LsSession {
 public:
  // "norels language-server --log-file <log> <extra>"; `logFile` false leaves the log option out.
  explicit LsSession(std::vector<std::string> extra = {}, std::map<std::string, std::string> env = {},
                     bool logFile = true)
      : logPath_((tree_ / "ls.log")) {
    std::vector<std::string> args{"language-server"};
    if (logFile) args.insert(args.end(), {"--log-file", logPath_});
    args.insert(args.end(), extra.begin(), extra.end());
    process_ = std::make_unique<testsupport::ChildProcess>(
        NORELS_BIN, testsupport::ChildProcess::Options{args, env, {"ORVANE_LS_LOG_FILE", "DODAVI_TRACEME"}, {}});
  }

  testsupport::ChildProcess& process() { return *process_; }
  const TempDir& tree() const { return tree_; }
  std::string Log() const { return ReadFile(logPath_); }

  void Send(const std::string& body) { ASSERT_TRUE(process_->WriteFrame(body)); }
  // The next framed message other than a progress report, which the
  // server sends after every batch of work; empty (and a failure) when
  // none comes in time.
  std::string Next() {
    for (;;) {
      std::string body = NextWithProgress();
      if (body.find(R"("method":"$orvaneserver/progress")") == std::string::npos) return body;
    }
  }
  // The next framed message, progress reports included.
  std::string NextWithProgress() {
    if (!pending_.empty()) {
      std::string body = pending_.front();
      pending_.erase(pending_.begin());
      return body;
    }
    std::optional<std::string> body = process_->ReadFrame(kReplyLimit);
    if (!body) ADD_FAILURE() << "no message from the server; stderr: " << process_->Stderr();
    return body.value_or("");
  }
  // The next notification of `method`, however many other messages come
  // first; those stay for Next. Messages sent by other threads (diagnostics,
  // progress) arrive in no fixed place, so tests wait for them by method.
  std::string NextOf(const std::string& method) { return NextHolding("\"method\":\"" + method + "\"", method); }
  // The next message holding `key`, however many others come first.
  std::string NextWith(const std::string& key) { return NextHolding(key, key); }
  // The reply to request `id` (as written in JSON), past any notification.
  std::string ReplyTo(const std::string& id) { return NextHolding("\"id\":" + id + ",", "reply " + id); }
  // Sends and returns the reply, when the request gets nothing else first.
  std::string Ask(const std::string& body) {
    Send(body);
    return Next();
  }
  // Waits for the reply to a shutdown request: every message sent before
  // it has been handled by then.
  void Sync(int id = 999) {
    EXPECT_EQ(Ask(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"shutdown"})"),
              R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":null})");
  }

  // The names of the server's threads.
  std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    std::string dir = "/proc/" + std::to_string(process_->pid()) + "/task";
    if (DIR* tasks = opendir(dir.c_str())) {
      while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(dir + "/" + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
      }
      closedir(tasks);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Thread names once every thread the server started has named itself
  // (a new thread carries its creator's name until then).
  std::vector<std::string> SettledThreadNames(size_t indexers) {
    auto deadline = std::chrono::steady_clock::now() + kReplyLimit;
    for (;;) {
      std::vector<std::string> names = ThreadNames();
      auto count = [&](auto predicate) { return std::count_if(names.begin(), names.end(), predicate); };
      bool settled = count([](auto& n) { return n == "querydb"; }) == 1 &&
                     count([](auto& n) { return n == "norels"; }) == 0 &&
                     count([](auto& n) { return n.rfind("indexer", 0) == 0; }) == static_cast<long>(indexers);
      if (settled || std::chrono::steady_clock::now() > deadline) return names;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  TempDir tree_;
  std::string logPath_;
  std::string NextHolding(const std::string& key, const std::string& what) {
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i].find(key) == std::string::npos) continue;
      std::string body = pending_[i];
      pending_.erase(pending_.begin() + static_cast<long>(i));
      return body;
    }
    for (;;) {
      std::optional<std::string> body = process_->ReadFrame(kReplyLimit);
      if (!body) {
        ADD_FAILURE() << "no " << what << " from the server; stderr: " << process_->Stderr();
        return "";
      }
      if (body->find(key) != std::string::npos) return *body;
      pending_.push_back(*body);
    }
  }

  std::unique_ptr<testsupport::ChildProcess> process_;
  std::vector<std::string> pending_;  // read by NextOf, not yet taken by Next
};

// A stream of framed messages without the progress reports the server sends
// after every batch of work; `separator` is what follows each frame.
inline std::string WithoutProgress(std::string text, const std::string& separator = "") {
  const std::string marker = R"({"jsonrpc":"2.0","method":"$orvaneserver/progress")";
  for (size_t at; (at = text.find(marker)) != std::string::npos;) {
    size_t header = text.rfind("Content-Length: ", at);
    size_t end = at + std::stoul(text.substr(header + 16));
    if (text.compare(end, separator.size(), separator) == 0) end += separator.size();
    text.erase(header, end - header);
  }
  return text;
}

inline std::string InitializeRequest(const std::string& id, const std::string& root, const std::string& options = "",
                                     const std::string& extraParams = "") {
  std::string params = R"({"rootUri":"file://)" + root + "\"";
  if (!options.empty()) params += R"(,"initializationOptions":)" + options;
  if (!extraParams.empty()) params += "," + extraParams;
  params += "}";
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"initialize","params":)" + params + "}";
}

inline std::string LogMessage(int type, const std::string& jsonText, bool show = false) {
  return std::string(R"({"jsonrpc":"2.0","method":"window/)") + (show ? "showMessage" : "logMessage") +
         R"(","params":{"type":)" + std::to_string(type) + R"(,"message":")" + jsonText + R"("}})";
}
