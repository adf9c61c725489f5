// The workspace's compilation entries: how each known source file is
// compiled, and a guess for the files the project does not know.
//
// Threads: Load, Index and SetFlagsForFile run on the query-database thread,
// the only writer; it replaces or changes the lists under `mutex_`, so it may
// read the members directly. Every other thread (completion sessions) goes
// through FindCompilationEntryForFile, which takes the lock and hands back a
// copy: a reload is seen whole or not at all.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/lsp.h"

class QueueManager;
class WorkingFiles;

struct Project {
  struct Entry {
    AbsolutePath path;
    // By convention the first is the compiler (or the file itself).
    std::vector<std::string> arguments;
    bool isInferred = false;  // guessed from a known file, never stored
  };

  // Rebuilds every list from the files below `root` (which ends in "/") and
  // the current settings: a ".dodavi" file in the root makes every source
  // below it an entry; without one the project is empty. Never fails.
  void Load(const AbsolutePath& root);
  // Queues nothing: files are indexed when the editor opens, changes or
  // saves them.
  void Index(QueueManager* queues, WorkingFiles* workingFiles, lsRequestId id);

  // The entry of a loaded file, or one inferred from the known file whose
  // path resembles `path` most (["%norellang", path] when there is none).
  Entry FindCompilationEntryForFile(const AbsolutePath& path) const;
  // The client's arguments for a file: they replace a loaded entry's, or are
  // appended as a new entry that only takes part in guessing.
  void SetFlagsForFile(const std::vector<std::string>& flags, const AbsolutePath& path);

  std::vector<Directory> quoteIncludeDirectories;
  std::vector<Directory> angleIncludeDirectories;
  // Loaded entries in load order, then those added by SetFlagsForFile.
  std::vector<Entry> entries;
  // The position of each loaded entry; entries from SetFlagsForFile are not
  // here. Every value is a valid position whose entry has that path.
  std::unordered_map<AbsolutePath, int> entryIndexByPath;

 private:
  mutable std::mutex mutex_;
};
