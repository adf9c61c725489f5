// The run-time settings of the language server, kept with the connection
// manager: completion mode, include folders, linter, file-system code page
// and notification level. The editor changes them through the settings
// requests; the command line presets them.
//
// Threads: written by program entry before the language server's threads
// start and then by the settings handlers on the query-database thread. The
// linter and completion threads read the flags and the include text without
// a lock; a change reaches them at their next read.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "orvanels/serializer.h"

struct keyValue {
  std::string key;
  std::string value;
};
REFLECT_STRUCT(keyValue, key, value)

// Stand-in until the server-connection requests bring the connection
// manager's connections; the settings operations and the catalogs here are
// its real ones.
class ConnectionManager {
 public:
  static ConnectionManager* instance_;

  // The built-in function catalogs that completion offers, as new lists on
  // every call: rows of name, description, label and snippet, in catalog
  // order. They touch no instance and no lock, so any thread may call them.
  static std::vector<std::vector<std::string>> getNorelFunctions();
  static std::vector<std::vector<std::string>> get4GLFunctions();

  // Replaces the instance by one without connections and with the default settings.
  static void Init();

  // Throws std::runtime_error("Invalid scope value.") unless `scope` is
  // "norels" (any case), and the errors of the setters. An unknown key
  // changes nothing. `out` gets the lower-cased key and the value as given.
  void changeSetting(std::string scope, std::string key, std::string value, keyValue& out);
  // Appends the completion mode and the notification level.
  void retrieveSettings(std::string scope, std::vector<keyValue>& out);

  void setIncludes(std::string value);
  void setFSEncoding(std::string value);
  void setEnableLinter(std::string value);
  // "ls" or "basic" (any case); throws std::runtime_error otherwise.
  void setEnableAutoComplete(std::string value);
  void setNotificationLevel(std::string value);

  bool isEnableAutoComplete() const { return enableAutoComplete; }
  void setEnableAutoComplete(bool on) { enableAutoComplete = on; }
  bool isEnableLinter() const { return enableLinter; }
  std::string getIncludes() const;

 private:
  std::atomic<bool> enableAutoComplete{true};  // "LS"; off is "Basic"
  std::atomic<bool> enableLinter{true};
  mutable std::mutex includesMutex_;
  std::string includes;
};

// Names of the notification levels, in the form the settings read and report.
int NotificationLevelFromName(const std::string& lowerCaseName);  // -1 when unknown
std::string NotificationLevelName(int level);                      // empty when not a named level
