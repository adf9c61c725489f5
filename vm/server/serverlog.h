// The server's trace blocks, its error log with size rotation, the engine's
// build text and the accessors of a few process settings. Any thread may
// call them.
#pragma once

class tPublicEnvAbs;

// Prints a framed trace block through the console hook; nothing when
// `enabled` is false. The head names the environment's computer and user
// unless it is null or being deleted.
void LogTrace(const char* text, tPublicEnvAbs* env, bool enabled);

// Appends one record (73 asterisks, CR LF, the build text, the text, CR LF)
// to the file; `truncate` empties it first. With a maximum size other than
// 0, a file at least that large first moves to the same name with ".bak"
// (the previous backup is deleted); when the move fails the record is still
// appended to the file. False (and a log line) when the file cannot be
// opened or created. Calls for all files are serialised.
bool LogError(const char* path, const char* text, bool truncate, int maxSize);

// "7.00.210324P-" followed by the compile date as YYYYMMDD; the same text
// at the same address on every call.
const char* GetQBBuild();

// The server INI file name buffer (1,024 characters) the environment
// start-up fills.
char* IniName();

// The server listener's port (0 without a listener) and whether the main
// listener port is a TLS port.
int GetRemoteServerPort();
bool GetRemoteServerPortSSL();

// Placeholder: the base library's remote file system flag replaces this; it is never set here.
extern bool isFSRemote;
