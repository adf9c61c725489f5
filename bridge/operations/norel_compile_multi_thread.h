// The compiler driver of the one-shot commands: compile, preprocess and
// repository maintenance on a server.
// Placeholder: the bridge's build operations replace it; every operation reports "not available yet".
#pragma once

#include <cstdint>
#include <string>

#include "bridge/protocol/quorin_connection_manager.h"

namespace quorin {

class NorelCompileMultiThread : public QuorinConnectionManager {
 public:
  NorelCompileMultiThread(const EnvironmentInfo& settings, bool totals) : QuorinConnectionManager(settings, totals) {}

  void setDmsFolder(const std::string& folder) { dmsFolder_ = folder; }
  int buildPPO(const std::string& sources);
  int compile(const std::string& sources);
  bool defragRpo();
  bool deleteSource(const std::string& programs);

  int32_t compileType = 0;

 private:
  std::string dmsFolder_;
};

}  // namespace quorin
