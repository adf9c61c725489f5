// Every user-facing message goes through logErrorMessage, logWarningMessage,
// logInfoMessage and logLogMessage. In the language-server mode a message
// reaches the editor as "window/logMessage" and, when the notification level
// lets its kind through, also as "window/showMessage". In the command-line
// modes it goes to the console (when switched on) and to the message log
// file (when open), with a "[ERROR] "-style prefix.
//
// Threads: the four functions may be called from any thread; the switches
// and the log file are set from the main thread.
#pragma once

#include <fstream>
#include <mutex>
#include <string>

class NotificationManager {
 public:
  // Bits of the notification level.
  enum Level { kErrors = 1, kWarnings = 2, kInfos = 4, kLogs = 8 };

  static NotificationManager* instance_;
  // Replaces the instance (closing its log file) by one with the defaults.
  static void Init();

  int getNotificationLevel() const { return notificationLevel; }
  void setNotificationLevel(int level) { notificationLevel = level; }
  bool isCliMode() const { return cliMode; }
  void setCliMode(bool on) { cliMode = on; }
  bool isShowConsoleOutput() const { return showConsoleOutput; }
  void setShowConsoleOutput(bool on) { showConsoleOutput = on; }

  // Opens (truncating) the message log file unless one is open.
  void setLogOutput(const std::string& path);
  bool isLogOpen() const { return logOpen; }
  // Appends `text` as it is when the log file is open.
  void writeLog(const std::string& text);

  // displayType 1 (log) or 0 (show); type 1 error .. 4 log.
  void sendClientMessage(int displayType, int type, const std::string& text);

  // Routes one message of `type` (1 error .. 4 log).
  void route(int type, std::string text);

 private:
  int notificationLevel = kErrors | kWarnings;
  bool cliMode = false;
  bool showConsoleOutput = false;
  bool logOpen = false;
  std::ofstream logStream;
  std::mutex logMutex_;  // one line at a time into the shared log file
};

void logErrorMessage(std::string text);
void logWarningMessage(std::string text);
void logInfoMessage(std::string text);
void logLogMessage(std::string text);
