// Starting the built NorelDebugBridge with its log in a test's own folder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bridge/temp_dir.h"
#include "tests/support/child_process.h"

namespace testsupport {

inline ChildProcess::Options bridgeOptions(const TempDir& logFolder, std::vector<std::string> args = {}) {
  ChildProcess::Options options;
  options.args = std::move(args);
  options.env = {{"TMPDIR", logFolder.path()}};
  options.unsetEnv = {"TMP", "TEMP", "TEMPDIR", "NOREL_BRIDGE_CIPHER_PASSPHRASE"};
  return options;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string logOf(const TempDir& folder) { return readFile(folder.path() + "/NorelDebugBridgeC_0.log"); }

}  // namespace testsupport
