#include "orvanels/include_complete.h"

#include "orvanels/config.h"
#include "orvanels/work_thread.h"

void IncludeComplete::Rescan() {
  if (isScanning) return;
  completionItems.clear();
  if (!match && (!g_config->completion.includeWhitelist.empty() || !g_config->completion.includeBlacklist.empty()))
    match = std::make_unique<GroupMatch>(g_config->completion.includeWhitelist,
                                         g_config->completion.includeBlacklist);
  isScanning = true;
  WorkThread::StartThread("scan_includes", [this] { isScanning = false; });
}
