#include "orvanels/diagnostics_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanels/queue_manager.h"
#include "orvanels/timer.h"
#include "orvanels/working_files.h"
#include "scoped_config.h"

namespace {

const std::string kOpen = "/w/open.norel";

// An engine initialised from the given settings over one open document, and
// the notifications it queues.
struct Publisher {
  explicit Publisher(int frequencyMs, std::vector<std::string> whitelist = {},
                     std::vector<std::string> blacklist = {}) {
    QueueManager::Init();
    config->diagnostics.frequencyMs = frequencyMs;
    config->diagnostics.whitelist = std::move(whitelist);
    config->diagnostics.blacklist = std::move(blacklist);
    engine.Init();
    lsTextDocumentItem item;
    item.uri = lsDocumentUri::FromPath(AbsolutePath(kOpen));
    item.languageId = "norel";
    files.OnOpen(item);
  }

  // The uri and diagnostic count of each queued notification, as text.
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    while (auto request = QueueManager::instance_->stdoutQueue.TryDequeue(true)) {
      EXPECT_EQ(request->method, kMethodType_TextDocumentPublishDiagnostics);
      const std::string& content = request->content;
      size_t uri = content.find("\"uri\":\"") + 7;
      sent.push_back(content.substr(uri, content.find('"', uri) - uri) + " " +
                     std::to_string(Count(content, "\"source\"")));
    }
    return sent;
  }

  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
  }

  std::vector<lsDiagnostic> Stored(const std::string& path) {
    std::vector<lsDiagnostic> stored;
    files.DoActionOnFile(AbsolutePath(path), [&](WorkingFile* file) {
      if (file) stored = file->diagnostics;
    });
    return stored;
  }

  ScopedConfig config;
  WorkingFiles files;
  DiagnosticsEngine engine;
};

std::vector<lsDiagnostic> Some(int count) {
  std::vector<lsDiagnostic> list(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) list[static_cast<size_t>(i)].message = "m" + std::to_string(i);
  return list;
}

}  // namespace

TEST(DiagnosticsEngine, OffStillStoresOnTheOpenFile) {
  Publisher publisher(-1);
  publisher.engine.Publish(&publisher.files, kOpen, Some(2));
  publisher.engine.Publish(&publisher.files, kOpen, {});
  EXPECT_TRUE(publisher.Sent().empty());
  publisher.engine.Publish(&publisher.files, kOpen, Some(3));
  std::vector<lsDiagnostic> stored = publisher.Stored(kOpen);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].message, "m2");
  EXPECT_EQ(publisher.engine.nextPublishMs, 0);
}

TEST(DiagnosticsEngine, WithoutIntervalEveryCallPublishesInOrder) {
  Publisher publisher(0);
  publisher.engine.Publish(&publisher.files, kOpen, Some(2));
  publisher.engine.Publish(&publisher.files, kOpen, Some(1));
  publisher.engine.Publish(&publisher.files, "/w/closed.norel", Some(4));
  EXPECT_EQ(publisher.Sent(), (std::vector<std::string>{"file:///w/open.norel 2", "file:///w/open.norel 1",
                                                         "file:///w/closed.norel 4"}));
  // A file that is not open is published but stored nowhere.
  EXPECT_TRUE(publisher.Stored("/w/closed.norel").empty());
  EXPECT_EQ(publisher.Stored(kOpen).size(), 1u);
}

TEST(DiagnosticsEngine, TheIntervalHoldsBackOnlyNonEmptyListsOfEveryFile) {
  Publisher publisher(1000);
  const int64_t before = Timer::GetCurrentTimeInMilliseconds();
  publisher.engine.Publish(&publisher.files, kOpen, Some(1));
  const int64_t first = publisher.engine.nextPublishMs;
  EXPECT_GE(first, before + 1000);
  // Within the second: another file's list is dropped (not kept for later),
  // this file's new list too, yet it is stored.
  publisher.engine.Publish(&publisher.files, "/w/other.norel", Some(2));
  publisher.engine.Publish(&publisher.files, kOpen, Some(3));
  EXPECT_EQ(publisher.Stored(kOpen).size(), 3u);
  // An empty list goes out at once and starts the interval again.
  publisher.engine.Publish(&publisher.files, kOpen, {});
  EXPECT_GE(publisher.engine.nextPublishMs, first);
  publisher.engine.Publish(&publisher.files, kOpen, Some(1));
  EXPECT_EQ(publisher.Sent(), (std::vector<std::string>{"file:///w/open.norel 1", "file:///w/open.norel 0"}));

  // Once the time has come a list goes out again.
  publisher.engine.nextPublishMs = Timer::GetCurrentTimeInMilliseconds();
  publisher.engine.Publish(&publisher.files, "/w/other.norel", Some(2));
  EXPECT_EQ(publisher.Sent(), (std::vector<std::string>{"file:///w/other.norel 2"}));
}

TEST(DiagnosticsEngine, BlackListedFilesAreNeverPublishedUnlessAlsoWhiteListed) {
  Publisher publisher(0, {".*keep.*"}, {".*\\.norel"});
  struct Case {
    std::string path;
    int count;
    bool sent;
  } cases[] = {
      {kOpen, 1, false},
      {kOpen, 0, false},  // not even the empty list
      {"/w/keep.norel", 1, true},
      {"/w/a.4gl", 2, true},
  };
  for (const Case& c : cases) {
    publisher.engine.Publish(&publisher.files, c.path, Some(c.count));
    EXPECT_EQ(publisher.Sent().size(), c.sent ? 1u : 0u) << c.path;
  }
  // Filtering does not stop the store.
  EXPECT_TRUE(publisher.Stored(kOpen).empty());
  publisher.engine.Publish(&publisher.files, kOpen, Some(2));
  EXPECT_EQ(publisher.Stored(kOpen).size(), 2u);
}

TEST(DiagnosticsEngine, InitReplacesTheFilterAndIntervalButKeepsTheNextTime) {
  Publisher publisher(0, {}, {".*"});
  publisher.engine.nextPublishMs = 42;
  publisher.config->diagnostics.blacklist.clear();
  publisher.config->diagnostics.frequencyMs = -1;
  publisher.engine.Init();
  EXPECT_EQ(publisher.engine.nextPublishMs, 42);
  EXPECT_EQ(publisher.engine.frequencyMs, -1);
  EXPECT_TRUE(publisher.engine.match->IsMatch(kOpen));
}
