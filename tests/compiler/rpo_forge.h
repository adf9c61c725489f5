// Builds RPO files byte by byte, signed with the project's trailer key, so
// that tests and the fuzz target can hand the reader any header and index.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "compiler/repository/apofile.h"
#include "lib_base/autochar.h"
#include "net/cryptoevp.h"
#include "net/cryptorsa.h"
#include "net/qbzlib.h"
#include "net/randomkey.h"

namespace rpoforge {

inline void PutInt(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
inline void PutInt64(std::string& s, int64_t v) { s.append(reinterpret_cast<const char*>(&v), 8); }
inline void PutText(std::string& s, const std::string& t) {
  s += t;
  s += '\0';
}
inline void PutDate(std::string& s, double d) { s.append(reinterpret_cast<const char*>(&d), 8); }
inline void PutOffset(std::string& s, int64_t v) {
  if (v >= 0 && v < 0x80000000LL) {
    PutInt(s, static_cast<int32_t>(v));
  } else {
    PutInt(s, -1);
    PutInt64(s, v);
  }
}

// One index entry.
inline std::string Entry(const std::string& name, int64_t offset, int plainSize, int packedSize, int storedSize,
                         int tick = 7) {
  std::string s;
  PutText(s, name);
  PutDate(s, 0);
  PutOffset(s, offset);
  for (int v : {plainSize, packedSize, 0, tick, 0, 0, 0, storedSize}) PutInt(s, v);
  s.append(255, '\0');
  return s;
}

struct tForge {
  std::string index;  // the clear index stream
  std::string data;   // the data area after the 4-byte field
  bool pack = false;
  int tick = 7;  // RC4: the stored index is as long as its input
  // -1: the true value.
  int64_t indexOffset = -1;
  int64_t plainSize = -1, packedSize = -1, storedSize = -1;
  std::string signature = "QBNSRM0421";
  std::string rawHeader;  // when set, signed as it is instead of the built header
};

// The file's bytes.
inline std::string Forge(const tForge& f) {
  tRandomKey keys(8192);
  keys.keyGen();
  tCryptoEVP cipher(&keys);
  std::string form = f.index;
  if (f.pack) {
    unsigned n = static_cast<unsigned>(f.index.size() + f.index.size() / 1000 + 64);
    form.resize(n);
    qb_compress2(form.data(), &n, f.index.data(), static_cast<unsigned>(f.index.size()), -1);
    form.resize(n);
  }
  // The header's size fields; the index is keyed by windows at these two.
  const auto plainField =
      static_cast<int32_t>(f.plainSize != -1 ? f.plainSize : static_cast<int64_t>(f.index.size()));
  const auto packedField = static_cast<int32_t>(f.packedSize != -1 ? f.packedSize
                                                : f.pack          ? static_cast<int64_t>(form.size())
                                                                  : 0);
  tAutoChar out(__FILE__, __LINE__);
  int outLen = 0;
  cipher.Encrypt(f.tick, packedField, plainField, form.data(), static_cast<int>(form.size()), out, outLen);
  const std::string stored(out.data(), static_cast<size_t>(outLen));

  std::string file;
  const int64_t indexAt = 4 + static_cast<int64_t>(f.data.size());
  PutInt(file, static_cast<int32_t>(indexAt));
  file += f.data;
  file += stored;

  std::string header = f.rawHeader;
  if (header.empty()) {
    PutText(header, f.signature);
    PutText(header, "1.2.3.4");
    PutInt(header, 1);
    PutInt(header, 0);
    PutInt(header, 1);
    header += 'C';
    PutText(header, "");
    header += 'N';
    PutInt(header, 0);
    header += 'C';
    PutText(header, "");
    PutInt(header, 0);
    PutDate(header, 0);
    PutOffset(header, f.indexOffset >= 0 || f.indexOffset < -1 ? f.indexOffset : indexAt);
    PutInt(header, plainField);
    PutInt(header, packedField);
    PutInt(header, static_cast<int32_t>(f.storedSize != -1 ? f.storedSize : static_cast<int64_t>(stored.size())));
    PutInt(header, 0);
    PutInt(header, f.tick);
  }
  // Loading the private key derives its pass phrase: once is enough.
  static tCryptoRSA& rsa = *[] {
    tString priv, pub, pass;
    getRsaCert(priv, pub, pass);
    auto* loaded = new tCryptoRSA;
    loaded->SetKey(priv.Str(), pub.Str(), pass.Str());
    return loaded;
  }();
  tAutoChar sealed(__FILE__, __LINE__);
  int sealedLen = 0;
  rsa.Encrypt(header.data(), static_cast<int>(header.size()), sealed, sealedLen);

  std::string trailer;
  PutInt(trailer, sealedLen);
  trailer.append(sealed.data(), static_cast<size_t>(sealedLen));
  PutInt(trailer, 8192);
  trailer.append(reinterpret_cast<const char*>(keys.KeyData()), 8192);
  PutInt(trailer, 4096);
  trailer.append(reinterpret_cast<const char*>(keys.IvData()), 4096);
  trailer.resize(20480, '\x11');
  memcpy(trailer.data() + 20446, f.signature.data(), f.signature.size() < 10 ? f.signature.size() : 10);
  return file + trailer;
}

}  // namespace rpoforge
