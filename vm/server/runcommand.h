// The server's shell command runner: one command line through /bin/sh,
// optionally in a folder, one at a time in the whole process (under
// csRunCommand); the caller blocks for the whole run.
#pragma once

#include "lib_base/stringz.h"

// -1 when the command could not be run (no shell, or the shell's exit code
// 127: command not found), with a logged warning; else the wait status,
// the exit code in bits 8 to 15. With a folder (not null, not empty) the
// command runs only after a successful cd into it; the folder reaches cd as
// one word whatever characters it holds. The command itself is the
// caller's, run as given.
int RunCommandLinux(const tString& command, const char* folder);
