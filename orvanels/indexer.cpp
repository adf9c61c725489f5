#include "orvanels/indexer.h"

#include "orvanels/import_pipeline.h"
#include "orvanels/log.h"
#include "orvanels/queue_manager.h"

std::vector<std::unique_ptr<IndexFile>> Parse(WorkingFiles*, FileConsumerSharedState*, const std::string&,
                                              const std::vector<std::string>&, const std::vector<FileContents>&,
                                              NorelIndex*, bool) {
  return {};
}

std::unique_ptr<IIndexer> IIndexer::MakeClangIndexer() { return std::make_unique<ClangIndexer>(); }

std::vector<std::unique_ptr<IndexFile>> ClangIndexer::Index(WorkingFiles* workingFiles,
                                                            FileConsumerSharedState* fileConsumerState,
                                                            const std::string& path,
                                                            const std::vector<std::string>& args,
                                                            const std::vector<FileContents>& fileContents) {
  return Parse(workingFiles, fileConsumerState, path, args, fileContents, &index_, false);
}

bool Indexer_Pass(ImportPipelineStatus* status) {
  QueueManager* queues = QueueManager::instance_;
  {
    ActiveThread active(status);
    // Requests are not parsed yet: taking one is all there is to do.
    bool tookRequest = queues->indexRequestQueue.TryDequeue(true).has_value();

    bool tookMapped = false;
    for (int i = 0; i < kIndexerBatch; ++i) {
      std::optional<Index_OnIdMapped> item = queues->onIdMappedQueue.TryDequeue(true);
      if (!item || !item->current) break;
      tookMapped = true;
      Index_OnIdMapped::File* previous = item->previous.get();
      IndexUpdate update =
          IndexUpdate::CreateDelta(previous ? previous->ids.get() : nullptr, item->current->ids.get(),
                                   previous ? previous->file.get() : nullptr, item->current->file.get());
      LOG_INFO("Built index update for %s (is_delta=%d)", item->current->file->path.path.c_str(), previous ? 1 : 0);
      // A long import queue lets new updates collect in the merge queue, where they fold together.
      auto& target = queues->queryDbOnIndexedQueue.Size() < kImportQueueLimitForNew ? queues->queryDbOnIndexedQueue
                                                                                      : queues->indexerOnIndexedQueue;
      target.Enqueue(Index_OnIndexed(std::move(update)), item->isInteractive);
    }
    if (tookRequest || tookMapped) return true;

    std::optional<Index_OnIndexed> root = queues->indexerOnIndexedQueue.TryDequeue(false);
    if (!root) return false;
    bool merged = false;
    for (int i = 0; i < kIndexerBatch; ++i) {
      std::optional<Index_OnIndexed> next = queues->indexerOnIndexedQueue.TryDequeue(false);
      if (!next) break;
      root->update.Merge(std::move(next->update));
      merged = true;
    }
    auto& target = queues->queryDbOnIndexedQueue.Size() < kImportQueueLimitForMerged ? queues->queryDbOnIndexedQueue
                                                                                     : queues->indexerOnIndexedQueue;
    target.Enqueue(std::move(*root), false);
    return merged;
  }
}

void Indexer_Main(DiagnosticsEngine*, FileConsumerSharedState*, TimestampManager*, ImportManager*,
                  ImportPipelineStatus* status, Project*, WorkingFiles*, CodeCompleteCache*, CodeCompleteCache*) {
  std::unique_ptr<IIndexer> indexer = IIndexer::MakeClangIndexer();
  QueueManager* queues = QueueManager::instance_;
  for (;;) {
    if (Indexer_Pass(status)) continue;
    queues->indexerWaiter->Wait(&queues->indexRequestQueue, &queues->onIdMappedQueue, &queues->indexerIdMapQueue,
                                &queues->indexerOnIndexedQueue);
  }
}
