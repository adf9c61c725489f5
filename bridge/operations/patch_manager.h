// Patch build, information and apply on a server.
// Placeholder: the bridge's patch operations replace it; every operation reports "not available yet".
#pragma once

#include <string>

#include "bridge/protocol/quorin_connection_manager.h"

namespace quorin {

class PatchManager : public QuorinConnectionManager {
 public:
  explicit PatchManager(const EnvironmentInfo& settings) : QuorinConnectionManager(settings, false) {}

  int buildPatch(const std::string& sources);
  int patchInfo(const std::string& patchFile);
  int applyPatch(const std::string& patchFile, bool applyOldPrograms);
};

}  // namespace quorin
