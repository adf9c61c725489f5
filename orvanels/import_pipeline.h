// The index import pipeline: the items that travel on the queue manager's
// queues between the indexer threads and the query-database thread, the
// state they share, the progress reports, and the query-database side of
// the import.
//
// Threads: `QueryDb_ImportMain` runs on the query-database thread only; the
// status counters are atomic and may be touched by any pass; the import
// manager's map is written under its timed mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "orvanels/cache_manager.h"
#include "orvanels/index_file.h"
#include "orvanels/lsp.h"
#include "orvanels/query.h"

struct SemanticHighlightSymbolCache;
class WorkingFiles;

// A new index, to be given database ids on the query-database thread.
struct Index_DoIdMap {
  std::unique_ptr<IndexFile> current;
  std::unique_ptr<IndexFile> previous;  // not read by the consumer
  std::shared_ptr<ICacheManager> cacheManager;
  bool isInteractive = false;
  bool writeToDisk = false;  // not read

  explicit Index_DoIdMap(std::unique_ptr<IndexFile> current, std::shared_ptr<ICacheManager> cacheManager = nullptr,
                         bool isInteractive = false)
      : current(std::move(current)), cacheManager(std::move(cacheManager)), isInteractive(isInteractive) {}
};

// Two versions of one file's index, each with its id map; the update built
// from them goes on the lane of the interactive flag.
struct Index_OnIdMapped {
  struct File {
    std::unique_ptr<IndexFile> file;
    std::unique_ptr<IdMap> ids;
  };

  std::unique_ptr<File> previous;  // null for a file indexed the first time
  std::unique_ptr<File> current;
  std::shared_ptr<ICacheManager> cacheManager;
  bool isInteractive = false;
  bool writeToDisk = false;  // not read
};

// Stand-in until the indexer brings the state its threads share.
struct FileConsumerSharedState {};

// Stand-in until the indexer brings its file time stamps.
struct TimestampManager {};

enum class PipelineStatus : int32_t { NotSeen = 0, Processing = 1, Imported = 2 };

// What the import stage has made of each file path.
struct ImportManager {
  std::timed_mutex statusMutex;
  std::unordered_map<std::string, PipelineStatus> status;  // under statusMutex
};

// Progress bookkeeping shared by every pass; both counters are atomic.
struct ImportPipelineStatus {
  std::atomic<int32_t> numActiveThreads{0};
  std::atomic<int64_t> nextProgressOutput{0};  // steady-clock milliseconds
};

// "$orvaneserver/progress": the queue lengths and the open passes.
struct Out_Progress : public lsOutMessage<Out_Progress> {
  struct Params {
    int32_t indexRequestCount = 0;
    int32_t doIdMapCount = 0;
    int32_t onIdMappedCount = 0;
    int32_t onIndexedCount = 0;
    int32_t activeThreads = 0;
  };
  Params params;
};
REFLECT_STRUCT(Out_Progress::Params, indexRequestCount, doIdMapCount, onIdMappedCount, onIndexedCount, activeThreads)
void Reflect(Writer& visitor, Out_Progress& value);

// Brackets one pass: counts it as active while open, and on closing sends a
// progress report as the "progressReportFrequencyMs" setting allows (below 0:
// never, and the count is left alone; 0: always; above 0: the all-idle state
// always, otherwise at most one per interval).
class ActiveThread {
 public:
  explicit ActiveThread(ImportPipelineStatus* status);
  ~ActiveThread();
  ActiveThread(const ActiveThread&) = delete;
  ActiveThread& operator=(const ActiveThread&) = delete;

 private:
  ImportPipelineStatus* status_;
  // Whether this pass counted itself: the frequency may change while it runs
  // (initialize sets it), and the count must come back down all the same.
  bool counted_;
};

// One import pass: id-maps waiting indexes and applies waiting updates.
// True when it took any item.
bool QueryDb_ImportMain(QueryDatabase* db, ImportManager* importManager, ImportPipelineStatus* status,
                        SemanticHighlightSymbolCache* semanticCache, WorkingFiles* workingFiles);
