// The index import pipeline, as far as the language-server core holds it:
// the shared indexing state the query-database thread owns, the items that
// travel on the queue manager's queues, and the query-database side of the
// import.
#pragma once

#include <memory>

#include "orvanels/indexer.h"

struct QueryDatabase;
struct SemanticHighlightSymbolCache;
class WorkingFiles;

// Stand-in until the project indexer brings the id-mapping request item.
struct Index_DoIdMap {
  std::unique_ptr<IndexFile> current;
};

// Stand-in until the project indexer brings the id-mapped item.
struct Index_OnIdMapped {
  std::unique_ptr<IndexFile> current;
};

// Stand-in until the project indexer brings the state its threads share.
struct FileConsumerSharedState {};

// Stand-in until the project indexer brings its import bookkeeping.
struct ImportManager {};

// Stand-in until the project indexer brings its file time stamps.
struct TimestampManager {};

// Stand-in until the project indexer brings its progress counters (all zero when made).
struct ImportPipelineStatus {
  int numActiveThreads = 0;
  long long pendingIndexRequests = 0;
};

// Stand-in until the project indexer applies index updates: takes and drops
// the waiting id-map and indexed items; true when it took any.
bool QueryDb_ImportMain(QueryDatabase* db, ImportManager* importManager, ImportPipelineStatus* status,
                        SemanticHighlightSymbolCache* semanticCache, WorkingFiles* workingFiles);
