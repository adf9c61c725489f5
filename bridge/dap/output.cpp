#include "bridge/dap/output.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace vscode_debug {

void JSONOutput::writeFramed(const std::string& json) {
  std::string frame = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n";
  frame += json;
  std::lock_guard<std::mutex> hold(lock_);
  out_.write(frame.data(), static_cast<std::streamsize>(frame.size()));
  out_.flush();
  out_.clear();  // a failed write is lost; later ones are still tried
}

void JSONOutput::log(const std::string& text) {
  std::lock_guard<std::mutex> hold(lock_);
  err_.write(text.data(), static_cast<std::streamsize>(text.size()));
  err_.flush();
  err_.clear();
}

std::string serialize(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vscode_debug
