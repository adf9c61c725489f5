#include "standins/ctree/keys.h"

#include "standins/ctree/bytes.h"

namespace ctsi {
namespace {

bool IntWidth(int len) { return len == 1 || len == 2 || len == 4 || len == 8; }

// Big-endian, so that byte order is numeric order; `flipSign` moves negative
// numbers below the positive ones.
void AppendInteger(std::string& out, const uint8_t* p, int len, bool flipSign) {
  for (int i = len - 1; i >= 0; --i) {
    uint8_t b = p[i];
    if (flipSign && i == len - 1) b ^= 0x80;
    out.push_back(static_cast<char>(b));
  }
}

// IEEE bits in key order: negative numbers have every bit inverted, positive
// ones only the sign bit.
void AppendFloat(std::string& out, const uint8_t* p, int len) {
  uint64_t bits = LoadUnsigned(p, len);
  const uint64_t sign = uint64_t(1) << (8 * len - 1);
  bits = (bits & sign) ? ~bits : (bits | sign);
  for (int i = len - 1; i >= 0; --i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void AppendSegment(std::string& out, const uint8_t* p, const SegDef& s, const FieldTypes& types) {
  const int len = s.len;
  switch (s.mode) {
    case CTSEG_UINT:
    case CTSEG_SERIAL:
      if (IntWidth(len)) return AppendInteger(out, p, len, false);
      break;
    case CTSEG_FLOAT:
      if (len == 4 || len == 8) return AppendFloat(out, p, len);
      break;
    case CTSEG_BYFIELD: {
      auto it = types.find(s.off);
      uint16_t type = it == types.end() ? 0 : it->second;
      switch (type) {
        case CTFLD_UINT1:
        case CTFLD_UINT2:
        case CTFLD_UINT4:
          if (IntWidth(len)) return AppendInteger(out, p, len, false);
          break;
        case CTFLD_FLOAT4:
        case CTFLD_FLOAT8:
          if (len == 4 || len == 8) return AppendFloat(out, p, len);
          break;
        case CTFLD_FSTRING:
        case CTFLD_MEMO:
        case CTFLD_BOOL:
          break;
        default:  // signed integers, and a place the field list does not name
          if (IntWidth(len)) return AppendInteger(out, p, len, true);
          break;
      }
      break;
    }
    default:
      break;
  }
  out.append(reinterpret_cast<const char*>(p), len);
}

}  // namespace

FieldTypes FieldTypesOf(const Doda& doda) {
  FieldTypes t;
  for (const Field& f : doda) t.emplace(f.off, f.type);
  return t;
}

std::string RecordKey(const IdxDef& x, const FieldTypes& types, std::string_view rec) {
  std::string key;
  key.reserve(static_cast<size_t>(x.SegmentBytes()));
  uint8_t scratch[kMaxKeyLength];
  for (const SegDef& s : x.segs) {
    const size_t off = static_cast<size_t>(s.off), len = static_cast<size_t>(s.len);
    const uint8_t* p;
    if (off + len <= rec.size()) {
      p = reinterpret_cast<const uint8_t*>(rec.data()) + off;
    } else {
      std::memset(scratch, 0, len);
      if (off < rec.size()) std::memcpy(scratch, rec.data() + off, rec.size() - off);
      p = scratch;
    }
    AppendSegment(key, p, s, types);
  }
  return key;
}

std::string TargetKey(const IdxDef& x, const FieldTypes& types, const uint8_t* target) {
  std::string key;
  int at = 0;
  for (const SegDef& s : x.segs) {
    AppendSegment(key, target + at, s, types);
    at += s.len;
  }
  return key;
}

}  // namespace ctsi
