// The workspace project, as far as the language-server core loads it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/lsp.h"

class QueueManager;
class WorkingFiles;

// Stand-in until the project indexer brings project loading (arguments
// file, compilation database): here every file below the root is one entry.
struct Project {
  struct Entry {
    AbsolutePath filename;
    std::vector<std::string> args;
  };

  void Load(const AbsolutePath& root);
  // Queues nothing until the project indexer exists.
  void Index(QueueManager* queues, WorkingFiles* workingFiles, lsRequestId id);

  std::vector<Entry> entries;
  std::unordered_map<AbsolutePath, int> absolutePathToEntryIndex;
};
