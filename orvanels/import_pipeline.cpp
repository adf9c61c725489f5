#include "orvanels/import_pipeline.h"

#include "orvanels/queue_manager.h"

bool QueryDb_ImportMain(QueryDatabase*, ImportManager*, ImportPipelineStatus*, SemanticHighlightSymbolCache*,
                        WorkingFiles*) {
  QueueManager* queues = QueueManager::instance_;
  bool tookAny = false;
  while (queues->queryDbIdMapQueue.TryDequeue(true)) tookAny = true;
  while (queues->queryDbOnIndexedQueue.TryDequeue(true)) tookAny = true;
  return tookAny;
}
