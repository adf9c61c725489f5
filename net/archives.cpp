#include "net/archives.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "lib_base/pathname.h"
#include "lib_base/stringlist.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

namespace {

std::mutex& ArchiveLock() {
  static std::mutex lock;
  return lock;
}

tString Adjusted(const char* name, bool lower) {
  tString out(name ? name : "");
  adjFileName(out, lower);
  return out;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// A name an extraction may write: no folder part climbing out, not absolute.
bool SafeEntryName(const std::string& name, bool allowFolders) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  if (!allowFolders && name.find('/') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

void PutU32(std::string& out, unsigned value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool GetU32(const std::string& in, size_t& at, unsigned& value) {
  if (in.size() - at < 4 || at > in.size()) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<unsigned>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += 4;
  return true;
}

unsigned PasswordCheck(const char* password) {
  const size_t length = password ? strlen(password) : 0;
  return static_cast<unsigned>(crc32(0L, reinterpret_cast<const Bytef*>(password ? password : ""),
                                     static_cast<uInt>(length)));
}

constexpr char kZipSignature[] = "NRZ1";
constexpr unsigned kMaxEntrySize = 0x7FFFFFFF;

}  // namespace

// ---- the program's zip archive -----------------------------------------------------------------

tVEKZip::tVEKZip(const char* name_, const char* password, bool lower)
    : name(Adjusted(name_, lower)), passwordCheck(PasswordCheck(password)) {
  std::ifstream in(name.Str(), std::ios::binary);
  // A missing or empty file is a new archive.
  if (!in || in.peek() == std::ifstream::traits_type::eof()) return;
  char header[8];
  if (!in.read(header, sizeof header) || memcmp(header, kZipSignature, 4) != 0) {
    error = true;
    return;
  }
  size_t at = 4;
  unsigned check = 0;
  GetU32(std::string(header, sizeof header), at, check);
  error = check != passwordCheck;
}

bool tVEKZip::ZipAdd(const char* file) {
  if (!file) return false;
  struct stat info;
  if (stat(file, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  files.emplace_back(file);
  return true;
}

bool tVEKZip::DoCompress() {
  std::lock_guard<std::mutex> hold(ArchiveLock());
  std::string out(kZipSignature, 4);
  PutU32(out, passwordCheck);
  for (const std::string& path : files) {
    std::string bytes;
    if (!ReadWhole(path, bytes) || bytes.size() > kMaxEntrySize) return false;
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
                 static_cast<uLong>(bytes.size())) != Z_OK)
      return false;
    const std::string entry = BaseName(path);
    PutU32(out, static_cast<unsigned>(entry.size()));
    out += entry;
    PutU32(out, static_cast<unsigned>(bytes.size()));
    PutU32(out, static_cast<unsigned>(packedSize));
    out.append(packed.data(), packedSize);
  }
  return WriteWhole(name.Str(), out);
}

bool tVEKZip::Extract(const char* folder) {
  if (error) return false;
  std::lock_guard<std::mutex> hold(ArchiveLock());
  std::string in;
  if (!ReadWhole(name.Str(), in) || in.size() < 8 || memcmp(in.data(), kZipSignature, 4) != 0) return false;
  std::string target = folder ? folder : "";
  if (!target.empty() && target.back() != '/') target += '/';
  std::error_code ignored;
  if (!target.empty()) std::filesystem::create_directories(target, ignored);
  size_t at = 8;
  while (at < in.size()) {
    unsigned nameLength = 0, plainSize = 0, packedSize = 0;
    if (!GetU32(in, at, nameLength) || in.size() - at < nameLength) return false;
    const std::string entry = in.substr(at, nameLength);
    at += nameLength;
    if (!GetU32(in, at, plainSize) || !GetU32(in, at, packedSize) || in.size() - at < packedSize) return false;
    if (!SafeEntryName(entry, false) || plainSize > kMaxEntrySize) return false;
    std::string plain(plainSize, '\0');
    uLongf produced = plainSize;
    if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &produced, reinterpret_cast<const Bytef*>(in.data() + at),
                   packedSize) != Z_OK ||
        produced != plainSize)
      return false;
    at += packedSize;
    if (!WriteWhole(target + entry, plain)) return false;
  }
  return true;
}

// ---- gzip --------------------------------------------------------------------------------------

tGZip::tGZip(const char* name_, int, int mode_, bool lower) : name(Adjusted(name_, lower)), mode(mode_) {}

bool tGZip::ZipAdd(const char* file) {
  struct stat info;
  if (mode != 1 || !file || stat(file, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  source = file;
  return true;
}

bool tGZip::DoCompress() {
  std::lock_guard<std::mutex> hold(ArchiveLock());
  std::string bytes;
  gzFile out = nullptr;
  if (source.Len() == 0 || !ReadWhole(source.Str(), bytes) || !(out = gzopen(name.Str(), "wb"))) {
    vekLog(vlError, "\n[ERROR][SERVER] %s\n", vekTr("GZip File could not be created.").Str());
    return false;
  }
  size_t at = 0;
  bool ok = true;
  while (ok && at < bytes.size()) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - at, 1u << 20));
    ok = gzwrite(out, bytes.data() + at, chunk) == static_cast<int>(chunk);
    at += chunk;
  }
  return gzclose(out) == Z_OK && ok;
}

