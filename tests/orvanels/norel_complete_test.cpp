// The completion manager with its three threads: sessions, the preload time
// test, one waiting lint per document and the dropping of older completion
// requests. Callbacks run on the manager's threads; a gate holds a thread
// inside a callback so that the queues fill up behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "log_capture.h"
#include "orvanels/config.h"
#include "orvanels/connection_manager.h"
#include "orvanels/norel_complete.h"
#include "orvanels/project.h"
#include "orvanels/working_files.h"
#include "threaded_child.h"

namespace {

constexpr std::chrono::seconds kLimit{30};

// Lets a test hold the first callback for one key until it opens the gate.
class Gate {
 public:
  explicit Gate(std::string key = "") : key_(std::move(key)) {}
  void PassOrWait(const std::string& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (key != key_ || used_) return;
    used_ = true;
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kLimit, [&] { return open_; });
  }
  void AwaitEntered() {
    std::unique_lock<std::mutex> lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, kLimit, [&] { return entered_; }));
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::string key_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool used_ = false, entered_ = false, open_ = false;
};

// Records what the manager's callbacks receive, in order.
struct Record {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;

  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
    changed.notify_all();
  }
  // Waits until `event` came `times` times.
  bool Await(const std::string& event, long times = 1) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kLimit, [&] { return std::count(events.begin(), events.end(), event) >= times; });
  }
  long Count(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::count(events.begin(), events.end(), event);
  }
};

class CompleteManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { SKIP_UNLESS_THREADED_CHILD(); }
  CompleteManagerTest() {
    if (!InThreadedChild()) return;
    // The manager's threads are under test, not the linter they call.
    ConnectionManager::Init();
    ConnectionManager::instance_->setEnableLinter("disabled");
    static Config config;
    config = Config();
    g_config = &config;
    // The threads never stop, so the manager and what it borrows live on.
    project_ = new Project();
    files_ = new WorkingFiles();
    record_ = new Record();
    diagnosticsGate_ = new Gate(Path("gate"));
    Record* record = record_;
    Gate* gate = diagnosticsGate_;
    manager_ = new NorelCompleteManager(
        project_, files_,
        [record, gate](std::string path, std::vector<lsDiagnostic>) {
          gate->PassOrWait(path);
          record->Add("lint " + path);
        },
        [record](lsRequestId id) { record->Add("dropped " + id.ToString()); });
  }

  static std::string Path(const std::string& name) { return "/nowhere/" + name + ".norel"; }
  void Open(const std::string& name, const std::string& languageId = "norel", const std::string& text = "x\n") {
    files_->OnOpen(lsTextDocumentItem{lsDocumentUri::FromPath(AbsolutePath(Path(name))), languageId, 1, text});
  }
  std::vector<std::string> Keys(const LruCache<std::string, CompletionSession>& cache) {
    std::lock_guard<std::mutex> lock(manager_->sessions_lock);
    std::vector<std::string> keys;
    for (const auto& entry : cache.entries()) keys.push_back(entry.key);
    return keys;
  }
  void Complete(int id, const std::string& name, int prefixLength, NorelCompleteManager::OnComplete reply = {}) {
    lsRequestId requestId;
    requestId.type = lsRequestId::kInt;
    requestId.value = id;
    lsTextDocumentPositionParams params;
    params.textDocument.uri = lsDocumentUri::FromPath(AbsolutePath(Path(name)));
    Record* record = record_;
    if (!reply)
      reply = [record](const lsRequestId& id, const std::vector<lsCompletionItem>& items) {
        record->Add("served " + id.ToString() + " " + std::to_string(items.size()));
      };
    manager_->CodeComplete(requestId, params, reply, prefixLength);
  }

  Project* project_;
  WorkingFiles* files_;
  Record* record_;
  Gate* diagnosticsGate_;
  NorelCompleteManager* manager_;
};

size_t ListSize(void (*const* loaders)(std::vector<lsCompletionItem>&), size_t count) {
  std::vector<lsCompletionItem> items;
  for (size_t i = 0; i < count; ++i) loaders[i](items);
  return items.size();
}

}  // namespace

TEST(ThreadedTests, RunInAChildProcess) {
  if (InThreadedChild()) GTEST_SKIP();
  SelfChildRun run = RunSelfInChild(kThreadedTests, {{kThreadedTestsVariable, "1"}});
  ASSERT_TRUE(run.status) << run.output;
  EXPECT_EQ(*run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("[  SKIPPED ]"), std::string::npos) << run.output;
}

