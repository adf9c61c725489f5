#include "bridge/operations/compile_messages.h"

#include <cstdio>

namespace quorin {

namespace {

// JSON string escaping; bytes from 0x20 up are written unchanged.
void appendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
          out += code;
        } else {
          out += c;
        }
    }
  }
}

}  // namespace

void CompileMessages::add(const std::string& source, CompileMessage message) {
  bySource_[source].push_back(std::move(message));
}

std::string CompileMessages::toJson() const {
  std::string out = "{\"msgs\":[";
  bool firstSource = true;
  for (const auto& [source, messages] : bySource_) {
    if (!firstSource) out += ',';
    firstSource = false;
    out += "{\"Key\":\"";
    appendEscaped(out, source);
    out += "\",\"Value\":[";
    for (size_t i = 0; i < messages.size(); ++i) {
      const CompileMessage& m = messages[i];
      if (i) out += ',';
      out += "{\"Line\":" + std::to_string(m.line) + ",\"Column\":" + std::to_string(m.column) +
             ",\"Type\":" + std::to_string(m.type) + ",\"Message\":\"";
      appendEscaped(out, m.message);
      out += "\"}";
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

}  // namespace quorin
