// Runs tests of this very binary in a child process, for what a process
// decides once (environment switches read on first use, process-wide names).
// The child tests skip themselves unless their environment variable is set.
#pragma once

#include <unistd.h>

#include <chrono>
#include <climits>
#include <map>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

struct SelfChildRun {
  std::optional<int> status;  // nullopt: still running after the limit
  std::string output;         // standard output and error
};

inline SelfChildRun RunSelfInChild(const std::string& filter, std::map<std::string, std::string> env) {
  char self[PATH_MAX] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
  testsupport::ChildProcess::Options options;
  options.args = {"--gtest_filter=" + filter};
  options.env = std::move(env);
  testsupport::ChildProcess child(self, options);
  SelfChildRun run;
  run.status = child.WaitExit(std::chrono::seconds(120));
  run.output = child.ReadStdoutToEnd(std::chrono::seconds(5)) + child.Stderr();
  return run;
}