TEST_F(CompleteManagerTest, ElevenViewedDocumentsLeaveTenPreloadedSessions) {
  // The preload thread waits in the gate's lint, so that its own uses of
  // the sessions do not reorder them meanwhile.
  Open("gate");
  manager_->NotifyView(AbsolutePath(Path("gate")));
  diagnosticsGate_->AwaitEntered();
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    Open(std::to_string(i));
    manager_->NotifyView(AbsolutePath(Path(std::to_string(i))));
    expected.push_back(Path(std::to_string(i)));
  }
  EXPECT_EQ(Keys(manager_->preloaded_sessions), expected);

  // A view of a document with a session queues nothing; the displaced one
  // gets a new session and a new preload lint.
  manager_->NotifyView(AbsolutePath(Path("5")));
  manager_->NotifyView(AbsolutePath(Path("gate")));
  diagnosticsGate_->Open();
  ASSERT_TRUE(record_->Await("lint " + Path("9")));
  ASSERT_TRUE(record_->Await("lint " + Path("gate"), 2));
  EXPECT_EQ(record_->Count("lint " + Path("5")), 1);
}

TEST_F(CompleteManagerTest, APreloadMadeBeforeTheLastPreloadEndedIsSkipped) {
  Open("gate");
  Open("a");
  Open("b");
  manager_->NotifySave(AbsolutePath(Path("gate")));
  diagnosticsGate_->AwaitEntered();
  // Both made before the first of them is served: its lint covers the second.
  manager_->NotifySave(AbsolutePath(Path("a")));
  manager_->NotifySave(AbsolutePath(Path("a")));
  diagnosticsGate_->Open();
  manager_->NotifySave(AbsolutePath(Path("b")));
  ASSERT_TRUE(record_->Await("lint " + Path("b")));
  EXPECT_EQ(record_->Count("lint " + Path("a")), 1);

  // A save after that lint ended lints again; so does a save of a document
  // whose session was flushed (it gets a new one first).
  manager_->NotifySave(AbsolutePath(Path("a")));
  manager_->FlushSession(Path("b"));
  manager_->NotifySave(AbsolutePath(Path("b")));
  manager_->NotifySave(AbsolutePath(Path("closed")));  // not open: nothing
  manager_->NotifySave(AbsolutePath(Path("gate")));
  ASSERT_TRUE(record_->Await("lint " + Path("gate"), 2));
  EXPECT_EQ(record_->Count("lint " + Path("a")), 2);
  EXPECT_EQ(record_->Count("lint " + Path("b")), 2);
  EXPECT_EQ(record_->Count("lint " + Path("closed")), 0);
}

TEST_F(CompleteManagerTest, OneDiagnosticsRequestWaitsPerDocument) {
  LogCapture log;
  Open("gate");
  Open("a");
  Open("b");
  Open("sentinel");
  manager_->DiagnosticsUpdate(Path("gate"));
  diagnosticsGate_->AwaitEntered();
  manager_->DiagnosticsUpdate(Path("a"));
  manager_->DiagnosticsUpdate(Path("a"));
  manager_->DiagnosticsUpdate(Path("b"));
  manager_->DiagnosticsUpdate(Path("a"));
  std::string text = log.Text();
  diagnosticsGate_->Open();
  manager_->DiagnosticsUpdate(Path("c"));  // not open: dropped
  manager_->DiagnosticsUpdate(Path("sentinel"));
  ASSERT_TRUE(record_->Await("lint " + Path("sentinel")));
  EXPECT_EQ(record_->Count("lint " + Path("a")), 1);
  EXPECT_EQ(record_->Count("lint " + Path("b")), 1);
  EXPECT_EQ(record_->Count("lint " + Path("c")), 0);
  size_t has = 0, at = 0;
  while ((at = text.find("NorelCompleteManager::DiagnosticsUpdate has=true", at)) != std::string::npos) ++has, ++at;
  EXPECT_EQ(has, 2u);
}

