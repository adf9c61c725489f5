// Envelope records shared by every adapter message (request, response, event)
// and the source record with its checksums. Readers (from_json) and writers
// (to_json) are found by the JSON library through argument-dependent lookup.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vscode_debug {

struct ProtocolMessage {
  int32_t seq = 0;
  std::string type;
};
void to_json(nlohmann::json& j, const ProtocolMessage& m);
void from_json(const nlohmann::json& j, ProtocolMessage& m);

struct Request : ProtocolMessage {
  std::string command;
};
void from_json(const nlohmann::json& j, Request& r);

// A response is made from its request: seq and request_seq are the request's
// seq, success true, message empty; callers renumber seq where they must.
struct Response : ProtocolMessage {
  int32_t request_seq = 0;
  bool success = true;
  std::string command;
  std::string message;  // written even when empty

  void answer(const Request& request);
};
void to_json(nlohmann::json& j, const Response& r);

struct Event : ProtocolMessage {
  std::string event;

  Event() = default;
  explicit Event(std::string name) : ProtocolMessage{0, "event"}, event(std::move(name)) {}
};
void to_json(nlohmann::json& j, const Event& e);

struct Checksum {
  std::string algorithm;  // any text, not limited to the protocol's names
  std::string checksum;
};
void to_json(nlohmann::json& j, const Checksum& c);
void from_json(const nlohmann::json& j, Checksum& c);

struct Source {
  std::string name;
  std::string path;
  int32_t sourceReference = 0;
  std::string presentationHint;
  std::string origin;
  std::vector<Source> sources;
  std::string adapterData;  // written, never read
  std::vector<Checksum> checksums;
};
// Writes only the members that are set: texts when not empty, sourceReference
// when greater than 0, the lists when not empty.
void to_json(nlohmann::json& j, const Source& s);
// Reads the optional members; a value that is not an object gives a new
// record. Nested "sources" deeper than kMaxSourceNesting are refused.
void from_json(const nlohmann::json& j, Source& s);
inline constexpr int kMaxSourceNesting = 32;

}  // namespace vscode_debug
