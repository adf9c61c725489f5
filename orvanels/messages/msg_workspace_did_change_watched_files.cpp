// "workspace/didChangeWatchedFiles": files of the project changed on disk;
// each created, changed or deleted project source is queued for indexing.
#include <vector>

#include "orvanels/cache_manager.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/project.h"
#include "orvanels/queue_manager.h"
#include "orvanels/working_files.h"

extern const MethodType kMethodType_WorkspaceDidChangeWatchedFiles;
const MethodType kMethodType_WorkspaceDidChangeWatchedFiles = "workspace/didChangeWatchedFiles";

namespace {

MethodType kMethodType = kMethodType_WorkspaceDidChangeWatchedFiles;

enum class lsFileChangeType : int32_t { Created = 1, Changed = 2, Deleted = 3 };
REFLECT_TYPE_PROXY(lsFileChangeType, int)

struct lsFileEvent {
  lsDocumentUri uri;
  lsFileChangeType type = lsFileChangeType::Created;
};
REFLECT_STRUCT(lsFileEvent, uri, type)

struct lsDidChangeWatchedFilesParams {
  std::vector<lsFileEvent> changes;
};
REFLECT_STRUCT(lsDidChangeWatchedFilesParams, changes)

struct In_WorkspaceDidChangeWatchedFiles : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsDidChangeWatchedFilesParams params;
};
REFLECT_STRUCT(In_WorkspaceDidChangeWatchedFiles, params)
REGISTER_IN_MESSAGE(In_WorkspaceDidChangeWatchedFiles)

struct Handler_WorkspaceDidChangeWatchedFiles : BaseMessageHandler<In_WorkspaceDidChangeWatchedFiles> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_WorkspaceDidChangeWatchedFiles* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    for (const lsFileEvent& event : request->params.changes) {
      AbsolutePath path = event.uri.GetAbsolutePath();
      auto it = project->entryIndexByPath.find(path);
      if (it == project->entryIndexByPath.end()) continue;
      if (it->second < 0 || static_cast<size_t>(it->second) >= project->entries.size()) continue;
      const Project::Entry& entry = project->entries[it->second];
      bool isInteractive = workingFiles->GetFileByFilename(entry.path) != nullptr;
      std::optional<std::string> contents;
      switch (event.type) {
        case lsFileChangeType::Created:
        case lsFileChangeType::Changed:
          break;
        case lsFileChangeType::Deleted:
          contents = std::string();
          break;
        default:
          continue;
      }
      QueueManager::instance_->indexRequestQueue.Enqueue(
          Index_Request(path, entry.arguments, isInteractive, contents, ICacheManager::Make()), false);
    }
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_WorkspaceDidChangeWatchedFiles)

}  // namespace
