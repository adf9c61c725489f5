// Monitor queries on a server: functions, repository map, web-service
// clients, user threads.
// Placeholder: the bridge's monitor operations replace it; every operation reports "not available yet".
#pragma once

#include <string>

#include "bridge/protocol/quorin_connection_manager.h"

namespace quorin {

class MonitorManager : public QuorinConnectionManager {
 public:
  explicit MonitorManager(const EnvironmentInfo& settings) : QuorinConnectionManager(settings, false) {}

  void getFunctions();
  void getMap();
  int urlBuildWSClient(const std::string& address);
  int threadsInfo();
};

}  // namespace quorin