TEST_F(CompleteManagerTest, OlderCompletionRequestsAreDroppedWhileOneIsServed) {
  for (bool drop : {true, false}) {
    SCOPED_TRACE(drop);
    g_config->completion.dropOldRequests = drop;
    Open("doc");
    auto gate = std::make_shared<Gate>("1");
    Record* record = record_;
    Complete(1, "doc", 0, [gate, record](const lsRequestId& id, const std::vector<lsCompletionItem>&) {
      gate->PassOrWait(id.ToString());
      record->Add("served " + id.ToString());
    });
    gate->AwaitEntered();
    for (int id : {2, 3, 4}) Complete(id, "doc", 0, [record](const lsRequestId& id, auto&) {
        record->Add("served " + id.ToString());
      });
    gate->Open();
    ASSERT_TRUE(record_->Await("served 4"));
    std::lock_guard<std::mutex> lock(record_->mutex);
    std::vector<std::string> expected = drop ? std::vector<std::string>{"served 1", "dropped 2", "dropped 3", "served 4"}
                                             : std::vector<std::string>{"served 1", "served 2", "served 3", "served 4"};
    EXPECT_EQ(record_->events, expected);
    record_->events.clear();
  }
}

TEST_F(CompleteManagerTest, TheListFollowsTheLanguageAndTheTypedLength) {
  using Loader = void (*)(std::vector<lsCompletionItem>&);
  const Loader norel[] = {CodeCompleteCache::LoadDirectives, CodeCompleteCache::LoadNorelKeywords,
                          CodeCompleteCache::LoadStaticNorelFunctions};
  const Loader fourGL[] = {CodeCompleteCache::LoadDirectives, CodeCompleteCache::Load4GLKeywords,
                           CodeCompleteCache::LoadStatic4GLFunctions};
  struct Case {
    std::string languageId;
    int prefixLength;
    size_t expected;
  } cases[] = {
      {"norel", 2, ListSize(norel, 2)}, {"norel", 3, ListSize(norel, 3)}, {"norel", -1, ListSize(norel, 2)},
      {"4gl", 3, ListSize(fourGL, 3)},  {"4gl", 0, ListSize(fourGL, 2)},  {"NOREL", 5, ListSize(norel, 1)},
      {"xyz", 5, ListSize(norel, 1)},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languageId + " " + std::to_string(c.prefixLength));
    std::string name = "lang" + std::to_string(++id);
    Open(name, c.languageId);
    Complete(id, name, c.prefixLength);
    EXPECT_TRUE(record_->Await("served " + std::to_string(id) + " " + std::to_string(c.expected)));
  }
  // A document that is not open (any more) gets an empty list, not silence.
  Complete(99, "never-opened", 3);
  EXPECT_TRUE(record_->Await("served 99 0"));
}

TEST_F(CompleteManagerTest, CompletionMovesOrCreatesSessions) {
  LogCapture log;
  Open("p");
  manager_->NotifyView(AbsolutePath(Path("p")));
  ASSERT_TRUE(record_->Await("lint " + Path("p")));
  // The preloaded session moves; five more documents displace it.
  for (int id = 1; id <= 6; ++id) {
    std::string name = id == 1 ? "p" : "c" + std::to_string(id);
    Open(name);
    Complete(id, name, 0);
    ASSERT_TRUE(record_->Await("served " + std::to_string(id) + " " +
                               std::to_string(ListSize(std::array{CodeCompleteCache::LoadDirectives,
                                                                  CodeCompleteCache::LoadNorelKeywords}
                                                           .data(),
                                                       2))));
    if (id == 1) {
      EXPECT_TRUE(Keys(manager_->preloaded_sessions).empty());
      EXPECT_EQ(Keys(manager_->completion_sessions), std::vector<std::string>{Path("p")});
    }
  }
  EXPECT_EQ(Keys(manager_->completion_sessions),
            (std::vector<std::string>{Path("c2"), Path("c3"), Path("c4"), Path("c5"), Path("c6")}));

  manager_->NotifyClose(AbsolutePath(Path("p")));
  manager_->NotifyClose(AbsolutePath(Path("c6")));
  manager_->FlushSession(Path("p"));
  std::string text = log.Text();
  EXPECT_EQ(text.find("Dropped preloaded-based code completion session for " + Path("p")), std::string::npos);
  EXPECT_NE(text.find("Dropped completion-based code completion session for " + Path("c6")), std::string::npos);
  EXPECT_NE(text.find("Flushed completion sessions for " + Path("p")), std::string::npos);

  manager_->FlushAllSessions();
  EXPECT_TRUE(Keys(manager_->completion_sessions).empty());
  EXPECT_TRUE(manager_->EnsureCompletionOrCreatePreloadSession(AbsolutePath(Path("q"))));
  EXPECT_FALSE(manager_->EnsureCompletionOrCreatePreloadSession(AbsolutePath(Path("q"))));
  std::lock_guard<std::mutex> lock(manager_->sessions_lock);
  EXPECT_EQ(manager_->preloaded_sessions.entries().at(0).score, 0u);
}
