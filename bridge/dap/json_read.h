// Reading rules shared by every adapter record reader. Internal to bridge/dap:
// it pulls in the whole JSON library, so only the record .cpp files include it.
//
// - A required key is taken with at(): a missing key raises the library's
//   out_of_range 403, a value that is no object its type_error 304.
// - An optional key is read only when the value is an object holding it.
// - Integers are 32-bit: any JSON number (a fraction cut toward zero) or a
//   boolean (1 or 0); a number outside the 32-bit range is refused rather
//   than wrapped or converted with undefined behaviour.
// - Texts accept only strings, flags only booleans, lists only arrays.
#pragma once

#include <nlohmann/json.hpp>

#include "bridge/dap/protocol.h"

#include <string>
#include <vector>

namespace vscode_debug::detail {

using nlohmann::json;

int32_t readInt(const json& value);

inline bool has(const json& object, const char* key) { return object.is_object() && object.contains(key); }

[[noreturn]] void throwNotArray(const json& value);

inline void readValue(const json& value, int32_t& out) { out = readInt(value); }
inline void readValue(const json& value, std::vector<int32_t>& out) {
  if (!value.is_array()) throwNotArray(value);
  std::vector<int32_t> list;
  list.reserve(value.size());
  for (const json& element : value) list.push_back(readInt(element));
  out = std::move(list);
}
// Texts, flags, records and lists of records: the library's own conversion,
// which calls the record readers element by element on fresh records.
template <typename T>
void readValue(const json& value, T& out) {
  out = value.template get<T>();
}

template <typename T>
void required(const json& object, const char* key, T& out) {
  readValue(object.at(key), out);
}

template <typename T>
void optional(const json& object, const char* key, T& out) {
  if (!object.is_object()) return;
  auto it = object.find(key);
  if (it != object.end()) readValue(*it, out);
}

// A request record: the Request keys, then "arguments" (required) read into
// a fresh record, which replaces the request's arguments.
template <typename R>
void readRequestWithArguments(const json& j, R& request) {
  from_json(j, static_cast<Request&>(request));
  required(j, "arguments", request.arguments);
}

}  // namespace vscode_debug::detail
