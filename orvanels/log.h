// The language server's log. Every unit logs through these calls; the sinks
// (standard error, the log files) are set up once by program entry through
// log_backend.h. Until then lines of warning level and above go to standard
// error, never to standard output, which carries the protocol.
#pragma once

#include <string>
#include <string_view>

namespace lslog {

// Lower is more severe. Info is the normal level; 1..9 are verbosity levels
// that only a log file with a high threshold receives.
enum class Level : int { Fatal = -3, Error = -2, Warning = -1, Info = 0, Verbose = 1, Max = 9 };

// Whether a line at `level` would reach any sink (lets callers skip
// formatting work).
bool Enabled(Level level);

// Writes one printf-style line at `level`.
void Printf(Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes one line at `level`, as is.
void Write(Level level, std::string_view text);

// The calling thread's name in log lines.
void SetThreadName(std::string_view name);
const std::string& ThreadName();

}  // namespace lslog

#define LOG_FATAL(...) ::lslog::Printf(::lslog::Level::Fatal, __VA_ARGS__)
#define LOG_ERROR(...) ::lslog::Printf(::lslog::Level::Error, __VA_ARGS__)
#define LOG_WARNING(...) ::lslog::Printf(::lslog::Level::Warning, __VA_ARGS__)
#define LOG_INFO(...) ::lslog::Printf(::lslog::Level::Info, __VA_ARGS__)
