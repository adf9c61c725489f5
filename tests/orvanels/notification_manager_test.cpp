#include "orvanels/notification_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "orvanels/queue_manager.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;
using testsupport::ReadFile;

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

using Send = void (*)(std::string);

// The notifications one message produced, as "<method> <type>".
std::vector<std::string> Notifications() {
  std::vector<std::string> seen;
  while (auto request = QueueManager::instance_->stdoutQueue.TryDequeue(true)) {
    const std::string& content = request->content;
    std::string method = content.find("window/logMessage") != std::string::npos ? "log" : "show";
    size_t type = content.find("\"type\":");
    seen.push_back(method + " " + content.substr(type + 7, 1));
    EXPECT_STREQ(request->method, "");
  }
  return seen;
}

}  // namespace

TEST(NotificationManager, LanguageServerModeLogsEveryMessageAndShowsWhatTheLevelLetsThrough) {
  struct Case {
    int level;
    Send send;
    std::vector<std::string> notifications;
  } cases[] = {
      {3, logInfoMessage, {"log 3"}},
      {3, logErrorMessage, {"log 1", "show 1"}},
      {3, logWarningMessage, {"log 2", "show 2"}},
      {0, logErrorMessage, {"log 1"}},
      {0, logLogMessage, {"log 4"}},
      {8, logLogMessage, {"log 4", "show 4"}},
      {8, logErrorMessage, {"log 1"}},
      {7, logInfoMessage, {"log 3", "show 3"}},
      {15, logLogMessage, {"log 4", "show 4"}},
  };
  QueueManager::Init();
  for (const Case& c : cases) {
    NotificationManager::Init();
    EXPECT_EQ(NotificationManager::instance_->getNotificationLevel(), 3);
    NotificationManager::instance_->setNotificationLevel(c.level);
    CaptureStdout();
    CaptureStderr();
    c.send("text");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(Notifications(), c.notifications) << "level " << c.level;
  }
}

TEST(NotificationManager, CommandLineModeWritesPrefixedLinesToTheConsoleWhenAsked) {
  QueueManager::Init();
  NotificationManager::Init();
  NotificationManager* manager = NotificationManager::instance_;
  manager->setCliMode(true);

  CaptureStdout();
  CaptureStderr();
  logErrorMessage("hidden");
  logInfoMessage("hidden");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");

  manager->setShowConsoleOutput(true);
  CaptureStdout();
  CaptureStderr();
  logErrorMessage("bad");
  logWarningMessage("careful");
  logInfoMessage("note");
  logLogMessage("detail");
  logInfoMessage(std::string("cut\0here", 8));
  EXPECT_EQ(GetCapturedStderr(), "[ERROR] bad\n");
  EXPECT_EQ(GetCapturedStdout(), "[WARN] careful\n[INFO] note\n[LOG] detail\n[INFO] cut");
  EXPECT_TRUE(QueueManager::instance_->stdoutQueue.IsEmpty());
}

TEST(NotificationManager, CommandLineModeAppendsEveryKindToTheLogFile) {
  TempDir tree;
  std::string path = tree.Write("messages.log", "old content\n");
  NotificationManager::Init();
  NotificationManager* manager = NotificationManager::instance_;
  manager->setCliMode(true);
  manager->setLogOutput(path);
  EXPECT_TRUE(manager->isLogOpen());
  manager->setLogOutput((tree / "other.log"));  // one log file per run

  logErrorMessage("e");
  logWarningMessage("w");
  logInfoMessage("i");
  logLogMessage("l");
  manager->writeLog("raw");
  NotificationManager::Init();  // closes the file
  EXPECT_EQ(ReadFile(path), "[ERROR] e\n[WARN] w\n[INFO] i\n[LOG] l\nraw");
  EXPECT_FALSE(std::filesystem::exists((tree / "other.log")));

  NotificationManager::instance_->setLogOutput((tree / "missing/dir/x.log"));
  EXPECT_FALSE(NotificationManager::instance_->isLogOpen());
  NotificationManager::instance_->writeLog("nothing");
}
