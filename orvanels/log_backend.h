// The log's backend, for program entry (sink set-up) and tests (capture).
// Kept apart from log.h so that only these include spdlog.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <spdlog/logger.h>

#include "orvanels/log.h"

namespace lslog {

// The one logger behind Printf/Write. Replacing its sinks or its level
// changes where every later line goes.
spdlog::logger& Backend();

spdlog::level::level_enum ToSpdlog(Level level);

// Replaces the start-up sinks: standard error receives errors and worse
// (only fatal lines when `quiet`); `truncatedFile` (emptied first) and
// `appendedFile` receive every level. Lines carry no preamble and are
// flushed as written. Files are opened owner-only (OpenPrivateFile); a file
// that cannot be opened, a symbolic link or another owner's file, is
// reported on standard error and left out.
void SetUpSinks(bool quiet, const std::optional<std::string>& truncatedFile,
                const std::optional<std::string>& appendedFile);

}  // namespace lslog
