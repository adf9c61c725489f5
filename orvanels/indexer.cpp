#include "orvanels/indexer.h"

#include "orvanels/queue_manager.h"

void Indexer_Main(DiagnosticsEngine*, FileConsumerSharedState*, TimestampManager*, ImportManager*,
                  ImportPipelineStatus*, Project*, WorkingFiles*, CodeCompleteCache*, CodeCompleteCache*) {
  QueueManager* queues = QueueManager::instance_;
  for (;;) {
    queues->indexerWaiter->Wait(&queues->indexRequestQueue, &queues->onIdMappedQueue, &queues->indexerIdMapQueue,
                                &queues->indexerOnIndexedQueue);
    queues->indexRequestQueue.TryDequeue(true);
    queues->onIdMappedQueue.TryDequeue(true);
    queues->indexerIdMapQueue.TryDequeue(true);
    queues->indexerOnIndexedQueue.TryDequeue(true);
  }
}
