// Starting the built NorelDebugBridge with its log in a test's own folder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

namespace testsupport {

inline ChildProcess::Options bridgeOptions(const TempDir& logFolder, std::vector<std::string> args = {}) {
  ChildProcess::Options options;
  options.args = std::move(args);
  options.env = {{"TMPDIR", logFolder.path()}};
  options.unsetEnv = {"TMP", "TEMP", "TEMPDIR", "NOREL_BRIDGE_CIPHER_PASSPHRASE"};
  return options;
}

inline std::string logOf(const TempDir& folder) { return ReadFile(folder.path() + "/NorelDebugBridgeC_0.log"); }

}  // namespace testsupport
