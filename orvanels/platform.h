// The operating-system layer of the language server. Every function is safe
// to call from any thread.
#pragma once

#include <optional>
#include <string>

#include "orvanels/absolute_path.h"

void PlatformInit();
void FreeUnusedMemory();

// The running executable, links and relative parts resolved.
AbsolutePath GetExecutablePath();

// The absolute form of `path` ("." and ".." folded, doubled slashes dropped,
// symbolic links kept). With `ensureExists`, every component must exist and
// all but the last must be folders. Empty on failure, errno telling why.
// `flag` has no effect on this platform.
std::optional<AbsolutePath> NormalizePath(const std::string& path, bool ensureExists = true, bool flag = true);

// A new folder "/tmp/dodavi-XXXXXX"; empty when it cannot be made.
std::optional<AbsolutePath> TryMakeTempDirectory();

// Names the calling thread in the log and in the operating system (which
// may refuse a long name; the log keeps it).
void SetCurrentThreadName(const std::string& name);

// Whether the entry itself (not followed) is a symbolic link.
bool IsSymLink(const std::string& path);

// Ends the process with `status` at once, from any thread: standard output
// and the log are flushed first, but no static destructor runs (other threads
// may still be using what they would destroy).
[[noreturn]] void ExitProcess(int status);

// The calling thread's call stack, one frame per line, for warnings.
std::string CurrentStackTrace();

// With DODAVI_TRACEME set, stops the process (SIGTSTP) so that a debugger
// can attach; it goes on when continued.
void TraceMe();
