// Captures the language server's log lines for a test's lifetime.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "orvanels/log_backend.h"

class LogCapture {
 public:
  LogCapture() : saved_(lslog::Backend().sinks()), savedLevel_(lslog::Backend().level()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    sink->set_pattern("%v");
    lslog::Backend().sinks() = {sink};
    lslog::Backend().set_level(spdlog::level::trace);
  }
  ~LogCapture() {
    lslog::Backend().sinks() = saved_;
    lslog::Backend().set_level(savedLevel_);
  }

  std::string Text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
  std::vector<spdlog::sink_ptr> saved_;
  spdlog::level::level_enum savedLevel_;
};
