// The process-wide queues between the language server's threads: the
// standard-output path, the query-database thread and the indexer threads,
// with the three waiters their consumers sleep on.
//
// Threads: made by program entry before any other thread exists; every
// member may then be used from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/cache_manager.h"
#include "orvanels/import_pipeline.h"
#include "orvanels/indexer.h"
#include "orvanels/lsp.h"
#include "orvanels/threaded_queue.h"

// One framed message for the standard-output thread.
struct Stdout_Request {
  MethodType method = nullptr;  // null or empty for messages without a method of their own
  std::string content;          // the whole framed message
  std::string logText;          // "[Info] text" for a log or show-message notification, else empty
};

// One file to index.
struct Index_Request {
  AbsolutePath path;
  std::vector<std::string> args;  // the file's compiler arguments
  bool isInteractive = false;     // opened, changed or saved in the editor (not a file-system change)
  std::optional<std::string> contents;
  std::shared_ptr<ICacheManager> cacheManager;
  lsRequestId id;

  Index_Request(const AbsolutePath& path, const std::vector<std::string>& args, bool isInteractive,
                const std::optional<std::string>& contents, const std::shared_ptr<ICacheManager>& cacheManager,
                lsRequestId id = {})
      : path(path), args(args), isInteractive(isInteractive), contents(contents), cacheManager(cacheManager),
        id(id) {}
};

struct Index_OnIndexed {
  explicit Index_OnIndexed(IndexUpdate&& update) : update(std::move(update)) {}
  IndexUpdate update;
};

class QueueManager {
 public:
  static QueueManager* instance_;
  // Replaces the instance (and everything queued in it) by a new, empty one.
  static void Init();

  // Serialises `message` now and queues it for the standard-output thread.
  // `method` is the method the message answers or announces, or null/empty.
  static void WriteStdout(MethodType method, lsBaseOutMessage& message);

  // Called by the standard-output thread once a message is on standard output.
  void MarkStdoutWritten();
  // Waits until every message queued so far is on standard output, at most
  // `bound`; true when all are.
  bool FlushStdout(std::chrono::milliseconds bound);

  std::shared_ptr<MultiQueueWaiter> queryDbWaiter;
  std::shared_ptr<MultiQueueWaiter> indexerWaiter;
  std::shared_ptr<MultiQueueWaiter> stdoutWaiter;

  ThreadedQueue<Stdout_Request> stdoutQueue;
  ThreadedQueue<std::unique_ptr<InMessage>> queryDbQueue;
  ThreadedQueue<Index_DoIdMap> queryDbIdMapQueue;
  ThreadedQueue<Index_Request> indexRequestQueue;
  ThreadedQueue<Index_DoIdMap> indexerIdMapQueue;
  ThreadedQueue<Index_OnIdMapped> onIdMappedQueue;
  ThreadedQueue<Index_OnIndexed> indexerOnIndexedQueue;
  ThreadedQueue<Index_OnIndexed> queryDbOnIndexedQueue;

 private:
  QueueManager();

  std::mutex flushMutex_;
  std::condition_variable flushed_;
  uint64_t stdoutQueued_ = 0;   // under flushMutex_
  uint64_t stdoutWritten_ = 0;  // under flushMutex_
};
