// Little-endian byte strings for the engine's stored forms. The reader never
// trusts a length: past the end it stops, answers zeros and reports !ok().
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace ctsi {

class ByteWriter {
 public:
  void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  void I16(int16_t v) { Int(static_cast<uint64_t>(static_cast<uint16_t>(v)), 2); }
  void I32(int32_t v) { Int(static_cast<uint64_t>(static_cast<uint32_t>(v)), 4); }
  void I64(int64_t v) { Int(static_cast<uint64_t>(v), 8); }
  void Str(const std::string& s) {
    out_.push_back(1);
    I32(static_cast<int32_t>(s.size()));
    out_.append(s);
  }
  void OptStr(const std::optional<std::string>& s) {
    if (s)
      Str(*s);
    else
      out_.push_back(0);
  }
  std::string Take() { return std::move(out_); }

 private:
  void Int(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && pos_ == in_.size(); }
  std::string_view Raw(size_t n) {
    if (!Need(n)) return {};
    std::string_view v = in_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(Int(2)); }
  int32_t I32() { return static_cast<int32_t>(Int(4)); }
  int64_t I64() { return static_cast<int64_t>(Int(8)); }
  // A string of the writer's form; nullopt for a null string (and on failure).
  std::optional<std::string> OptStr(size_t maxLen) {
    std::string_view flag = Raw(1);
    if (flag.empty() || flag[0] == 0) return std::nullopt;
    uint32_t n = static_cast<uint32_t>(I32());
    if (!ok_ || n > maxLen) {
      ok_ = false;
      return std::nullopt;
    }
    std::string_view v = Raw(n);
    if (!ok_) return std::nullopt;
    return std::string(v);
  }

 private:
  bool Need(size_t n) {
    if (!ok_ || in_.size() - pos_ < n) ok_ = false;
    return ok_;
  }
  uint64_t Int(int n) {
    if (!Need(n)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
  }
  std::string_view in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Native integers of 1, 2, 4 or 8 bytes inside records and buffers.
inline uint64_t LoadUnsigned(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}
inline void StoreUnsigned(uint8_t* p, int n, uint64_t v) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace ctsi
