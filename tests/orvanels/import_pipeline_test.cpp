#include "orvanels/import_pipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "orvanels/indexer.h"
#include "orvanels/queue_manager.h"
#include "scoped_config.h"

using namespace std::chrono_literals;

namespace {

struct PipelineTest : ::testing::Test {
  ScopedConfig config;
  ImportPipelineStatus status;
  QueueManager* queues = nullptr;

  void SetUp() override {
    QueueManager::Init();
    queues = QueueManager::instance_;
  }

  // The JSON of every progress notification queued for standard output.
  std::vector<std::string> TakeReports() {
    std::vector<std::string> reports;
    while (auto request = queues->stdoutQueue.TryDequeue(true)) {
      size_t body = request->content.find("\r\n\r\n");
      reports.push_back(request->content.substr(body + 4));
    }
    return reports;
  }

  static std::string Report(int requests, int idMaps, int mapped, int indexed, int active) {
    return "{\"jsonrpc\":\"2.0\",\"method\":\"$orvaneserver/progress\",\"params\":{\"indexRequestCount\":" +
           std::to_string(requests) + ",\"doIdMapCount\":" + std::to_string(idMaps) +
           ",\"onIdMappedCount\":" + std::to_string(mapped) + ",\"onIndexedCount\":" + std::to_string(indexed) +
           ",\"activeThreads\":" + std::to_string(active) + "}}";
  }

  void QueueRequest(bool interactive = false) {
    queues->indexRequestQueue.Enqueue(
        Index_Request(AbsolutePath("/w/a.gdw"), {}, interactive, std::nullopt, nullptr), false);
  }

  // An id-mapped item for a one-type file, with or without a previous version.
  Index_OnIdMapped Mapped(QueryDatabase* db, bool withPrevious, bool interactive) {
    auto make = [&] {
      auto file = std::make_unique<Index_OnIdMapped::File>();
      file->file = std::make_unique<IndexFile>(AbsolutePath("/w/a.gdw"));
      IndexType type;
      type.usr = 42;
      type.id = Id<IndexType>(0);
      type.def.detailed_name = "T";
      file->file->types.push_back(type);
      file->ids = std::make_unique<IdMap>(db, *file->file);
      return file;
    };
    Index_OnIdMapped item;
    if (withPrevious) item.previous = make();
    item.current = make();
    item.isInteractive = interactive;
    return item;
  }

  void FillImportQueue(int count) {
    for (int i = 0; i < count; ++i) queues->queryDbOnIndexedQueue.Enqueue(Index_OnIndexed(IndexUpdate()), false);
  }
};

TEST_F(PipelineTest, ProgressFollowsTheReportFrequency) {
  // Below 0: nothing sent and the active count untouched.
  config->progressReportFrequencyMs = -1;
  { ActiveThread pass(&status); }
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(status.numActiveThreads, 0);

  // 0: every closing, pending work or not.
  config->progressReportFrequencyMs = 0;
  QueueRequest();
  {
    ActiveThread outer(&status);
    EXPECT_EQ(status.numActiveThreads, 1);
    { ActiveThread inner(&status); }
  }
  EXPECT_EQ(TakeReports(), (std::vector<std::string>{Report(1, 0, 0, 0, 1), Report(1, 0, 0, 0, 0)}));

  // Above 0: one report per interval while work is pending, the idle state always.
  config->progressReportFrequencyMs = 60000;
  { ActiveThread pass(&status); }
  { ActiveThread pass(&status); }
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Report(1, 0, 0, 0, 0)});
  queues->indexRequestQueue.TryDequeue(true);
  { ActiveThread pass(&status); }
  { ActiveThread pass(&status); }
  EXPECT_EQ(TakeReports(), (std::vector<std::string>{Report(0, 0, 0, 0, 0), Report(0, 0, 0, 0, 0)}));
}

