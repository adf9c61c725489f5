// Keys of the engine's hash maps: one value of ten kinds with a cached hash.
//
//   kind  value                               hash                  equal when
//   0     plain C string (not owned)          PartowHash::hash      same pointer, or equal texts
//   1, 9  shared text (tString, not owned)    hash_data over bytes  both present, same bytes
//   2     double                              hash_data, 8 bytes    numbers compare equal
//   3     long double, 16 bytes               hash_data, 16 bytes   numbers compare equal
//   4,5,8 pointer or integer                  the word itself       same word
//   6     no value                            0                     always
//   7     the empty-slot marker               0, cache cleared      always
//   other (deleted-slot marker and the like)  0                     same kind
//
// The kind is the low five bits of the tag, read as a signed number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib_base/partowhash.h"
#include "lib_base/stringz.h"

struct sh_variant {
  enum : int { kCString = 0, kText = 1, kNumber = 2, kLongDouble = 3, kWord = 4, kNone = 6, kEmpty = 7,
               kText2 = 9, kDeleted = 10 };

  static sh_variant Marker(int kind) {
    sh_variant key;
    key.tag = static_cast<unsigned char>(kind & 31);
    return key;
  }
  static sh_variant CString(const char* text) {
    sh_variant key = Marker(kCString);
    key.word = reinterpret_cast<uintptr_t>(text);
    return key;
  }
  static sh_variant Text(const tString* text, int kind = kText) {
    sh_variant key = Marker(kind);
    key.word = reinterpret_cast<uintptr_t>(text);
    return key;
  }
  static sh_variant Number(double number) {
    sh_variant key = Marker(kNumber);
    memcpy(key.bytes, &number, sizeof number);
    return key;
  }
  // The bytes behind the 10-byte value stay zero, so that equal dates hash
  // alike.
  static sh_variant LongDouble(long double number) {
    sh_variant key = Marker(kLongDouble);
    memcpy(key.bytes, &number, sizeof number < 10 ? sizeof number : 10);
    return key;
  }
  static sh_variant Word(uintptr_t value, int kind = kWord) {
    sh_variant key = Marker(kind);
    key.word = value;
    return key;
  }

  int kind() const { return static_cast<signed char>(static_cast<unsigned char>(tag << 3)) >> 3; }
  const char* cString() const { return reinterpret_cast<const char*>(word); }
  const tString* text() const { return reinterpret_cast<const tString*>(word); }
  double number() const {
    double d;
    memcpy(&d, bytes, sizeof d);
    return d;
  }
  long double longDouble() const {
    long double d = 0;
    memcpy(&d, bytes, sizeof d < 10 ? sizeof d : 10);
    return d;
  }

  bool operator==(const sh_variant& other) const;

  union {
    uintptr_t word;
    unsigned char bytes[16];
  };
  unsigned char tag = kEmpty;
  mutable uint64_t hash = 0;  // 0: not computed

  sh_variant() { memset(bytes, 0, sizeof bytes); }
};

inline bool sh_variant::operator==(const sh_variant& other) const {
  const int k = kind();
  if (k != other.kind()) return false;
  switch (k) {
    case kCString:
      if (cString() == other.cString()) return true;
      return cString() && other.cString() && strcmp(cString(), other.cString()) == 0;
    case kText:
    case kText2:
      return text() && other.text() && text()->Len() == other.text()->Len() &&
             memcmp(text()->Str(), other.text()->Str(), static_cast<size_t>(text()->Len())) == 0;
    case kNumber:
      return number() == other.number();
    case kLongDouble:
      return longDouble() == other.longDouble();
    case kWord:
    case 5:
    case 8:
      return word == other.word;
    default:
      return true;
  }
}

struct sh_hash {
  size_t operator()(const sh_variant& key) const {
    if (key.hash) return static_cast<size_t>(key.hash);
    uint64_t h = 0;
    switch (key.kind()) {
      case sh_variant::kCString:
        h = PartowHash::hash(key.cString());
        break;
      case sh_variant::kText:
      case sh_variant::kText2:
        if (key.text()) h = PartowHash::hash_data(key.text()->Str(), static_cast<size_t>(key.text()->Len()));
        break;
      case sh_variant::kNumber:
        h = PartowHash::hash_data(key.bytes, 8);
        break;
      case sh_variant::kLongDouble:
        h = PartowHash::hash_data(key.bytes, 16);
        break;
      case sh_variant::kWord:
      case 5:
      case 8:
        h = key.word;
        break;
      case sh_variant::kEmpty:
        key.hash = 0;
        return 0;
      default:
        return 0;
    }
    key.hash = h;
    return static_cast<size_t>(h);
  }
};

struct sh_eq {
  bool operator()(const sh_variant& a, const sh_variant& b) const { return a == b; }
};
