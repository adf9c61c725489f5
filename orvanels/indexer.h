// The indexer threads: each runs passes over the indexer queues for the life
// of the process, turning id-mapped indexes into updates and folding waiting
// updates together before the query-database thread imports them.
//
// Threads: `Indexer_Main` and `Indexer_Pass` run on indexer threads and touch
// only the queues and the pipeline status, never the query database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/index_file.h"
#include "orvanels/orvane_indexer.h"
#include "orvanels/query.h"

struct CodeCompleteCache;
struct DiagnosticsEngine;
struct FileConsumerSharedState;
struct FileContents;
struct ImportManager;
struct ImportPipelineStatus;
struct Project;
struct TimestampManager;
class WorkingFiles;

// Placeholder until the indexer parses sources into index files (the compiler driver only lints): returns none.
std::vector<std::unique_ptr<IndexFile>> Parse(WorkingFiles* workingFiles, FileConsumerSharedState* fileConsumerState,
                                              const std::string& path, const std::vector<std::string>& args,
                                              const std::vector<FileContents>& fileContents, NorelIndex* index,
                                              bool dumpAst);

class IIndexer {
 public:
  static std::unique_ptr<IIndexer> MakeClangIndexer();
  virtual ~IIndexer() = default;
  virtual std::vector<std::unique_ptr<IndexFile>> Index(WorkingFiles* workingFiles,
                                                        FileConsumerSharedState* fileConsumerState,
                                                        const std::string& path, const std::vector<std::string>& args,
                                                        const std::vector<FileContents>& fileContents) = 0;
};

class ClangIndexer : public IIndexer {
 public:
  std::vector<std::unique_ptr<IndexFile>> Index(WorkingFiles* workingFiles, FileConsumerSharedState* fileConsumerState,
                                                const std::string& path, const std::vector<std::string>& args,
                                                const std::vector<FileContents>& fileContents) override;

 private:
  NorelIndex index_;
};

// Update batches: how many items one pass takes, and the queue lengths below
// which new and merged updates go straight to the import queue.
constexpr int kIndexerBatch = 200;
constexpr int kImportQueueLimitForNew = 1000;
constexpr int kImportQueueLimitForMerged = 10;

// One indexer pass (without its wait). True when the next pass should begin
// at once; false when the thread should wait for work.
bool Indexer_Pass(ImportPipelineStatus* status);

// The indexer thread's body; of its arguments it uses only `status`.
[[noreturn]] void Indexer_Main(DiagnosticsEngine* diagnosticsEngine, FileConsumerSharedState* fileConsumerState,
                               TimestampManager* timestampManager, ImportManager* importManager,
                               ImportPipelineStatus* status, Project* project, WorkingFiles* workingFiles,
                               CodeCompleteCache* completionCache, CodeCompleteCache* secondCompletionCache);
