#include "bridge/operations/patch_manager.h"

namespace quorin {

int PatchManager::buildPatch(const std::string&) {
  reportNotAvailable("Building patches");
  return -1;
}

int PatchManager::patchInfo(const std::string&) {
  reportNotAvailable("Reading patch information");
  return -1;
}

int PatchManager::applyPatch(const std::string&, bool) {
  reportNotAvailable("Applying patches");
  return -1;
}

}  // namespace quorin
