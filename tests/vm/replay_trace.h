// Reads a compressed replay trace back: chunk after chunk, the upper-case
// hex size (at least four digits) and then a gzip member that inflates to
// at most 65,535 bytes.
#pragma once

#include <zlib.h>

#include <cctype>
#include <string>
#include <vector>

inline bool InflateTrace(const std::string& packed, std::string& plain, int& chunks) {
  size_t at = 0;
  chunks = 0;
  while (at < packed.size()) {
    size_t digits = 0;
    while (at + digits < packed.size() && isxdigit(static_cast<unsigned char>(packed[at + digits])) &&
           !islower(static_cast<unsigned char>(packed[at + digits])))
      ++digits;
    if (digits < 4) return false;
    const size_t size = std::stoul(packed.substr(at, digits), nullptr, 16);
    at += digits;
    if (at + size > packed.size()) return false;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return false;
    std::vector<unsigned char> out(70000);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + at));
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    const bool whole = stream.avail_in == 0;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || !whole || produced > 65535) return false;
    plain.append(reinterpret_cast<const char*>(out.data()), produced);
    at += size;
    ++chunks;
  }
  return true;
}
