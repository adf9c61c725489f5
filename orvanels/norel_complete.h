// Completion, as far as the language-server core starts and holds it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvanels/code_complete_cache.h"
#include "orvanels/lsp.h"
#include "orvanels/text_document.h"
#include "orvanels/threaded_queue.h"

struct Project;
class WorkingFiles;

// Stand-in until the editor requests bring the completion manager: it keeps
// the callbacks and runs its three threads, which have nothing to do yet.
class NorelCompleteManager {
 public:
  using OnDiagnostic = std::function<void(std::string path, std::vector<lsDiagnostic> diagnostics)>;
  using OnDropped = std::function<void(lsRequestId id)>;

  NorelCompleteManager(Project* project, WorkingFiles* workingFiles, OnDiagnostic onDiagnostic,
                       OnDropped onDropped);

  // Drops every cached completion session.
  void FlushAllSessions();
  // The document is in view. Stand-in: only logs; the document-synchronisation work brings the preload.
  void NotifyView(const AbsolutePath& path);

  OnDiagnostic onDiagnostic;
  OnDropped onDropped;

 private:
  struct Request {
    lsRequestId id;
  };

  Project* project_;
  WorkingFiles* workingFiles_;
  std::shared_ptr<MultiQueueWaiter> completionWaiter_;
  std::shared_ptr<MultiQueueWaiter> preloadWaiter_;
  std::shared_ptr<MultiQueueWaiter> diagnosticWaiter_;
  ThreadedQueue<Request> completionRequests_;
  ThreadedQueue<Request> preloadRequests_;
  ThreadedQueue<Request> diagnosticRequests_;
  std::mutex sessionsLock_;
  std::vector<std::string> sessions_;
};
