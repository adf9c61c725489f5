#include "bridge/dap/protocol.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "bridge/dap/json_read.h"

namespace vscode_debug {

namespace detail {

int32_t readInt(const json& value) {
  constexpr auto lo = std::numeric_limits<int32_t>::min();
  constexpr auto hi = std::numeric_limits<int32_t>::max();
  switch (value.type()) {
    case json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case json::value_t::number_integer: {
      auto n = value.get<int64_t>();
      if (n >= lo && n <= hi) return static_cast<int32_t>(n);
      break;
    }
    case json::value_t::number_unsigned: {
      auto n = value.get<uint64_t>();
      if (n <= static_cast<uint64_t>(hi)) return static_cast<int32_t>(n);
      break;
    }
    case json::value_t::number_float: {
      double d = std::trunc(value.get<double>());
      if (d >= lo && d <= hi) return static_cast<int32_t>(d);
      break;
    }
    default:
      return value.get<int32_t>();  // raises the library's "type must be number" error
  }
  throw json::out_of_range::create(406, "number out of 32-bit range: " + value.dump(), &value);
}

void throwNotArray(const json& value) {
  throw json::type_error::create(302, std::string("type must be array, but is ") + value.type_name(), &value);
}

}  // namespace detail

using detail::optional;
using detail::required;
using nlohmann::json;

void to_json(json& j, const ProtocolMessage& m) {
  j = json::object();
  j["seq"] = m.seq;
  j["type"] = m.type;
}

void from_json(const json& j, ProtocolMessage& m) {
  required(j, "seq", m.seq);
  required(j, "type", m.type);
}

void from_json(const json& j, Request& r) {
  from_json(j, static_cast<ProtocolMessage&>(r));
  required(j, "command", r.command);
}

void Response::answer(const Request& request) {
  seq = request.seq;
  type = "response";
  request_seq = request.seq;
  success = true;
  command = request.command;
  message.clear();
}

void to_json(json& j, const Response& r) {
  to_json(j, static_cast<const ProtocolMessage&>(r));
  j["request_seq"] = r.request_seq;
  j["success"] = r.success;
  j["command"] = r.command;
  j["message"] = r.message;
}

void to_json(json& j, const Event& e) {
  to_json(j, static_cast<const ProtocolMessage&>(e));
  j["event"] = e.event;
}

void to_json(json& j, const Checksum& c) {
  j = json::object();
  j["algorithm"] = c.algorithm;
  j["checksum"] = c.checksum;
}

void from_json(const json& j, Checksum& c) {
  required(j, "algorithm", c.algorithm);
  required(j, "checksum", c.checksum);
}

void to_json(json& j, const Source& s) {
  j = json::object();
  if (!s.name.empty()) j["name"] = s.name;
  if (!s.path.empty()) j["path"] = s.path;
  if (s.sourceReference > 0) j["sourceReference"] = s.sourceReference;
  if (!s.presentationHint.empty()) j["presentationHint"] = s.presentationHint;
  if (!s.origin.empty()) j["origin"] = s.origin;
  if (!s.sources.empty()) j["sources"] = s.sources;
  if (!s.adapterData.empty()) j["adapterData"] = s.adapterData;
  if (!s.checksums.empty()) j["checksums"] = s.checksums;
}

namespace {

// "sources" nests records of the same kind; the depth is bounded so that a
// crafted request cannot exhaust the stack.
void readSource(const json& j, Source& s, int depth) {
  if (depth > kMaxSourceNesting) throw std::length_error("source: \"sources\" nested too deeply");
  optional(j, "name", s.name);
  optional(j, "path", s.path);
  optional(j, "sourceReference", s.sourceReference);
  optional(j, "presentationHint", s.presentationHint);
  optional(j, "origin", s.origin);
  if (detail::has(j, "sources")) {
    const json& list = j.at("sources");
    if (!list.is_array()) detail::throwNotArray(list);
    std::vector<Source> sources(list.size());
    for (size_t i = 0; i < list.size(); ++i) readSource(list[i], sources[i], depth + 1);
    s.sources = std::move(sources);
  }
  optional(j, "checksums", s.checksums);
}

}  // namespace

void from_json(const json& j, Source& s) { readSource(j, s, 0); }

}  // namespace vscode_debug
