// Program entry of norels: reads the command line, sets up the log and the
// process-wide managers, and runs the execution mode the command line names.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QCoreApplication>

#include "orvanels/config.h"
#include "orvanels/connection_manager.h"
#include "orvanels/dezmo_cli.h"
#include "orvanels/log.h"
#include "orvanels/log_backend.h"
#include "orvanels/lsp.h"
#include "orvanels/notification_manager.h"
#include "orvanels/options.h"
#include "orvanels/orvanels.h"
#include "orvanels/platform.h"
#include "orvanels/queue_manager.h"
#include "orvanels/recorder.h"
#include "orvanels/security_manager.h"

namespace {

// Sleeps the whole time, also when a signal interrupts the sleep.
void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::optional<std::string> OptionValue(bool present, const QString& value) {
  if (!present) return std::nullopt;
  return value.toStdString();
}

void SetUpLog(const LSOptions& options) {
  lslog::SetUpSinks(options.hasVerbose(), OptionValue(options.hasLogfile(), options.logfile()),
                    OptionValue(options.hasLogfileAppend(), options.logfileAppend()));
}

[[noreturn]] void RunLanguageServer(const LSOptions& options, const char* programPath) {
  PlatformInit();
  if (options.hasRecord()) EnableRecording(options.record().toStdString());
  if (options.hasCheckSM()) SecurityManager::checkRsaInit();

  ConnectionManager* settings = ConnectionManager::instance_;
  if (options.hasEnableAutoComplete()) {
    // A bad value keeps the default mode rather than stopping the server.
    try {
      settings->setEnableAutoComplete(removeQuotes(options.enableAutoComplete()).toStdString());
    } catch (const std::exception& e) {
      LOG_ERROR("%s", e.what());
    }
  }
  if (options.hasNotificationLevel())
    settings->setNotificationLevel(removeQuotes(options.notificationLevel()).toStdString());
  if (options.hasFsEncoding()) settings->setFSEncoding(removeQuotes(options.fsEncoding()).toStdString());
  if (options.hasIncludes()) settings->setIncludes(removeQuotes(options.includes()).toStdString());
  if (options.hasLinter()) settings->setEnableLinter(removeQuotes(options.linter()).toStdString());

  LanguageServerMain(programPath);
}

// The script client, the pre-compile mode and the legacy client: the result
// of the client's run, -1 when it threw.
int RunCommandLineClient(const LSOptions& options) {
  NotificationManager::instance_->setCliMode(true);
  auto client = std::make_unique<dezmoCli>();
  int result;
  try {
    switch (options.executeMode()) {
      case LSExecuteMode_Cli:
        client->readScript(options.scriptFile().toStdString());
        break;
      case LSExecuteMode_Qbpre:
        client->parseCliArguments(options.qbpreArguments().toStdString());
        break;
      default:
        client->parseCliArguments(options.dezmoCliArguments().toStdString());
        break;
    }
    result = client->process();
    std::printf("\n");
  } catch (const std::exception& e) {
    NotificationManager::instance_->setShowConsoleOutput(true);
    logErrorMessage(e.what());
    result = -1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("PATH")) LOG_WARNING("The \"PATH\" environment variable is not set. Formatting will not work.");

  auto app = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setApplicationName("DEZMO-LS");
  QCoreApplication::setApplicationVersion("1.2.30");

  g_config = new Config();
  TraceMe();

  QStringList arguments = QCoreApplication::arguments();
  if (const char* logFile = std::getenv("ORVANE_LS_LOG_FILE")) {
    std::printf("[DEPRECATED] Use --log-file option.\n");
    std::fflush(stdout);
    arguments << "--log-file" << QString::fromLocal8Bit(logFile);
    orvane_lsp::debugLog = true;
  }

  auto options = std::make_unique<LSOptions>();
  int parsed = options->parseCommandLine(arguments);
  if (options->hasWaitForAttach()) SleepMilliseconds(options->waitForAttach());

  switch (parsed) {
    case LSOptions::Error:
      std::printf("%s\n", options->helpText().constData());
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", options->errorText().constData());
      return 255;
    case LSOptions::Help:
      std::printf("%s\n", options->helpText().constData());
      return 254;
    case LSOptions::Version:
      options->showVersion();
    default:
      break;
  }

  SetUpLog(*options);

  QueueManager::Init();
  ConnectionManager::Init();
  SecurityManager::Init();
  NotificationManager::Init();

  if (options->executeMode() == LSExecuteMode_LanguageServer) RunLanguageServer(*options, argv[0]);

  int result = RunCommandLineClient(*options);
  options.reset();
  app.reset();
  return result;
}
