// The adapter's way out: framed messages on standard output, log text on
// standard error, all under one lock.
//
// Thread use: writeFramed is called on the main thread (responses) and on the
// debug session's worker threads (events); log by the input loop. Every write
// takes the output lock and flushes before releasing it, so a frame is on the
// stream whole before anything else begins.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>
#include <mutex>
#include <string>

namespace vscode_debug {

class Logger {
 public:
  virtual ~Logger() = default;
  // Writes the text unchanged (no line feed added) to the log stream.
  virtual void log(const std::string& text) = 0;
};

class JSONOutput : public Logger {
 public:
  JSONOutput(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  JSONOutput(const JSONOutput&) = delete;
  JSONOutput& operator=(const JSONOutput&) = delete;

  // "Content-Length: <bytes>\r\n\r\n" followed by the text. A failed write is
  // lost without a report.
  void writeFramed(const std::string& json);
  void log(const std::string& text) override;

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::mutex lock_;
};

// The wire form of a message: compact, members in ascending key order,
// characters beyond ASCII as UTF-8 bytes; bytes that are not valid UTF-8 are
// replaced by U+FFFD instead of failing the write.
std::string serialize(const nlohmann::json& value);

}  // namespace vscode_debug
