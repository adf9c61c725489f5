#include "net/gzstring.h"

#include <zlib.h>

#include <vector>

bool GzCompString(const tString& in, tString& out, unsigned& size) {
  size = 0;
  if (in.Len() == 0) return false;
  z_stream stream{};
  // 15 window bits plus 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::vector<unsigned char> buffer(deflateBound(&stream, static_cast<uLong>(in.Len())) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.Str()));
  stream.avail_in = static_cast<uInt>(in.Len());
  stream.next_out = buffer.data();
  stream.avail_out = static_cast<uInt>(buffer.size());
  const int result = deflate(&stream, Z_FINISH);
  const unsigned produced = static_cast<unsigned>(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return false;
  out = tString(reinterpret_cast<const char*>(buffer.data()), 0, produced);
  size = produced;
  return true;
}
