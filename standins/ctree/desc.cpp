#include "standins/ctree/desc.h"

#include <cstring>

#include "standins/ctree/bytes.h"

namespace ctsi {
namespace {

constexpr size_t kMaxName = 65536;

// False when the name is longer than kMaxName; a null name stays null.
bool CopyName(const char* s, std::optional<std::string>& out) {
  out.reset();
  if (!s) return true;
  size_t n = strnlen(s, kMaxName + 1);
  if (n > kMaxName) return false;
  out.emplace(s, n);
  return true;
}

size_t Align8(size_t n) { return (n + 7) & ~size_t(7); }

}  // namespace

int IdxDef::SegmentBytes() const {
  int n = 0;
  for (const SegDef& s : segs) n += s.len;
  return n;
}

std::optional<IdxDef> IdxFromIidx(const iidx& in) {
  IdxDef x;
  x.keylen = in.ikeylen;
  x.keytyp = in.ikeytyp;
  x.keydup = in.ikeydup;
  x.nulkey = in.inulkey;
  x.empchr = in.iempchr;
  if (in.inumseg < 0 || in.inumseg > kMaxSegments || (in.inumseg > 0 && !in.seg)) return std::nullopt;
  if (in.ikeylen < 0 || in.ikeylen > kMaxKeyLength) return std::nullopt;
  for (int i = 0; i < in.inumseg; ++i) {
    const iseg& s = in.seg[i];
    if (s.soffset < 0 || s.slength <= 0 || s.slength > kMaxKeyLength) return std::nullopt;
    x.segs.push_back({s.soffset, s.slength, s.segmode});
  }
  if (x.SegmentBytes() > kMaxKeyLength) return std::nullopt;
  if (!CopyName(in.ridxnam, x.ridx) || !CopyName(in.aidxnam, x.aidx)) return std::nullopt;
  return x;
}

std::optional<Desc> DescFromIfil(const ifil* in) {
  if (!in || !in->pfilnam) return std::nullopt;
  Desc d;
  std::optional<std::string> name;
  if (!CopyName(in->pfilnam, name) || !name) return std::nullopt;
  d.pfilnam = *name;
  if (in->dreclen < 0 || in->dreclen > kMaxRecordLength) return std::nullopt;
  if (in->dnumidx < 0 || in->dnumidx > kMaxIndexes || (in->dnumidx > 0 && !in->ix)) return std::nullopt;
  d.reclen = in->dreclen;
  d.dxtdsiz = in->dxtdsiz;
  d.dfilmod = in->dfilmod;
  d.ixtdsiz = in->ixtdsiz;
  d.ifilmod = in->ifilmod;
  for (int i = 0; i < in->dnumidx; ++i) {
    auto x = IdxFromIidx(in->ix[i]);
    if (!x) return std::nullopt;
    d.idx.push_back(std::move(*x));
  }
  return d;
}

// Stored description, little-endian:
//   offset  size  content
//   0       4     "CTD1"
//   4       4     record length
//   8       4     data extension size
//   12      4     data file mode
//   16      4     index extension size
//   20      4     index file mode
//   24      2     number of indexes n (0..kMaxIndexes)
//   26      S     data file name
//   then n times: key length, key type, duplicates, null key, empty character
//                 (2 bytes each), segment count m (2, 0..kMaxSegments),
//                 index name S, index file name S, m x (offset, length, mode; 2 each)
// S is a string: 1 byte present (0: null), then when present a 4-byte length
// and the bytes.
std::string DescToBlob(const Desc& d) {
  ByteWriter w;
  w.Raw("CTD1", 4);
  w.I32(d.reclen);
  w.I32(d.dxtdsiz);
  w.I32(d.dfilmod);
  w.I32(d.ixtdsiz);
  w.I32(d.ifilmod);
  w.I16(static_cast<int16_t>(d.idx.size()));
  w.Str(d.pfilnam);
  for (const IdxDef& x : d.idx) {
    w.I16(x.keylen);
    w.I16(x.keytyp);
    w.I16(x.keydup);
    w.I16(x.nulkey);
    w.I16(x.empchr);
    w.I16(static_cast<int16_t>(x.segs.size()));
    w.OptStr(x.ridx);
    w.OptStr(x.aidx);
    for (const SegDef& s : x.segs) {
      w.I16(s.off);
      w.I16(s.len);
      w.I16(s.mode);
    }
  }
  return w.Take();
}

std::optional<Desc> DescFromBlob(std::string_view blob) {
  ByteReader r(blob);
  if (r.Raw(4) != "CTD1") return std::nullopt;
  Desc d;
  d.reclen = r.I32();
  d.dxtdsiz = r.I32();
  d.dfilmod = r.I32();
  d.ixtdsiz = r.I32();
  d.ifilmod = r.I32();
  int n = r.I16();
  auto name = r.OptStr(kMaxName);
  if (!r.ok() || !name || n < 0 || n > kMaxIndexes || d.reclen < 0 || d.reclen > kMaxRecordLength)
    return std::nullopt;
  d.pfilnam = *name;
  for (int i = 0; i < n; ++i) {
    IdxDef x;
    x.keylen = r.I16();
    x.keytyp = r.I16();
    x.keydup = r.I16();
    x.nulkey = r.I16();
    x.empchr = r.I16();
    int m = r.I16();
    x.ridx = r.OptStr(kMaxName);
    x.aidx = r.OptStr(kMaxName);
    if (!r.ok() || m < 0 || m > kMaxSegments || x.keylen < 0 || x.keylen > kMaxKeyLength) return std::nullopt;
    for (int k = 0; k < m; ++k) {
      SegDef s;
      s.off = r.I16();
      s.len = r.I16();
      s.mode = r.I16();
      if (!r.ok() || s.off < 0 || s.len <= 0 || s.len > kMaxKeyLength) return std::nullopt;
      x.segs.push_back(s);
    }
    if (x.SegmentBytes() > kMaxKeyLength) return std::nullopt;
    d.idx.push_back(std::move(x));
  }
  if (!r.ok() || !r.AtEnd()) return std::nullopt;
  return d;
}

size_t IfilBlockSize(const Desc& d) {
  size_t segs = 0, names = d.pfilnam.size() + 1;
  for (const IdxDef& x : d.idx) {
    segs += x.segs.size();
    if (x.ridx) names += x.ridx->size() + 1;
    if (x.aidx) names += x.aidx->size() + 1;
  }
  return Align8(sizeof(ifil)) + Align8(d.idx.size() * sizeof(iidx)) + Align8(segs * sizeof(iseg)) + names;
}

void WriteIfilBlock(const Desc& d, int16_t fileNo, void* block) {
  char* base = static_cast<char*>(block);
  std::memset(base, 0, IfilBlockSize(d));
  auto* f = reinterpret_cast<ifil*>(base);
  auto* ix = reinterpret_cast<iidx*>(base + Align8(sizeof(ifil)));
  size_t segCount = 0;
  for (const IdxDef& x : d.idx) segCount += x.segs.size();
  auto* sg = reinterpret_cast<iseg*>(base + Align8(sizeof(ifil)) + Align8(d.idx.size() * sizeof(iidx)));
  char* names = reinterpret_cast<char*>(sg) + Align8(segCount * sizeof(iseg));
  auto put = [&names](const std::string& s) {
    char* at = names;
    std::memcpy(at, s.data(), s.size());
    at[s.size()] = 0;
    names += s.size() + 1;
    return at;
  };
  f->pfilnam = put(d.pfilnam);
  f->dfilno = fileNo;
  f->dreclen = d.reclen;
  f->dxtdsiz = d.dxtdsiz;
  f->dfilmod = d.dfilmod;
  f->dnumidx = static_cast<int16_t>(d.idx.size());
  f->ixtdsiz = d.ixtdsiz;
  f->ifilmod = d.ifilmod;
  f->ix = d.idx.empty() ? nullptr : ix;
  f->tfilno = fileNo;
  for (size_t i = 0; i < d.idx.size(); ++i) {
    const IdxDef& x = d.idx[i];
    iidx& o = ix[i];
    o.ikeylen = x.keylen;
    o.ikeytyp = x.keytyp;
    o.ikeydup = x.keydup;
    o.inulkey = x.nulkey;
    o.iempchr = x.empchr;
    o.inumseg = static_cast<int16_t>(x.segs.size());
    o.seg = x.segs.empty() ? nullptr : sg;
    for (const SegDef& s : x.segs) *sg++ = iseg{s.off, s.len, s.mode};
    o.ridxnam = x.ridx ? put(*x.ridx) : nullptr;
    o.aidxnam = x.aidx ? put(*x.aidx) : nullptr;
  }
}

int FieldSize(uint16_t type, uint16_t len) {
  switch (type) {
    case CTFLD_BOOL:
    case CTFLD_INT1:
    case CTFLD_UINT1:
      return 1;
    case CTFLD_INT2:
    case CTFLD_UINT2:
      return 2;
    case CTFLD_INT4:
    case CTFLD_UINT4:
    case CTFLD_FLOAT4:
      return 4;
    case CTFLD_FLOAT8:
      return 8;
    case CTFLD_FSTRING:
      return len;
    default:
      return 0;
  }
}

namespace {
bool KnownType(uint16_t t) { return t == CTFLD_MEMO || t == CTFLD_FSTRING || FieldSize(t, 0) > 0; }
bool Aligned(uint16_t t) { return t != CTFLD_FSTRING && t != CTFLD_MEMO && FieldSize(t, 0) > 1; }
}  // namespace

std::optional<Doda> DodaFromEntries(const DATOBJ* entries, int count) {
  if (count < 0 || count > kMaxFields || (count > 0 && !entries)) return std::nullopt;
  Doda d;
  int32_t off = 0;
  for (int i = 0; i < count; ++i) {
    const DATOBJ& e = entries[i];
    std::optional<std::string> name;
    if (!CopyName(e.fsymb, name) || !name || name->empty() || !KnownType(e.ftype)) return std::nullopt;
    Field f{*name, e.ftype, e.flen, e.fdec, 0};
    int size = FieldSize(f.type, f.len);
    if (Aligned(f.type) && off % size) off += size - off % size;
    f.off = off;
    if (f.type != CTFLD_MEMO) off += size;
    d.push_back(std::move(f));
  }
  return d;
}

// Stored field list, little-endian:
//   offset  size  content
//   0       4     "CTF1"
//   4       4     number of fields n (0..kMaxFields)
//   then n times: name S (as in the description), type 2, length 2, decimals 2, offset 4
std::string DodaToBlob(const Doda& d) {
  ByteWriter w;
  w.Raw("CTF1", 4);
  w.I32(static_cast<int32_t>(d.size()));
  for (const Field& f : d) {
    w.Str(f.name);
    w.I16(static_cast<int16_t>(f.type));
    w.I16(static_cast<int16_t>(f.len));
    w.I16(static_cast<int16_t>(f.dec));
    w.I32(f.off);
  }
  return w.Take();
}

std::optional<Doda> DodaFromBlob(std::string_view blob) {
  ByteReader r(blob);
  if (r.Raw(4) != "CTF1") return std::nullopt;
  int32_t n = r.I32();
  if (!r.ok() || n < 0 || n > kMaxFields) return std::nullopt;
  Doda d;
  for (int i = 0; i < n; ++i) {
    Field f;
    auto name = r.OptStr(kMaxName);
    f.type = static_cast<uint16_t>(r.I16());
    f.len = static_cast<uint16_t>(r.I16());
    f.dec = static_cast<uint16_t>(r.I16());
    f.off = r.I32();
    if (!r.ok() || !name || f.off < 0 || f.off > kMaxRecordLength) return std::nullopt;
    f.name = *name;
    d.push_back(std::move(f));
  }
  if (!r.AtEnd()) return std::nullopt;
  return d;
}

size_t DodaBlockSize(const Doda& d) {
  size_t names = 0;
  for (const Field& f : d) names += f.name.size() + 1;
  return (d.size() + 1) * sizeof(DATOBJ) + names;
}

void WriteDodaBlock(const Doda& d, void* block) {
  char* base = static_cast<char*>(block);
  std::memset(base, 0, DodaBlockSize(d));
  auto* e = reinterpret_cast<DATOBJ*>(base);
  char* names = base + (d.size() + 1) * sizeof(DATOBJ);
  for (const Field& f : d) {
    std::memcpy(names, f.name.data(), f.name.size());
    e->fsymb = names;
    names += f.name.size() + 1;
    e->fadr = reinterpret_cast<char*>(static_cast<intptr_t>(f.off));
    e->ftype = f.type;
    e->flen = f.len;
    e->fdec = f.dec;
    ++e;
  }
}

std::string IndexSignature(const IdxDef& x) {
  ByteWriter w;
  w.I16(x.keytyp);
  w.I16(x.keydup ? 1 : 0);
  for (const SegDef& s : x.segs) {
    w.I16(s.off);
    w.I16(s.len);
    w.I16(s.mode);
  }
  return w.Take();
}

}  // namespace ctsi
