#include "orvanels/norel_complete.h"

#include "orvanels/log.h"
#include "orvanels/work_thread.h"

NorelCompleteManager::NorelCompleteManager(Project* project, WorkingFiles* workingFiles, OnDiagnostic onDiagnostic,
                                           OnDropped onDropped)
    : onDiagnostic(std::move(onDiagnostic)),
      onDropped(std::move(onDropped)),
      project_(project),
      workingFiles_(workingFiles),
      completionWaiter_(std::make_shared<MultiQueueWaiter>()),
      preloadWaiter_(std::make_shared<MultiQueueWaiter>()),
      diagnosticWaiter_(std::make_shared<MultiQueueWaiter>()),
      completionRequests_(completionWaiter_),
      preloadRequests_(preloadWaiter_),
      diagnosticRequests_(diagnosticWaiter_) {
  auto drain = [](ThreadedQueue<Request>* queue) {
    return [queue] {
      for (;;) queue->Dequeue();
    };
  };
  WorkThread::StartThread("comp-query", drain(&completionRequests_));
  WorkThread::StartThread("comp-preload", drain(&preloadRequests_));
  WorkThread::StartThread("diag-query", drain(&diagnosticRequests_));
}

void NorelCompleteManager::FlushAllSessions() {
  std::lock_guard<std::mutex> lock(sessionsLock_);
  sessions_.clear();
}

void NorelCompleteManager::NotifyView(const AbsolutePath&) { LOG_INFO("NorelCompleteManager::NotifyView"); }