TEST_F(PipelineTest, AnIndexerPassDiscardsOneRequestThenWaits) {
  QueueRequest();
  QueueRequest();
  EXPECT_TRUE(Indexer_Pass(&status));
  EXPECT_EQ(queues->indexRequestQueue.Size(), 1);
  EXPECT_TRUE(Indexer_Pass(&status));
  EXPECT_FALSE(Indexer_Pass(&status));
  // The first closing opens the interval; the idle state is sent regardless.
  EXPECT_EQ(TakeReports(),
            (std::vector<std::string>{Report(1, 0, 0, 0, 0), Report(0, 0, 0, 0, 0), Report(0, 0, 0, 0, 0)}));
}

TEST_F(PipelineTest, IdMappedItemsBecomeUpdatesOnTheirLane) {
  QueryDatabase db;
  queues->onIdMappedQueue.Enqueue(Mapped(&db, false, true), false);
  queues->onIdMappedQueue.Enqueue(Mapped(&db, true, false), false);
  EXPECT_TRUE(Indexer_Pass(&status));
  ASSERT_EQ(queues->queryDbOnIndexedQueue.Size(), 2);
  // The interactive one went on the priority lane: the normal lane holds the delta.
  std::optional<Index_OnIndexed> normal = queues->queryDbOnIndexedQueue.TryDequeue(false);
  EXPECT_TRUE(normal->update.types_def_update.empty());  // unchanged definition
  std::optional<Index_OnIndexed> first = queues->queryDbOnIndexedQueue.TryDequeue(false);
  EXPECT_EQ(first->update.types_def_update.size(), 1u);

  // A long import queue sends new updates to the merge queue, lane kept.
  FillImportQueue(kImportQueueLimitForNew);
  queues->onIdMappedQueue.Enqueue(Mapped(&db, false, true), false);
  EXPECT_TRUE(Indexer_Pass(&status));
  EXPECT_EQ(queues->queryDbOnIndexedQueue.Size(), kImportQueueLimitForNew);
  EXPECT_EQ(queues->indexerOnIndexedQueue.Size(), 1);
  queues->indexerOnIndexedQueue.Enqueue(Index_OnIndexed(IndexUpdate()), false);
  EXPECT_EQ(queues->indexerOnIndexedQueue.TryDequeue(false)->update.types_def_update.size(), 0u);
  EXPECT_EQ(queues->indexerOnIndexedQueue.TryDequeue(false)->update.files_def_update.size(), 1u);
}

TEST_F(PipelineTest, TheMergeStageFoldsWaitingUpdates) {
  struct Case {
    int waiting;       // items in the merge queue
    int importQueued;  // items already in the import queue
    bool again;        // the pass asks for another at once
    int toImport;      // items that reached the import queue
    int leftToMerge;
  } cases[] = {
      {0, 0, false, 0, 0},
      {1, 0, false, 1, 0},
      {1, kImportQueueLimitForMerged, false, kImportQueueLimitForMerged, 1},
      {3, 0, true, 1, 0},
      {kIndexerBatch + 3, 0, true, 1, 2},
      {3, kImportQueueLimitForMerged - 1, true, kImportQueueLimitForMerged, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    FillImportQueue(c.importQueued);
    for (int i = 0; i < c.waiting; ++i) {
      IndexUpdate update;
      update.files_removed.push_back(AbsolutePath("/w/" + std::to_string(i)));
      queues->indexerOnIndexedQueue.Enqueue(Index_OnIndexed(std::move(update)), false);
    }
    EXPECT_EQ(Indexer_Pass(&status), c.again) << c.waiting << " " << c.importQueued;
    EXPECT_EQ(queues->queryDbOnIndexedQueue.Size(), c.toImport) << c.waiting << " " << c.importQueued;
    EXPECT_EQ(queues->indexerOnIndexedQueue.Size(), c.leftToMerge) << c.waiting << " " << c.importQueued;
  }
  // The root carries every merged update, in order.
  SetUp();
  for (int i = 0; i < 3; ++i) {
    IndexUpdate update;
    update.files_removed.push_back(AbsolutePath("/w/" + std::to_string(i)));
    queues->indexerOnIndexedQueue.Enqueue(Index_OnIndexed(std::move(update)), false);
  }
  Indexer_Pass(&status);
  auto root = queues->queryDbOnIndexedQueue.TryDequeue(true);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->update.files_removed.size(), 3u);
  EXPECT_EQ(root->update.files_removed[2].path, "/w/2");
}

