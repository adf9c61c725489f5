// Untrusted bytes through the value-encoding readers: a server message or a
// stored record may carry any lengths, counts and nesting. No reader may
// overrun, allocate beyond the data or recurse without bound; strict reads
// may only fail with the assertion exception. What a variant read gives
// must encode to bytes that read back to the same encoding. The host hooks
// are the language server's silent ones.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/fileinfo.h"
#include "lib_base/memstream.h"
#include "lib_base/monitoruser.h"
#include "lib_base/stringlist.h"
#include "lib_base/symtab.h"
#include "lib_base/tbinarybuffer.h"
#include "lib_base/variant.h"

namespace {

std::vector<unsigned char> Bytes(const TMemoryStream& s) { return {s.Data(), s.Data() + s.Size()}; }

// Re-encoding what was decoded must be stable.
void CheckVariantRoundTrip(tVariant& v, unsigned char swap) {
  TMemoryStream first;
  first.swapBytes = swap;
  first.WriteVEKVariant(v, -1);
  first.Position(0);
  tVariant again;
  first.ReadVEKVariant(again, -1, true);
  TMemoryStream second;
  second.swapBytes = swap;
  second.WriteVEKVariant(again, -1);
  if (Bytes(first) != Bytes(second) || first.Position() != first.DataLength()) abort();
}

void ReadOne(TMemoryStream& s, unsigned char op, bool strict, tSymTab& table) {
  // Ops with bit 0x80 read at an offset taken from the data itself.
  const int offset = (op & 0x80) ? s.ReadVEKInt(-1, false) : -1;
  std::vector<unsigned char> room(s.Size() + 8);
  switch (op & 0x1F) {
    case 0: s.ReadVEKChar(offset, strict); break;
    case 1: s.ReadVEKShort(offset, strict); break;
    case 2: s.ReadVEKInt(offset, strict); break;
    case 3: s.ReadVEKInt64(offset, strict); break;
    case 4: s.ReadVEKDouble(offset, strict); break;
    case 5: s.ReadVEKDatetime(offset, strict); break;
    case 6: s.ReadVEKString(offset, strict); break;
    case 7: s.ReadSmallVEKString(offset, strict); break;
    case 8: s.ReadVEKBinSize(offset, strict); break;
    case 9: s.ReadVEKBin(room.data(), offset, strict); break;
    case 10: {
      tBinaryBuffer b;
      s.ReadVEKBinaryBuffer(b, offset, strict);
      break;
    }
    case 11: {
      tStringList list;
      s.ReadVEKStringList(list, offset, strict);
      break;
    }
    case 12: {
      tVariant v;
      s.ReadVEKVariant(v, offset, strict);
      CheckVariantRoundTrip(v, s.swapBytes);
      break;
    }
    case 13: {
      tVariantList list;
      s.ReadVEKVariantList(list, offset, strict);
      break;
    }
    case 14: {
      tMonitorUserInfoList list;
      s.ReadVEKMonitorUserInfoList(list, offset, strict);
      break;
    }
    case 15: s.ReadVEKSymTab(&table, static_cast<unsigned char>(op & 0x20), strict); break;
    case 16: {
      const unsigned char n = s.ReadSmallBufferSize(offset, strict);
      s.ReadSmallBufer(room.data(), n, offset == -1 || offset == INT_MAX ? offset : offset + 1, strict);
      break;
    }
    case 17: s.ReadVEKUint64(offset, strict); break;
    case 18: s.ReadVEKFileTime(offset, strict); break;
    case 19: {
      TMemoryStream inner(4);
      s.ReadStream(&inner, strict);
      break;
    }
    case 20: {
      tFileList list;
      s.ReadVEKFileList(list, offset, strict);
      break;
    }
    default: s.ReadVEKByte(offset, strict); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned char mode = data[0];
  TMemoryStream s((mode & 0x04) ? 6 : 0);
  s.swapBytes = mode & 0x01;
  const bool strict = (mode & 0x02) != 0;
  if (size > 1) s.Write(data + 1, static_cast<unsigned>(size - 1), -1);
  s.Position(0);
  tSymTab table;
  // Every round consumes its op byte, so the loop ends with the data.
  while (s.Remaining() > 0) {
    const unsigned char op = s.ReadVEKByte(-1, false);
    try {
      ReadOne(s, op, strict, table);
    } catch (tAssertException* e) {
      delete e;
    }
    if (s.Position() > s.DataLength()) abort();
  }
  return 0;
}
