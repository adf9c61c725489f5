#include "orvanels/norel_complete.h"

#include <algorithm>

#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/orvane_linter.h"
#include "orvanels/work_thread.h"
#include "orvanels/working_files.h"

namespace {

// The byte offset of a line and a column (each cut to 16 bits, as the
// position records of the index hold them); -1 outside the text.
int OffsetInText(const std::string& text, int16_t line, int16_t column) {
  if (line < 0 || column < 0) return -1;
  size_t start = 0;
  for (int i = 0; i < line; ++i) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return -1;
    start = end + 1;
  }
  size_t end = std::min(text.find('\n', start), text.size());
  if (start + column > end) return -1;
  return static_cast<int>(start + column);
}

std::vector<lsCompletionItem> BuildCompletionList(const std::string& languageId, int prefixLength) {
  std::vector<lsCompletionItem> items;
  CodeCompleteCache::LoadDirectives(items);
  if (languageId == "norel") {
    CodeCompleteCache::LoadNorelKeywords(items);
    if (prefixLength >= 3) CodeCompleteCache::LoadStaticNorelFunctions(items);
  } else if (languageId == "4gl") {
    CodeCompleteCache::Load4GLKeywords(items);
    if (prefixLength >= 3) CodeCompleteCache::LoadStatic4GLFunctions(items);
  }
  return items;
}

}  // namespace

NorelCompleteManager::NorelCompleteManager(Project* project, WorkingFiles* working_files,
                                           OnDiagnostic diagnostics_callback, OnDropped dropped_callback)
    : project(project),
      working_files(working_files),
      diagnostics_callback(std::move(diagnostics_callback)),
      dropped_callback(std::move(dropped_callback)),
      preloaded_sessions(max_preloaded_sessions),
      completion_sessions(max_completion_sessions),
      completion_requests(std::make_shared<MultiQueueWaiter>()),
      diagnostic_requests(std::make_shared<MultiQueueWaiter>()),
      preload_requests(std::make_shared<MultiQueueWaiter>()) {
  WorkThread::StartThread("comp-query", [this] { CompletionQueryMain(this); });
  WorkThread::StartThread("comp-preload", [this] { CompletionPreloadMain(this); });
  WorkThread::StartThread("diag-query", [this] { DiagnosticsQueryMain(this); });
}

NorelCompleteManager::~NorelCompleteManager() {
  while (completion_requests.TryDequeue(true)) {
  }
  while (diagnostic_requests.TryDequeue(true)) {
  }
  while (preload_requests.TryDequeue(true)) {
  }
  std::lock_guard<std::mutex> lock(sessions_lock);
  preloaded_sessions.Clear();
  completion_sessions.Clear();
}

void NorelCompleteManager::CodeComplete(const lsRequestId& id, const lsTextDocumentPositionParams& params,
                                        const OnComplete& reply_callback, int prefix_length) {
  LOG_INFO("NorelCompleteManager::CodeComplete");
  auto request = std::make_unique<CompletionRequest>();
  request->id = id;
  request->path = params.textDocument.uri.GetAbsolutePath();
  request->position = params.position;
  request->reply_callback = reply_callback;
  request->prefix_length = prefix_length;
  completion_requests.Enqueue(std::move(request), true);
}

void NorelCompleteManager::DiagnosticsUpdate(const std::string& path) {
  LOG_INFO("NorelCompleteManager::DiagnosticsUpdate");
  bool has = false;
  diagnostic_requests.ForEachWaiting([&](const std::unique_ptr<DiagnosticRequest>& request) {
    if (request->path.path == path) has = true;
  });
  LOG_INFO("NorelCompleteManager::DiagnosticsUpdate has=%s", has ? "true" : "false");
  if (!has) diagnostic_requests.Enqueue(std::make_unique<DiagnosticRequest>(DiagnosticRequest{AbsolutePath(path)}), true);
}

void NorelCompleteManager::NotifyView(const AbsolutePath& path) {
  LOG_INFO("NorelCompleteManager::NotifyView");
  if (EnsureCompletionOrCreatePreloadSession(path))
    preload_requests.Enqueue(
        std::make_unique<PreloadRequest>(PreloadRequest{std::chrono::steady_clock::now(), path}), true);
}

void NorelCompleteManager::NotifyEdit(const AbsolutePath& path) {
  LOG_INFO("NorelCompleteManager::NotifyEdit");
  NotifyView(path);
}

void NorelCompleteManager::NotifySave(const AbsolutePath& path) {
  LOG_INFO("NorelCompleteManager::NotifySave");
  EnsureCompletionOrCreatePreloadSession(path);
  preload_requests.Enqueue(std::make_unique<PreloadRequest>(PreloadRequest{std::chrono::steady_clock::now(), path}),
                           true);
}

void NorelCompleteManager::NotifyClose(const AbsolutePath& path) {
  std::lock_guard<std::mutex> lock(sessions_lock);
  if (preloaded_sessions.TryTake(path.path, nullptr))
    LOG_INFO("Dropped preloaded-based code completion session for %s", path.path.c_str());
  if (completion_sessions.TryTake(path.path, nullptr))
    LOG_INFO("Dropped completion-based code completion session for %s", path.path.c_str());
}

std::shared_ptr<CompletionSession> NorelCompleteManager::MakeSession(const AbsolutePath& path) {
  return std::make_shared<CompletionSession>(project->FindCompilationEntryForFile(path), working_files);
}

