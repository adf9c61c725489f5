#include "bridge/operations/monitor_manager.h"

namespace quorin {

void MonitorManager::getFunctions() { reportNotAvailable("Listing the repository functions"); }

void MonitorManager::getMap() { reportNotAvailable("Listing the repository map"); }

int MonitorManager::urlBuildWSClient(const std::string&) {
  reportNotAvailable("Building web-service clients");
  return 0;
}

int MonitorManager::threadsInfo() {
  reportNotAvailable("Listing the server threads");
  return 0;
}

}  // namespace quorin
