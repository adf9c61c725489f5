// Keys of an index as the engine keeps them: every segment's bytes turned into
// a form whose byte order is the key order, so that the store compares keys as
// plain bytes. Duplicates are told apart by the record position, kept beside
// the key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "standins/ctree/desc.h"

namespace ctsi {

// The field list's type at each offset, for segments compared by field type.
using FieldTypes = std::unordered_map<int32_t, uint16_t>;
FieldTypes FieldTypesOf(const Doda& doda);

// The key of a record (missing bytes of a short record count as zeros).
std::string RecordKey(const IdxDef& x, const FieldTypes& types, std::string_view rec);

// A caller's search target: the segments in record form, one after the other.
// Nothing after them is read: callers hand over buffers just long enough for
// the segments, or with stale bytes where a record position would go, so a
// search always means every record of the key.
std::string TargetKey(const IdxDef& x, const FieldTypes& types, const uint8_t* target);

}  // namespace ctsi