bool NorelCompleteManager::EnsureCompletionOrCreatePreloadSession(const AbsolutePath& path) {
  LOG_INFO("NorelCompleteManager::EnsureCompletionOrCreatePreloadSession");
  std::lock_guard<std::mutex> lock(sessions_lock);
  if (preloaded_sessions.Get(path.path) || completion_sessions.Get(path.path)) return false;
  std::shared_ptr<CompletionSession> session = MakeSession(path);
  preloaded_sessions.Insert(session->file.path.path, session);
  return true;
}

std::shared_ptr<CompletionSession> NorelCompleteManager::TryGetSession(const std::string& path,
                                                                       bool mark_as_completion,
                                                                       bool create_if_needed) {
  LOG_INFO("NorelCompleteManager::TryGetSession");
  std::lock_guard<std::mutex> lock(sessions_lock);
  std::shared_ptr<CompletionSession> session;
  if (preloaded_sessions.TryGet(path, &session)) {
    if (mark_as_completion) {
      preloaded_sessions.TryTake(path, nullptr);
      completion_sessions.Insert(path, session);
    }
    return session;
  }
  if (completion_sessions.TryGet(path, &session) || !create_if_needed) return session;
  session = MakeSession(AbsolutePath(path));
  completion_sessions.Insert(path, session);
  return session;
}

void NorelCompleteManager::FlushSession(const std::string& path) {
  std::lock_guard<std::mutex> lock(sessions_lock);
  preloaded_sessions.TryTake(path, nullptr);
  completion_sessions.TryTake(path, nullptr);
  LOG_INFO("Flushed completion sessions for %s", path.c_str());
}

void NorelCompleteManager::FlushAllSessions() {
  std::lock_guard<std::mutex> lock(sessions_lock);
  preloaded_sessions.Clear();
  completion_sessions.Clear();
}

std::optional<std::pair<std::string, std::string>> NorelCompleteManager::CopyDocument(const AbsolutePath& path) {
  std::optional<std::pair<std::string, std::string>> copy;
  // One hold of the lock: the query-database thread may free the file as
  // soon as it is released.
  working_files->DoActionOnFile(path, [&](WorkingFile* file) {
    if (file) copy.emplace(file->bufferContent, file->languageId);
  });
  return copy;
}

bool NorelCompleteManager::IsOpen(const AbsolutePath& path) {
  bool open = false;
  working_files->DoActionOnFile(path, [&](WorkingFile* file) { open = file != nullptr; });
  return open;
}

bool NorelCompleteManager::LintAndPublish(const AbsolutePath& path, CompletionSession* session) {
  std::lock_guard<std::mutex> order(lint_order_lock);
  std::optional<std::pair<std::string, std::string>> document = CopyDocument(path);
  if (!document) return false;
  std::vector<lsDiagnostic> diagnostics;
  OrvaneLinter().callNorelC(document->second, path.path, document->first, diagnostics);
  // The lint ends here, before its result goes out: a save the editor sends
  // after seeing the result is then always newer and lints again.
  if (session) session->last_parsed_at = std::chrono::steady_clock::now();
  // A document closed during the lint gets nothing: its diagnostics were
  // already cleared by the close.
  if (IsOpen(path)) diagnostics_callback(path.path, std::move(diagnostics));
  return true;
}

void CompletionQueryMain(NorelCompleteManager* manager) {
  for (;;) {
    std::unique_ptr<NorelCompleteManager::CompletionRequest> request = manager->completion_requests.Dequeue();
    // Of a burst of requests only the newest is worth an answer.
    while (g_config->completion.dropOldRequests && !manager->completion_requests.IsEmpty()) {
      manager->dropped_callback(request->id);
      request = manager->completion_requests.Dequeue();
    }
    manager->TryGetSession(request->path.path, true, true);

    std::optional<std::pair<std::string, std::string>> document = manager->CopyDocument(request->path);
    std::vector<lsCompletionItem> items;
    if (document) {
      int offset = OffsetInText(document->first, static_cast<int16_t>(request->position.line),
                                static_cast<int16_t>(request->position.character));
      LOG_INFO("[Dequeue] line: %d / char: %d / offset: %d", request->position.line, request->position.character,
               offset);
      items = BuildCompletionList(document->second, request->prefix_length);
    }
    // A request whose document closed in the meantime still gets its
    // answer, an empty list, so that the editor is not left waiting.
    request->reply_callback(request->id, items);
  }
}

void CompletionPreloadMain(NorelCompleteManager* manager) {
  for (;;) {
    std::unique_ptr<NorelCompleteManager::PreloadRequest> request = manager->preload_requests.Dequeue();
    std::shared_ptr<CompletionSession> session = manager->TryGetSession(request->path.path, false, false);
    if (!session) continue;
    // A lint that ended after this request was made has covered it.
    if (session->last_parsed_at && request->request_time < *session->last_parsed_at) continue;
    manager->LintAndPublish(request->path, session.get());
  }
}

void DiagnosticsQueryMain(NorelCompleteManager* manager) {
  for (;;) {
    std::unique_ptr<NorelCompleteManager::DiagnosticRequest> request = manager->diagnostic_requests.Dequeue();
    if (!g_config->diagnostics.onType) continue;
    manager->LintAndPublish(request->path, nullptr);
  }
}
