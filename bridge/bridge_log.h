// The bridge's log: one file per process in the temporary folder (see
// log_file.h), one line per record:
//   "[" thread id "][" dd-mm-YYYY HH:MM:SS.ffffff "] - " message
// Every subsystem of the bridge logs through these; any thread may call them.
#pragma once

#include <string>

namespace quorin {

inline constexpr unsigned long long kLogRotationSize = 10485760;  // 10 MiB

// Installs the log file sink in the process-wide logging core; call once,
// before the first record.
void initLogging();

void logFileInfo(const std::string& text);
void logFileError(const std::string& text);

}  // namespace quorin
