// Keys of the engine's hash maps: a kind in the low five bits and, for text
// keys, the text with its cached hash.
#pragma once

#include <cstddef>
#include <cstring>

#include "lib_base/partowhash.h"
#include "lib_base/stringz.h"

// Placeholder: the environments' hash-map key (sh_variant, sh_hash, sh_eq with every key kind) replaces this file.
struct sh_variant {
  enum : unsigned { kText = 1, kDeleted = 6, kEmpty = 7 };

  static sh_variant Marker(unsigned kind) {
    sh_variant key;
    key.kind = kind;
    return key;
  }
  // A text key: compared byte for byte, its hash computed anew.
  static sh_variant Text(const tString* text) {
    sh_variant key;
    key.kind = kText;
    key.text = text;
    return key;
  }

  bool operator==(const sh_variant& other) const {
    if ((kind & 31) != (other.kind & 31)) return false;
    if ((kind & 31) != kText) return true;  // markers equal markers of their kind
    return text->Len() == other.text->Len() &&
           memcmp(text->Str(), other.text->Str(), static_cast<size_t>(text->Len())) == 0;
  }

  unsigned kind = kEmpty;
  const tString* text = nullptr;
  mutable unsigned hash = 0;  // 0: not computed
};

// The key's cached hash; a text key's is computed with PartowHash over its bytes.
struct sh_hash {
  size_t operator()(const sh_variant& key) const {
    if (key.hash) return key.hash;
    if ((key.kind & 31) != sh_variant::kText || !key.text) return 0;
    key.hash = PartowHash::hash_data(key.text->Str(), static_cast<size_t>(key.text->Len()));
    return key.hash;
  }
};

struct sh_eq {
  bool operator()(const sh_variant& a, const sh_variant& b) const { return a == b; }
};
