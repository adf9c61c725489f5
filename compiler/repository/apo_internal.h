// What the RPO file's units share: the write plan of a build and the
// readers that refuse short or malformed data.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "compiler/repository/apofile.h"
#include "lib_base/memstream.h"

// Bytes a build writes, in order; `owned` keeps the bytes the plan made.
struct tApoFile::tPlan {
  struct tWrite {
    int64_t offset;
    const unsigned char* data;
    long length;
  };
  void Add(int64_t offset, const unsigned char* data, long length) { writes.push_back({offset, data, length}); }
  const unsigned char* Keep(std::vector<unsigned char> bytes) {
    owned.push_back(std::move(bytes));
    return owned.back().data();
  }
  std::vector<tWrite> writes;
  std::vector<std::vector<unsigned char>> owned;
};

namespace apo {

// The cipher tick: the low 16 bits of the processor-time clock.
inline int ClockTick() { return static_cast<int>(static_cast<unsigned long>(clock()) & 0xFFFF); }

// A NUL-terminated text at the cursor; raises "Invalid TMemoryStream::ReadVEKString"
// when no terminator is left.
tString ReadText(TMemoryStream& in);
// The offset field: int32, or int32 -1 followed by int64; -1 for any other
// negative value.
int64_t ReadOffset(TMemoryStream& in);
void WriteOffset(TMemoryStream& out, int64_t value);
// The stream's data bytes.
std::vector<unsigned char> Bytes(TMemoryStream& s);

}  // namespace apo
