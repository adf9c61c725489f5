#include "orvanels/orvanels.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <unordered_map>

#include "orvanels/config.h"
#include "orvanels/diagnostics_engine.h"
#include "orvanels/import_pipeline.h"
#include "orvanels/include_complete.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/platform.h"
#include "orvanels/project.h"
#include "orvanels/query.h"
#include "orvanels/queue_manager.h"
#include "orvanels/recorder.h"
#include "orvanels/secret_mask.h"
#include "orvanels/semantic_highlight_symbol_cache.h"
#include "orvanels/timer.h"
#include "orvanels/work_thread.h"
#include "orvanels/working_files.h"

namespace {

// When the last request of each method was read, for the timing line of its
// reply. Keyed by method, so a second request of a method restarts the
// timer. Shared by the standard-input and standard-output threads.
class RequestTimes {
 public:
  void Start(MethodType method) {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_[method] = Timer();
  }
  // A copy of the method's timer; a method never seen starts one now.
  Timer Get(MethodType method) {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.try_emplace(method).first->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<MethodType, Timer> timers_;
};

struct Out_OrvaneServerQueryDbStatus : public lsOutMessage<Out_OrvaneServerQueryDbStatus> {
  struct Params {
    bool isActive = false;
  };
  Params params;
};
REFLECT_STRUCT(Out_OrvaneServerQueryDbStatus::Params, isActive)

void Reflect(Writer& visitor, Out_OrvaneServerQueryDbStatus& value) {
  ReflectNotification(visitor, value.jsonrpc, kMethodType_OrvaneServerQueryDbStatus, value.params);
}

void ReplyError(const lsRequestId& id, int code, const std::string& message) {
  Out_Error out;
  out.id = id;
  out.error.code = code;
  out.error.message = message;
  QueueManager::WriteStdout(kMethodType_Unknown, out);
}

void LaunchStdinLoop(RequestTimes* times) {
  // Reading must not wait for standard output to be flushed.
  std::cin.tie(nullptr);
  WorkThread::StartThread("stdin", [times] {
    for (;;) {
      std::unique_ptr<InMessage> message;
      if (std::optional<std::string> error = MessageRegistry::instance()->ReadMessageFromStdin(&message)) {
        if (orvane_lsp::debugLog) LOG_INFO("!!!! erro na leitura de stdin");
        // Only a request can be answered; notifications are dropped. A
        // request for an unknown method is answered in turn by the dispatch.
        bool unknownMethod = message && message->GetMethodType() == kMethodType_Unknown;
        if (!unknownMethod) {
          if (message && message->GetRequestId().HasValue()) ReplyError(message->GetRequestId(), -32602, *error);
          continue;
        }
      }
      MethodType method = message->GetMethodType();
      times->Start(method);
      if (orvane_lsp::debugLog) LOG_INFO("=== method type: [%s]", method);
      QueueManager::instance_->queryDbQueue.Enqueue(std::move(message), false);
      if (method == kMethodType_Exit) return;
    }
  });
}

void LaunchStdoutThread(RequestTimes* times) {
  WorkThread::StartThread("stdout", [times] {
    QueueManager* queues = QueueManager::instance_;
    for (;;) {
      Stdout_Request request = queues->stdoutQueue.Dequeue();
      MethodType method = request.method;
      bool timed = method != kMethodType_TextDocumentPublishDiagnostics &&
                   method != kMethodType_OrvaneServerQueryDbStatus && method != kMethodType_Unknown;
      if (timed && method && *method) {
        times->Get(method).ResetAndPrint(std::string("[e2e] Running ") + method);
      } else if (timed && !request.content.empty()) {
        Timer().ResetAndPrint("[e2e] Message to Client: \"" + request.logText + "\"");
      }

      RecordOutput(request.content);
      std::fwrite(request.content.data(), 1, request.content.size(), stdout);
      std::fflush(stdout);
      if (orvane_lsp::debugLog) {
        std::string shown = MaskCredentials(request.content);
        LOG_INFO("\n*\n* ==========\n* ls --> front: <%.*s>\n* ----------\n*\n*", static_cast<int>(shown.size()),
                 shown.c_str());
      }
      queues->MarkStdoutWritten();
    }
  });
}

// The last busy state sent; query-database thread only.
bool last_status = false;

void WriteQueryDbStatus(bool active) {
  if (!g_config->emitQueryDbBlocked || active == last_status) return;
  last_status = active;
  Out_OrvaneServerQueryDbStatus out;
  out.params.isActive = active;
  QueueManager::WriteStdout(kMethodType_OrvaneServerQueryDbStatus, out);
}

struct QueryDbServices {
  QueryDatabase* db;
  ImportManager* importManager;
  ImportPipelineStatus* importPipelineStatus;
  SemanticHighlightSymbolCache* semanticCache;
  WorkingFiles* workingFiles;
};

MessageHandler* FindHandler(MethodType method) {
  for (MessageHandler* handler : *MessageHandler::message_handlers)
    if (handler->GetMethodType() == method) return handler;
  return nullptr;
}

// Handles every queued message (priority lane first), then imports once.
bool QueryDbMainLoop(const QueryDbServices& services) {
  QueueManager* queues = QueueManager::instance_;
  bool didWork = false;
  while (std::optional<std::unique_ptr<InMessage>> message = queues->queryDbQueue.TryDequeue(true)) {
    didWork = true;
    MethodType method = (*message)->GetMethodType();
    MessageHandler* handler = FindHandler(method);
    lsRequestId id = (*message)->GetRequestId();
    if (!handler && method == kMethodType_Unknown) {
      ReplyError(id, -32601, "Method not found");
      continue;
    }
    if (!handler) {
      LOG_FATAL("Exiting; no handler for %s", method);
      ExitProcess(1);
    }
    // One failing request must not take the server down with it.
    try {
      handler->Run(std::move(*message));
    } catch (const std::exception& e) {
      LOG_ERROR("Running %s failed: %s", method, e.what());
      if (id.HasValue()) ReplyError(id, -32603, e.what());
    }
  }
  bool imported = QueryDb_ImportMain(services.db, services.importManager, services.importPipelineStatus,
                                     services.semanticCache, services.workingFiles);
  return didWork || imported;
}

[[noreturn]] void RunQueryDbThread(const std::string&) {
  Project project;
  SemanticHighlightSymbolCache semanticCache;
  WorkingFiles workingFiles;
  FileConsumerSharedState fileConsumerState;
  DiagnosticsEngine diagnosticsEngine;
  NorelCompleteManager completeManager(
      &project, &workingFiles,
      [&](std::string path, std::vector<lsDiagnostic> diagnostics) {
        diagnosticsEngine.Publish(&workingFiles, path, std::move(diagnostics));
      },
      [](lsRequestId id) {
        if (id.HasValue())
          ReplyError(id, -32603,
                     "Dropping completion request; a newer request has come in that will be serviced instead. This "
                     "is not an error.");
      });
  IncludeComplete includeComplete(&project);
  // Shared with the indexer threads for the life of the process.
  auto* completionCache = new CodeCompleteCache();
  auto* signatureCache = new CodeCompleteCache();
  ImportManager importManager;
  ImportPipelineStatus importPipelineStatus;
  TimestampManager timestampManager;
  QueryDatabase db;

  for (MessageHandler* handler : *MessageHandler::message_handlers) {
    handler->queryDb = &db;
    handler->project = &project;
    handler->diagnosticsEngine = &diagnosticsEngine;
    handler->fileConsumerState = &fileConsumerState;
    handler->importManager = &importManager;
    handler->importPipelineStatus = &importPipelineStatus;
    handler->timestampManager = &timestampManager;
    handler->semanticCache = &semanticCache;
    handler->workingFiles = &workingFiles;
    handler->completeManager = &completeManager;
    handler->includeComplete = &includeComplete;
    handler->completionCache = completionCache;
    handler->signatureCache = signatureCache;
  }

  SetCurrentThreadName("querydb");
  QueueManager* queues = QueueManager::instance_;
  QueryDbServices services{&db, &importManager, &importPipelineStatus, &semanticCache, &workingFiles};
  for (;;) {
    WriteQueryDbStatus(true);
    if (QueryDbMainLoop(services)) continue;
    FreeUnusedMemory();
    WriteQueryDbStatus(false);
    queues->queryDbWaiter->Wait(&queues->queryDbQueue, &queues->queryDbIdMapQueue, &queues->queryDbOnIndexedQueue);
  }
}

}  // namespace

void LanguageServerMain(const std::string& programPath) {
  // Lives as long as the process; never destroyed, as threads use it to the end.
  auto* times = new RequestTimes();
  LaunchStdinLoop(times);
  LaunchStdoutThread(times);
  RunQueryDbThread(programPath);
}
