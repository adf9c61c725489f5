// The bridge's settings record: one server environment chosen from the
// editor's settings JSON, plus the bridge-wide debug and compile options.
// Every server session is built from a copy of it.
#pragma once

#include <cstdint>
#include <string>

namespace quorin {

struct EnvironmentInfo {
  std::string vellocPath;
  std::string serverVersion;
  std::string server;
  std::string port;  // kept as text
  std::string environment;
  std::string user;
  std::string passwordCipher;
  std::string includeList;
  std::string pathPatchBuild;
  std::string startProgram;
  std::string compileFolderRegex;
  std::string workspaceFolders;
  std::string webappPort;
  bool debugMultiThread = false;
  bool debugIgnoreSourceNotFound = false;
  bool debugShowTables = false;
  bool debugShowPrivates = false;
  bool debugShowPublic = false;
  bool debugShowStatics = false;
  std::string debugIgnoredSources;  // upper case
  bool compileForceRecompile = false;
  int32_t compileThreads = 0;
  bool logger = false;
  bool language4gl = false;
  bool enableCoverage = false;
  bool secure = false;
  bool ssl = false;
  bool websocket = false;
  bool defragPackAllInfo = false;

  EnvironmentInfo() = default;
  // Reads the settings JSON: the entry of "environments" named by
  // "selectedEnvironment", then the root keys. Never throws: a text that is
  // not JSON, a missing required key or a value that does not convert stops
  // the reading, the reader's message goes to standard error, and the fields
  // read before it are kept.
  explicit EnvironmentInfo(const std::string& json);
};

// Settings texts nested deeper than this are refused before parsing, so a
// crafted text cannot exhaust the stack of the recursive parser.
inline constexpr int kMaxSettingsNesting = 256;

}  // namespace quorin
