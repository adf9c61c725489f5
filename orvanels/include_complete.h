// The file names a source may include: the standard and system header names
// and every file with an include suffix under the project root and the
// project's include folders. A "scan_includes" thread builds the list; each
// document the editor opens is added to it.
//
// Threads: Rescan and AddFile run on the query-database thread, the scan on
// its own thread. While `scanning` is set, `itemsLock` guards the list and
// both maps; the scan holds it once for the standard names and once per
// folder's inserts, never during a folder walk.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvanels/code_complete_cache.h"
#include "orvanels/match.h"

struct Project;

extern const char* const kStandardLibraryIncludes[177];

// The item of include path `path`; `standard` marks a standard header name.
lsCompletionItem BuildCompletionItem(const std::string& path, bool angle, bool standard);

struct IncludeComplete {
  explicit IncludeComplete(Project* project) : project(project) {}

  // Starts a full rebuild on "scan_includes" unless one runs; does not wait.
  void Rescan();
  // Adds the item of one opened file when its suffix and the filter admit it.
  void AddFile(const std::string& absolutePath);
  // Adds `item` unless its include path is held; a held one loses its angle
  // brackets when the new one uses quotes. The caller holds `itemsLock`
  // while a scan may run.
  void InsertCompletionItem(const std::string& absolutePath, const lsCompletionItem& item);
  void InsertIncludesFromDirectory(std::string directory, bool angle);
  void InsertStlIncludes();

  std::mutex itemsLock;
  std::atomic<bool> scanning{false};
  std::vector<lsCompletionItem> items;
  std::unordered_map<std::string, int> itemIndexByIncludePath;
  std::unordered_map<std::string, int> itemIndexByAbsolutePath;
  Project* project;
  std::unique_ptr<GroupMatch> pathFilter;
};