bool tGZip::Extract(const char* target) {
  std::lock_guard<std::mutex> hold(ArchiveLock());
  gzFile in = gzopen(name.Str(), "rb");
  if (!in) {
    vekLog(vlError, "\n[ERROR][SERVER] %s%s\n", vekTr("Could not open file: ").Str(), name.Str());
    return false;
  }
  std::string plain;
  char block[65536];
  int n = 0;
  while ((n = gzread(in, block, sizeof block)) > 0) plain.append(block, static_cast<size_t>(n));
  const bool complete = n == 0;
  gzclose(in);
  return complete && target && WriteWhole(target, plain);
}

// ---- tar ---------------------------------------------------------------------------------------

namespace {

constexpr size_t kBlock = 512;

void Octal(char* field, size_t width, unsigned long value) {
  snprintf(field, width, "%0*lo", static_cast<int>(width - 1), value);
}

unsigned long ReadOctal(const char* field, size_t width) {
  unsigned long value = 0;
  for (size_t i = 0; i < width && field[i]; ++i) {
    if (field[i] == ' ') continue;
    if (field[i] < '0' || field[i] > '7') break;
    value = value * 8 + static_cast<unsigned long>(field[i] - '0');
  }
  return value;
}

}  // namespace

tarFile::tarFile(const char* name, int mode_, tPublicEnvAbs*, int, bool lower) : mode(mode_) {
  const tString path = Adjusted(name, lower);
  file = fopen(path.Str(), mode == 1 ? "wb" : "rb");
}

tarFile::~tarFile() { close(); }

void tarFile::close() {
  if (!file) return;
  if (mode == 1) {
    static const char zeros[2 * kBlock] = {};
    fwrite(zeros, 1, sizeof zeros, file);
  }
  fclose(file);
  file = nullptr;
}

bool tarFile::WriteHeader(const std::string& entryName, char type, unsigned long size, unsigned fileMode,
                          long mtime) {
  char header[kBlock] = {};
  std::string stored = entryName;
  if (stored.size() > 99) return false;  // ustar's prefix field is not used for these names
  memcpy(header, stored.data(), stored.size());
  Octal(header + 100, 8, fileMode & 07777);
  Octal(header + 108, 8, 0);
  Octal(header + 116, 8, 0);
  Octal(header + 124, 12, size);
  Octal(header + 136, 12, static_cast<unsigned long>(mtime));
  memset(header + 148, ' ', 8);
  header[156] = type;
  memcpy(header + 257, "ustar", 6);
  memcpy(header + 263, "00", 2);
  unsigned long sum = 0;
  for (unsigned char c : header) sum += c;
  snprintf(header + 148, 8, "%06lo", sum);
  return fwrite(header, 1, kBlock, file) == kBlock;
}

bool tarFile::AddPath(const std::string& path, const std::string& entryName) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    if (!WriteHeader(entryName + "/", '5', 0, info.st_mode, info.st_mtime)) return false;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(path, failed)) {
      if (!AddPath(entry.path().string(), entryName + "/" + entry.path().filename().string())) return false;
    }
    return !failed;
  }
  if (!S_ISREG(info.st_mode)) return true;  // devices and links are left out
  std::string bytes;
  if (!ReadWhole(path, bytes) || !WriteHeader(entryName, '0', bytes.size(), info.st_mode, info.st_mtime))
    return false;
  const size_t padding = (kBlock - bytes.size() % kBlock) % kBlock;
  bytes.append(padding, '\0');
  return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool tarFile::add_files(tStringList& names, int, bool lower) {
  if (!file || mode != 1) return false;
  std::lock_guard<std::mutex> hold(ArchiveLock());
  for (int i = 0; i < names.GetCount(); ++i) {
    const tString path = Adjusted(names.GetString(i), lower);
    if (!AddPath(path.Str(), BaseName(path.Str()))) return false;
  }
  return true;
}

bool tarFile::extract_files(const char* folder, tPublicEnvAbs*, int, int& count, bool lower) {
  count = 0;
  if (!file || mode != 0) return false;
  std::lock_guard<std::mutex> hold(ArchiveLock());
  std::string target = Adjusted(folder, lower).Str();
  if (!target.empty() && target.back() != '/') target += '/';
  char header[kBlock];
  while (fread(header, 1, kBlock, file) == kBlock) {
    if (header[0] == '\0') return true;  // the closing blocks
    const std::string entry(header, strnlen(header, 100));
    const unsigned long size = ReadOctal(header + 124, 12);
    const char type = header[156];
    if (!SafeEntryName(entry, true)) return false;
    std::error_code ignored;
    if (type == '5') {
      std::filesystem::create_directories(target + entry, ignored);
      ++count;
      continue;
    }
    std::string bytes;
    bytes.reserve(std::min<unsigned long>(size, 1ul << 24));
    char block[kBlock];
    for (unsigned long left = size; left > 0;) {
      if (fread(block, 1, kBlock, file) != kBlock) return false;
      const size_t take = static_cast<size_t>(std::min<unsigned long>(left, kBlock));
      bytes.append(block, take);
      left -= take;
    }
    if (type != '0' && type != '\0') continue;  // links and specials are not extracted
    const std::filesystem::path out(target + entry);
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ignored);
    if (!WriteWhole(out.string(), bytes)) return false;
    ++count;
  }
  return true;
}
