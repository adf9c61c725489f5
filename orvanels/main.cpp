// Program entry of norels: reads the command line and runs the execution
// mode it names.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/options.h"
#include "orvanels/platform.h"

namespace {

// Sleeps the whole time, also when a signal interrupts the sleep.
void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Runs the mode the command line selected and gives the exit status.
// Only the option handling exists so far; the modes report that they are
// not available.
int RunExecutionMode(const LSOptions& options) {
  switch (options.executeMode()) {
    case LSExecuteMode_LanguageServer:
      std::fprintf(stderr, "norels: the language-server mode is not available yet\n");
      break;
    case LSExecuteMode_Cli:
      std::fprintf(stderr, "norels: the cli mode is not available yet (script file: %s)\n",
                   options.scriptFile().toUtf8().constData());
      break;
    case LSExecuteMode_Qbpre:
      std::fprintf(stderr, "norels: the qbpre mode is not available yet (arguments: %s)\n",
                   options.qbpreArguments().toUtf8().constData());
      break;
    default:
      std::fprintf(stderr, "norels: the dezmo-cli mode is not available yet\n");
      break;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("PATH")) LOG_WARNING("The \"PATH\" environment variable is not set. Formatting will not work.");

  QCoreApplication app(argc, argv);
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

  LSOptions options;
  int parsed = options.parseCommandLine(arguments);
  if (options.hasWaitForAttach()) SleepMilliseconds(options.waitForAttach());

  switch (parsed) {
    case LSOptions::Error:
      std::printf("%s\n", options.helpText().constData());
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", options.errorText().constData());
      return 255;
    case LSOptions::Help:
      std::printf("%s\n", options.helpText().constData());
      return 254;
    case LSOptions::Version:
      options.showVersion();
    default:
      break;
  }

  return RunExecutionMode(options);
}
