#include "orvanels/notification_manager.h"

#include <cstdio>
#include <cstring>

#include "orvanels/lsp.h"
#include "orvanels/queue_manager.h"

namespace {

// Per message type 1..4: the command-line prefix, the level bit and the console.
struct Kind {
  const char* prefix;
  int levelBit;
  bool toStderr;
};
const Kind kKinds[] = {
    {"[ERROR] ", NotificationManager::kErrors, true},
    {"[WARN] ", NotificationManager::kWarnings, false},
    {"[INFO] ", NotificationManager::kInfos, false},
    {"[LOG] ", NotificationManager::kLogs, false},
};

}  // namespace

NotificationManager* NotificationManager::instance_ = nullptr;

void NotificationManager::Init() {
  delete instance_;  // closes its log file
  instance_ = new NotificationManager();
}

void NotificationManager::setLogOutput(const std::string& path) {
  std::lock_guard<std::mutex> lock(logMutex_);
  if (logOpen) return;
  logStream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  logOpen = logStream.is_open();
}

void NotificationManager::writeLog(const std::string& text) {
  std::lock_guard<std::mutex> lock(logMutex_);
  if (logOpen) logStream << text;
}

void NotificationManager::sendClientMessage(int displayType, int type, const std::string& text) {
  Out_ShowLogMessage out;
  out.displayType = static_cast<Out_ShowLogMessage::DisplayType>(displayType);
  out.params.type = static_cast<lsMessageType>(type);
  out.params.message = text;
  QueueManager::WriteStdout("", out);
}

void NotificationManager::route(int type, std::string text) {
  const Kind& kind = kKinds[type - 1];
  if (cliMode) {
    // The line is a C string: it ends at its first NUL byte.
    std::string line = std::string(kind.prefix) + text + "\n";
    line.resize(std::strlen(line.c_str()));
    if (showConsoleOutput) std::fputs(line.c_str(), kind.toStderr ? stderr : stdout);
    writeLog(line);
    return;
  }
  sendClientMessage(1, type, text);
  if (notificationLevel & kind.levelBit) sendClientMessage(0, type, text);
}

void logErrorMessage(std::string text) { NotificationManager::instance_->route(1, std::move(text)); }
void logWarningMessage(std::string text) { NotificationManager::instance_->route(2, std::move(text)); }
void logInfoMessage(std::string text) { NotificationManager::instance_->route(3, std::move(text)); }
void logLogMessage(std::string text) { NotificationManager::instance_->route(4, std::move(text)); }
