// "workspace/didChangeConfiguration": reloads the project and drops the
// cached completion sessions. The configuration record is not reread.
#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/project.h"
#include "orvanels/queue_manager.h"
#include "orvanels/timer.h"

namespace {

MethodType kMethodType = "workspace/didChangeConfiguration";

struct lsDidChangeConfigurationParams {
  bool placeholder = false;
};
REFLECT_STRUCT(lsDidChangeConfigurationParams, placeholder)

struct In_WorkspaceDidChangeConfiguration : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsDidChangeConfigurationParams params;
};
REFLECT_STRUCT(In_WorkspaceDidChangeConfiguration, params)
REGISTER_IN_MESSAGE(In_WorkspaceDidChangeConfiguration)

struct Handler_WorkspaceDidChangeConfiguration : BaseMessageHandler<In_WorkspaceDidChangeConfiguration> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_WorkspaceDidChangeConfiguration*) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Timer timer;
    project->Load(AbsolutePath(g_config->projectRoot));
    timer.ResetAndPrint("[perf] Loaded compilation entries (" + std::to_string(project->entries.size()) + " files)");

    timer.Reset();
    project->Index(QueueManager::instance_, workingFiles, lsRequestId());
    timer.ResetAndPrint("[perf] Dispatched workspace/didChangeConfiguration index requests");

    completeManager->FlushAllSessions();
    LOG_INFO("Flushed all Norel complete sessions");
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_WorkspaceDidChangeConfiguration)

}  // namespace
