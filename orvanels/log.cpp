#include "orvanels/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "orvanels/log_backend.h"
#include "orvanels/platform.h"

namespace lslog {
namespace {

std::shared_ptr<spdlog::logger> MakeDefault() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  auto logger = std::make_shared<spdlog::logger>("norels", sink);
  logger->set_pattern("%v");
  logger->set_level(spdlog::level::warn);
  logger->flush_on(spdlog::level::trace);
  return logger;
}

thread_local std::string t_threadName;

// A log file opened owner-only by OpenPrivateFile; closed with the sink.
class PrivateFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit PrivateFileSink(FILE* file) : file_(file) {}
  ~PrivateFileSink() override { std::fclose(file_); }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::fwrite(formatted.data(), 1, formatted.size(), file_);
  }
  void flush_() override { std::fflush(file_); }

 private:
  FILE* file_;
};

}  // namespace

spdlog::logger& Backend() {
  static std::shared_ptr<spdlog::logger> logger = MakeDefault();
  return *logger;
}

spdlog::level::level_enum ToSpdlog(Level level) {
  switch (level) {
    case Level::Fatal: return spdlog::level::critical;
    case Level::Error: return spdlog::level::err;
    case Level::Warning: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Verbose: return spdlog::level::debug;
    default: return spdlog::level::trace;
  }
}

bool Enabled(Level level) { return Backend().should_log(ToSpdlog(level)); }

void Write(Level level, std::string_view text) {
  Backend().log(ToSpdlog(level), "{}", text);
}

void Printf(Level level, const char* format, ...) {
  if (!Enabled(level)) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
  }
  va_end(args);
  Write(level, text);
}

void SetUpSinks(bool quiet, const std::optional<std::string>& truncatedFile,
                const std::optional<std::string>& appendedFile) {
  spdlog::logger& logger = Backend();
  auto errors = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  errors->set_level(quiet ? spdlog::level::critical : spdlog::level::err);
  std::vector<spdlog::sink_ptr> sinks{errors};
  spdlog::level::level_enum threshold = errors->level();

  auto addFile = [&](const std::string& path, bool truncate) {
    std::string error;
    FILE* opened = OpenPrivateFile(path, truncate, &error);
    if (!opened) {
      std::fprintf(stderr, "Cannot open the log file %s: %s\n", path.c_str(), error.c_str());
      return;
    }
    auto file = std::make_shared<PrivateFileSink>(opened);
    file->set_level(ToSpdlog(Level::Max));
    sinks.push_back(file);
    threshold = ToSpdlog(Level::Max);
  };
  if (truncatedFile) addFile(*truncatedFile, true);
  if (appendedFile) addFile(*appendedFile, false);

  logger.sinks() = std::move(sinks);
  logger.set_pattern("%v");
  logger.set_level(threshold);
  logger.flush_on(spdlog::level::trace);
}

void SetThreadName(std::string_view name) { t_threadName = name; }
const std::string& ThreadName() { return t_threadName; }

}  // namespace lslog
