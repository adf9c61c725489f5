// The shell is started with posix_spawn and only that child is waited for:
// nothing swaps the process's SIGCHLD action, so other threads waiting for
// children of their own keep their statuses. Every descriptor the server
// opens is close-on-exec, so the shell inherits none of them.
#include "vm/server/runcommand.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/server/initglbs.h"

extern char** environ;

namespace {

constexpr int kRuns = 20;
constexpr useconds_t kNoMemoryPause = 500000;

// Starts the shell and waits for it: the wait status, or -1 with errno set.
int RunShell(const tString& line) {
  char sh[] = "/bin/sh";
  char dashC[] = "-c";
  char* argv[] = {sh, dashC, const_cast<char*>(line.Str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, sh, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    errno = rc;
    return -1;
  }
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid, &status, 0);
  } while (done == -1 && errno == EINTR);
  return done == pid ? status : -1;
}

tString RunCommandLine(const tString& command, const char* folder) {
  if (!folder || !*folder) return command;
  // Single quotes keep every character but the quote itself, which becomes
  // '\''. A leading dash would read as an option of cd, so such a relative
  // folder is written ./-name.
  tString line("cd '");
  if (*folder == '-') line += "./";
  for (const char* p = folder; *p; ++p) {
    if (*p == '\'')
      line += "'\\''";
    else
      line += *p;
  }
  // "&&": a folder that cannot be entered never runs the command elsewhere.
  line += "' && ";
  line += command;
  return line;
}

}  // namespace

int RunCommandLinux(const tString& command, const char* folder) {
  tCSLocker hold(csRunCommand);
  const tString line = RunCommandLine(command, folder);
  int status = -1;
  for (int run = 1;; ++run) {
    status = RunShell(line);
    if (status != -1 || errno != ENOMEM) break;
    usleep(kNoMemoryPause);
    if (run == kRuns) break;
  }
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 127) status = -1;
  if (status == -1) {
    const int error = errno;
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%u%s%d%s%s%s", vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] System Call Failed, Errno: ").Str(), error, vekTr(" Description: ").Str(), strerror(error), " \n");
  }
  return status;
}
