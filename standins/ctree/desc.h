// The engine's own copies of what callers describe: a file with its indexes
// (from an `ifil`) and a field list (from DATOBJ entries), their stored forms
// inside a data file, and the self-contained blocks GETIFIL and GETDODA hand out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/ctree/ctreeapi.h"

namespace ctsi {

// Limits of what a description may hold; larger ones are refused as not usable.
constexpr int kMaxIndexes = 255;
constexpr int kMaxSegments = 64;
constexpr int kMaxKeyLength = 1024;
constexpr int kMaxFields = 4096;
constexpr int32_t kMaxRecordLength = 64 * 1024 * 1024;

struct SegDef {
  int16_t off = 0, len = 0, mode = 0;
  bool operator==(const SegDef&) const = default;
};

struct IdxDef {
  int16_t keylen = 0, keytyp = 0, keydup = 0, nulkey = 0, empchr = 0;
  std::vector<SegDef> segs;
  std::optional<std::string> ridx, aidx;  // null stays null
  int SegmentBytes() const;               // the sum of the segment lengths
};

struct Desc {
  std::string pfilnam;
  int32_t reclen = 0, dxtdsiz = 0, dfilmod = 0, ixtdsiz = 0, ifilmod = 0;
  std::vector<IdxDef> idx;
};

// One field of the field list with the offset the engine gave it.
struct Field {
  std::string name;
  uint16_t type = 0, len = 0, dec = 0;
  int32_t off = 0;
};
using Doda = std::vector<Field>;

// Copies a caller's description; nullopt when it is not usable (null where a
// pointer is needed, counts or lengths beyond the limits).
std::optional<Desc> DescFromIfil(const ifil* in);
std::optional<IdxDef> IdxFromIidx(const iidx& in);

// Stored form inside a data file, and back (nullopt for damaged bytes).
std::string DescToBlob(const Desc& d);
std::optional<Desc> DescFromBlob(std::string_view blob);

// GETIFIL's block: an ifil, its iidx and iseg arrays and every name, all
// inside the block (pointers point into it). `fileNo` fills dfilno and tfilno.
size_t IfilBlockSize(const Desc& d);
void WriteIfilBlock(const Desc& d, int16_t fileNo, void* block);

// The field list from DATOBJ entries, laid out: numeric fields aligned to their
// size, character and logical fields unaligned, memo fields without a place.
// nullopt when an entry is not usable (no name, a type without a size).
std::optional<Doda> DodaFromEntries(const DATOBJ* entries, int count);
std::string DodaToBlob(const Doda& d);
std::optional<Doda> DodaFromBlob(std::string_view blob);
// GETDODA's block: the entries, a zero entry, then the names.
size_t DodaBlockSize(const Doda& d);
void WriteDodaBlock(const Doda& d, void* block);

// The bytes a field of this type takes in the fixed part (0: none or unknown).
int FieldSize(uint16_t type, uint16_t len);

// Signature of an index's content: what its keys are made of.
std::string IndexSignature(const IdxDef& x);

}  // namespace ctsi
