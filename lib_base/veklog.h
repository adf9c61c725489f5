// The engine's server log lines, handed to the host's log hook.
#pragma once

#include "lib_base/hosthooks.h"

// Levels the host's log routing expects with each line.
enum eVekLogLevel { vlFatal = 0, vlError = 3, vlWarn = 4, vlInfo = 8 };

// One server log line: channel "logmsg", category 16 (the server), no thread
// and no context. The format carries its own "[WARN ][SERVER]"-style prefix.
template <typename... Args>
inline int vekLog(eVekLogLevel level, const char* format, Args... args) {
  return veklogmsg("logmsg", 16, level, -1, nullptr, 0, 0, format, args...);
}
