// A named symbol and where it is, as document and workspace symbol replies
// carry it. Written only: the server never reads one back.
#pragma once

#include <cstdint>
#include <string_view>

#include "orvanels/lsp.h"

// The protocol's symbol kinds.
enum class lsSymbolKind : uint8_t {
  Unknown = 0,
  File = 1,
  Module = 2,
  Namespace = 3,
  Package = 4,
  Class = 5,
  Method = 6,
  Property = 7,
  Field = 8,
  Constructor = 9,
  Enum = 10,
  Interface = 11,
  Function = 12,
  Variable = 13,
  Constant = 14,
  String = 15,
  Number = 16,
  Boolean = 17,
  Array = 18,
  Object = 19,
  Key = 20,
  Null = 21,
  EnumMember = 22,
  Struct = 23,
  Event = 24,
  Operator = 25,
  TypeParameter = 26,
};
inline void Reflect(Writer& visitor, lsSymbolKind& value) {
  uint8_t number = static_cast<uint8_t>(value);
  Reflect(visitor, number);
}

// The names are views: the texts belong to whoever builds the reply and must
// outlive its writing. An empty name is written as "", never left out.
struct lsSymbolInformation {
  std::string_view name;
  lsSymbolKind kind = lsSymbolKind::Unknown;
  lsLocation location;
  std::string_view containerName;
};
REFLECT_STRUCT(lsSymbolInformation, name, kind, location, containerName)