TEST_F(PipelineTest, TheImportPassAppliesUpdatesAndMarksTheirFiles) {
  QueryDatabase db;
  ImportManager importManager;
  EXPECT_FALSE(QueryDb_ImportMain(&db, &importManager, &status, nullptr, nullptr));

  Index_OnIdMapped item = Mapped(&db, false, false);
  IndexUpdate update = IndexUpdate::CreateDelta(nullptr, item.current->ids.get(), nullptr, item.current->file.get());
  queues->queryDbOnIndexedQueue.Enqueue(Index_OnIndexed(std::move(update)), false);
  // An id-map item for a path the database does not know is dropped.
  queues->queryDbIdMapQueue.Enqueue(Index_DoIdMap(std::make_unique<IndexFile>(AbsolutePath("/w/unknown.gdw"))), false);
  EXPECT_TRUE(QueryDb_ImportMain(&db, &importManager, &status, nullptr, nullptr));
  EXPECT_TRUE(queues->queryDbOnIndexedQueue.IsEmpty());
  EXPECT_TRUE(queues->queryDbIdMapQueue.IsEmpty());
  EXPECT_EQ(db.file_by_path.count(AbsolutePath("/w/unknown.gdw")), 0u);
  ASSERT_EQ(db.types.size(), 1u);
  EXPECT_EQ(db.types[0].def.size(), 1u);
  EXPECT_EQ(importManager.status.at("/w/a.gdw"), PipelineStatus::Imported);

  // A known path gets its functions and variables listed at once.
  auto indexed = std::make_unique<IndexFile>(AbsolutePath("/w/a.gdw"));
  IndexFunc func;
  func.def.spelling.range = Range(Position(2, 0), Position(2, 3));
  indexed->funcs.push_back(func);
  indexed->vars.emplace_back();
  size_t refs = db.files[0].def->symbol_refs.size();
  size_t outline = db.files[0].def->outline.size();
  queues->queryDbIdMapQueue.Enqueue(Index_DoIdMap(std::move(indexed)), false);
  EXPECT_TRUE(QueryDb_ImportMain(&db, &importManager, &status, nullptr, nullptr));
  EXPECT_EQ(db.files[0].def->symbol_refs.size(), refs + 2);
  EXPECT_EQ(db.files[0].def->outline.size(), outline + 1);
}

TEST(MultiQueueWaiter, ManyProducersAndConsumersLoseNoWakeUp) {
  auto waiter = std::make_shared<MultiQueueWaiter>();
  ThreadedQueue<int> a(waiter), b(waiter), c(waiter);
  constexpr int kProducers = 8;
  constexpr int kPerProducer = 5000;
  std::atomic<long> sum{0};
  // Each consumer stops at the first -1 it takes, leaving the rest queued so
  // that every other sleeper still finds work.
  auto consume = [&] {
    for (;;) {
      waiter->Wait(&a, &b, &c);
      for (ThreadedQueue<int>* queue : {&a, &b, &c})
        while (auto item = queue->TryDequeue(true)) {
          if (*item < 0) return;
          sum += *item;
        }
    }
  };
  std::vector<std::future<void>> consumers;
  for (int i = 0; i < 3; ++i) consumers.push_back(std::async(std::launch::async, consume));
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&, p] {
      ThreadedQueue<int>* queue = p % 3 == 0 ? &a : p % 3 == 1 ? &b : &c;
      for (int i = 0; i < kPerProducer; ++i) queue->Enqueue(1, i % 2 == 0);
    });
  for (std::thread& producer : producers) producer.join();
  while (sum < kProducers * kPerProducer) std::this_thread::sleep_for(1ms);
  for (size_t i = 0; i < consumers.size(); ++i) c.Enqueue(-1, false);
  for (auto& consumer : consumers) ASSERT_EQ(consumer.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(sum, kProducers * kPerProducer);
}

}  // namespace
