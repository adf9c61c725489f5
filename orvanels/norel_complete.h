// The completion manager: builds completion lists and lints open documents
// on three threads of its own, and keeps small per-document sessions.
//
// Threads: the query-database thread calls the operations, which only queue
// work or change sessions; "comp-query" serves completion requests,
// "comp-preload" and "diag-query" lint. The sessions lock, each queue's lock
// and the working-files lock are never held two at a time, and no lint and
// no list building runs under any of them. The two lint threads take turns
// (`lint_order_lock`, taken before any of the others), so that a document's
// diagnostics go out in the order its texts were copied. The threads run for the life of
// the process, so the manager must never be destroyed while they run.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/code_complete_cache.h"
#include "orvanels/lru_cache.h"
#include "orvanels/lsp.h"
#include "orvanels/project.h"
#include "orvanels/text_document.h"
#include "orvanels/threaded_queue.h"

class NorelCompleteManager;
class WorkingFiles;

// The thread mains; each serves one queue of the manager and never returns.
[[noreturn]] void CompletionQueryMain(NorelCompleteManager* manager);
[[noreturn]] void CompletionPreloadMain(NorelCompleteManager* manager);
[[noreturn]] void DiagnosticsQueryMain(NorelCompleteManager* manager);

// A document the editor is working on.
struct CompletionSession : std::enable_shared_from_this<CompletionSession> {
  CompletionSession(const Project::Entry& file, WorkingFiles* working_files)
      : file(file), working_files(working_files) {}

  Project::Entry file;
  WorkingFiles* working_files;
  // When the latest "comp-preload" lint of the document ended; only that
  // thread reads and writes it.
  std::optional<std::chrono::steady_clock::time_point> last_parsed_at;
};

class NorelCompleteManager {
 public:
  using OnDiagnostic = std::function<void(std::string path, std::vector<lsDiagnostic> diagnostics)>;
  using OnDropped = std::function<void(lsRequestId id)>;
  using OnComplete = std::function<void(const lsRequestId& id, const std::vector<lsCompletionItem>& items)>;

  struct CompletionRequest {
    lsRequestId id;
    AbsolutePath path;
    lsPosition position;
    OnComplete reply_callback;
    int prefix_length = -1;  // bytes typed before the cursor; negative: none
  };
  struct DiagnosticRequest {
    AbsolutePath path;
  };
  struct PreloadRequest {
    std::chrono::steady_clock::time_point request_time;
    AbsolutePath path;
  };

  NorelCompleteManager(Project* project, WorkingFiles* working_files, OnDiagnostic diagnostics_callback,
                       OnDropped dropped_callback);
  // Frees what is still queued; does not stop the threads.
  ~NorelCompleteManager();

  // Queues a completion list for `params`; `reply_callback` gets it on
  // "comp-query".
  void CodeComplete(const lsRequestId& id, const lsTextDocumentPositionParams& params, const OnComplete& reply_callback,
                    int prefix_length);
  // Queues a lint of `path` unless one is already waiting.
  void DiagnosticsUpdate(const std::string& path);
  // A new session for the document gets a preload lint queued.
  void NotifyView(const AbsolutePath& path);
  void NotifyEdit(const AbsolutePath& path);
  // Always queues a preload lint.
  void NotifySave(const AbsolutePath& path);
  // Drops the document's sessions; queued requests stay.
  void NotifyClose(const AbsolutePath& path);
  // True when it made a new preloaded session.
  bool EnsureCompletionOrCreatePreloadSession(const AbsolutePath& path);
  std::shared_ptr<CompletionSession> TryGetSession(const std::string& path, bool mark_as_completion,
                                                   bool create_if_needed);
  void FlushSession(const std::string& path);
  void FlushAllSessions();

  const int max_preloaded_sessions = 10;
  const int max_completion_sessions = 5;
  Project* project;
  WorkingFiles* working_files;
  OnDiagnostic diagnostics_callback;
  OnDropped dropped_callback;
  LruCache<std::string, CompletionSession> preloaded_sessions;
  LruCache<std::string, CompletionSession> completion_sessions;
  std::mutex sessions_lock;
  ThreadedQueue<std::unique_ptr<CompletionRequest>> completion_requests;
  ThreadedQueue<std::unique_ptr<DiagnosticRequest>> diagnostic_requests;
  ThreadedQueue<std::unique_ptr<PreloadRequest>> preload_requests;

 private:
  std::shared_ptr<CompletionSession> MakeSession(const AbsolutePath& path);
  // The open document's text and language id, copied under the working-
  // files lock; nothing when it is not open.
  std::optional<std::pair<std::string, std::string>> CopyDocument(const AbsolutePath& path);
  bool IsOpen(const AbsolutePath& path);
  // Lints the open document of `path` and publishes the result while it is
  // still open; false when it was not open to begin with. A preload passes
  // its session, whose last_parsed_at is set when the lint ends.
  bool LintAndPublish(const AbsolutePath& path, CompletionSession* session);
  // Held from the copy of a text to the publication of its diagnostics: a
  // lint of an older text never publishes after one of a newer text.
  std::mutex lint_order_lock;

  friend void CompletionQueryMain(NorelCompleteManager* manager);
  friend void CompletionPreloadMain(NorelCompleteManager* manager);
  friend void DiagnosticsQueryMain(NorelCompleteManager* manager);
};
