#include "orvanels/document_sync.h"

#include "orvanels/log.h"
#include "orvanels/queue_manager.h"
#include "orvanels/utils.h"

std::optional<AbsolutePath> UsableDocumentPath(const lsDocumentUri& uri) {
  // A path that is not absolute would be resolved against the server's own
  // folder.
  if (StartsWith(uri.uriText, "file://") && StartsWith(uri.GetRawPath(), "/")) {
    AbsolutePath path = uri.GetAbsolutePath();
    if (!path.path.empty()) return path;
  }
  LOG_WARNING("Cannot use the document %s: not a file URI with a usable path", uri.uriText.c_str());
  return std::nullopt;
}

void EnqueueInteractiveIndexRequest(const AbsolutePath& path, const std::vector<std::string>& args,
                                    const std::optional<std::string>& contents,
                                    const std::shared_ptr<ICacheManager>& cacheManager) {
  QueueManager::instance_->indexRequestQueue.Enqueue(Index_Request(path, args, true, contents, cacheManager), true);
}
