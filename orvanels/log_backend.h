// The log's backend, for program entry (sink set-up) and tests (capture).
// Kept apart from log.h so that only these include spdlog.
#pragma once

#include <memory>

#include <spdlog/logger.h>

#include "orvanels/log.h"

namespace lslog {

// The one logger behind Printf/Write. Replacing its sinks or its level
// changes where every later line goes.
spdlog::logger& Backend();

spdlog::level::level_enum ToSpdlog(Level level);

}  // namespace lslog
