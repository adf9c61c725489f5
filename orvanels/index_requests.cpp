#include "orvanels/index_requests.h"

#include "orvanels/location_list.h"
#include "orvanels/log.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/working_files.h"

void ReplyEmptyLocations(MessageHandler* handler, MethodType method, const lsRequestId& id,
                         const lsDocumentUri& document) {
  AbsolutePath path = document.GetAbsolutePath();
  QueryFile* file = nullptr;
  FindFileOrFail(handler->queryDb, handler->project, id, path, &file);
  handler->workingFiles->GetFileByFilename(path);
  Out_LocationList out;
  out.id = id;
  QueueManager::WriteStdout(method, out);
  LOG_INFO("End Running %s", method);
}
