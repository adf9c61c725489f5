#include "orvanels/orvane_server_error.h"

#include "orvanels/notification_manager.h"
#include "orvanels/queue_manager.h"

void AddValidationError(std::string& problems, const std::string& line) {
  if (!problems.empty()) problems += "\n";
  problems += line;
}

void ReplyValidationErrors(MethodType method, const lsRequestId& id, const std::string& problems) {
  std::string text = "One or more validations errors detected:\n" + problems;
  logErrorMessage(text);
  Out_OrvaneServerError out(id, 4081, text);
  QueueManager::WriteStdout(method, out);
}
