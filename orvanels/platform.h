// The operating-system layer of the language server. Every function is safe
// to call from any thread.
#pragma once

#include <cstdio>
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

// Opens `path` for writing a file only its owner may read (the record and
// log files): a new file is made with mode 0600; a symbolic link at the last
// component is not followed; an existing file of another owner is refused;
// an existing file of the caller's is made owner-only and, with `truncate`,
// emptied (else written at its end). Null on refusal, `*error` telling why.
FILE* OpenPrivateFile(const std::string& path, bool truncate, std::string* error);

// Ends the process with `status` at once, from any thread: standard output
// and the log are flushed first, but no static destructor runs (other threads
// may still be using what they would destroy).
[[noreturn]] void ExitProcess(int status);

// The calling thread's call stack, one frame per line, for warnings.
std::string CurrentStackTrace();

// With DODAVI_TRACEME set, stops the process (SIGTSTP) so that a debugger
// can attach; it goes on when continued.
void TraceMe();
