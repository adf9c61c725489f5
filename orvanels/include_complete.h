// Include-file completion, as far as the language-server core starts it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "orvanels/match.h"

struct Project;

// Stand-in until the editor requests bring the include scan: the
// "scan_includes" thread starts and finds nothing yet.
struct IncludeComplete {
  explicit IncludeComplete(Project* project) : project(project) {}

  // Starts a scan on its own thread unless one is running; does not wait.
  void Rescan();

  Project* project;
  std::atomic<bool> isScanning{false};
  std::unique_ptr<GroupMatch> match;
  std::vector<std::string> completionItems;
};
