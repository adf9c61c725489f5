#include "bridge/dap/input_loop.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <istream>
#include <string>

#include "bridge/dap/handlers.h"
#include "bridge/dap/output.h"

namespace vscode_debug {

namespace {

constexpr std::string_view kLengthHeader = "Content-Length: ";
constexpr size_t kReadChunk = 1 << 20;

// Only ASCII white space: bytes 0x80 and above never count.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// A header line longer than this keeps only its first bytes: the rest is read
// and dropped, so a line without end cannot exhaust memory.
constexpr size_t kMaxHeaderLine = 64 * 1024;

// One line without its line feed. A read interrupted by a signal drops the
// partial line and reads again; end of input hands over what was read.
void readLine(std::istream& in, std::string& line) {
  line.clear();
  char c;
  while (true) {
    errno = 0;
    if (!in.get(c)) {
      if (errno == EINTR) {
        in.clear();
        line.clear();
        continue;
      }
      return;
    }
    if (c == '\n') return;
    if (line.size() < kMaxHeaderLine) line.push_back(c);
  }
}

enum class HeaderEnd { Body, BadLength };

// Reads one header block. `length` is the last length header's value, 0 when
// the block had none.
HeaderEnd readHeaders(std::istream& in, uint64_t& length, std::string& badValue) {
  std::string line;
  while (true) {
    readLine(in, line);
    if (line.compare(0, kLengthHeader.size(), kLengthHeader) == 0) {
      std::string_view value = std::string_view(line).substr(kLengthHeader.size());
      auto parsed = parseContentLength(value);
      if (!parsed) {
        badValue = std::string(trimmed(value).substr(0, 40));
        return HeaderEnd::BadLength;
      }
      length = *parsed;
    } else if (trimmed(line).empty()) {
      return HeaderEnd::Body;
    }
    if (!in.good()) return HeaderEnd::Body;
  }
}

// Reads the body in chunks, so a sender that announces much and sends little
// costs no more memory than it sent.
bool readBody(std::istream& in, uint64_t length, std::string& body) {
  body.clear();
  while (body.size() < length) {
    size_t have = body.size();
    size_t want = static_cast<size_t>(std::min<uint64_t>(length - have, kReadChunk));
    body.resize(have + want);
    in.read(body.data() + have, static_cast<std::streamsize>(want));
    if (static_cast<size_t>(in.gcount()) != want) return false;
  }
  return true;
}

}  // namespace

std::optional<uint32_t> parseContentLength(std::string_view value) {
  value = trimmed(value);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty() || value.front() < '0' || value.front() > '9') return std::nullopt;
  uint32_t number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

bool dispatch(const HandlerTable& table, const char* body, size_t size) {
  try {
    std::string text(body, size);
    auto message = nlohmann::json::parse(text);
    const std::string& command = message.at("command").get_ref<const std::string&>();
    auto it = table.handlers.find(command);
    if (it == table.handlers.end()) return true;
    it->second->handle(text);
    return true;
  } catch (...) {
    return false;  // not JSON, no string "command", or the handler failed
  }
}

void inputLoop(std::istream& in, Logger& logger, const HandlerTable& table, const bool& stopRequested) {
  std::string body;
  while (in.good()) {
    uint64_t length = 0;
    std::string badValue;
    if (readHeaders(in, length, badValue) == HeaderEnd::BadLength) {
      logger.log("Invalid Content-Length value \"" + badValue + "\": input ends here.\n");
      return;
    }
    if (length == 0) continue;
    if (length > kMaxContentLength) {
      logger.log("Content-Length " + std::to_string(length) + " exceeds the limit of " +
                 std::to_string(kMaxContentLength) + " bytes: message skipped.\n");
      in.ignore(static_cast<std::streamsize>(length));
      if (static_cast<uint64_t>(in.gcount()) != length) return;
      continue;
    }
    if (!readBody(in, length, body)) return;
    if (!dispatch(table, body.data(), body.size())) logger.log("JSON dispatch failed!\n");
    if (stopRequested) return;
  }
}

}  // namespace vscode_debug
