#include "orvanels/utils.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "orvanels/log.h"
#include "orvanels/platform.h"
#include "orvanels/siphash.h"

void TrimInPlace(std::string& text) {
  size_t end = text.size();
  while (end > 0 && isSpace(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && isSpace(text[begin])) ++begin;
  text = text.substr(begin, end - begin);
}

std::string Trim(std::string text) {
  TrimInPlace(text);
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool AnyStartsWith(const std::vector<std::string>& list, std::string_view prefix) {
  for (auto& entry : list)
    if (StartsWith(entry, prefix)) return true;
  return false;
}

bool StartsWithAny(std::string_view text, const std::vector<std::string>& prefixes) {
  for (auto& prefix : prefixes)
    if (StartsWith(text, prefix)) return true;
  return false;
}

bool EndsWithAny(std::string_view text, const std::vector<std::string>& suffixes) {
  for (auto& suffix : suffixes)
    if (EndsWith(text, suffix)) return true;
  return false;
}

bool FindAnyPartial(const std::string& text, const std::vector<std::string>& list) {
  for (auto& entry : list)
    if (text.find(entry) != std::string::npos) return true;
  return false;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string result;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    result.append(text, pos, hit - pos);
    result += to;
  }
  result.append(text, pos, std::string::npos);
  return result;
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t hit; (hit = text.find(delimiter, start)) != std::string::npos; start = hit + 1)
    pieces.push_back(text.substr(start, hit - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

uint64_t HashUsr(std::string_view text) {
  // Index files hold these hashes: changing the key invalidates them.
  static const uint8_t kKey[16] = {0x9a, 0x21, 0x4c, 0x58, 0x0d, 0x7e, 0x3b, 0xe2,
                                   0x61, 0x95, 0xc3, 0x14, 0xaf, 0x08, 0x57, 0xd6};
  uint8_t out[8];
  siphash(text.data(), text.size(), kKey, out, sizeof out);
  uint64_t hash = 0;
  for (int i = 7; i >= 0; --i) hash = (hash << 8) | out[i];
  return hash;
}

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAlnum(char c) { return isUpper(c) || isLower(c) || (c >= '0' && c <= '9'); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string GetDirName(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

std::string GetBaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

void EnsureEndsInSlash(std::string& path) {
  if (path.empty() || path.back() != '/') path += '/';
}

std::string EscapeFileName(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  for (char& c : path)
    if (c == '\\' || c == '/' || c == ':') c = '@';
  return path;
}

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return true;
  unsigned char drive = path.size() > 3 ? static_cast<unsigned char>(path[0]) : 0;
  return path.size() > 3 && ((drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z')) && path[1] == ':' &&
         (path[2] == '/' || path[2] == '\\');
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    std::perror("cannot access path");
    return false;
  }
  return (st.st_mode & 0x4000) != 0;
}

AbsolutePath GetExecutablePathNextToDodaviBinary(const std::string& name) {
  std::string dir = GetExecutablePath().path;
  dir.erase(dir.rfind('/') + 1);
  return AbsolutePath::BuildDoNotUse(dir + name);
}

std::optional<AbsolutePath> GetDefaultResourceDirectory() {
  // The build sets no resource directory; the text itself is the default.
  std::string candidate = "DEFAULT_RESOURCE_DIRECTORY";
  if (StartsWith(candidate, "..")) {
    std::string dir = GetExecutablePath().path;
    candidate = dir.substr(0, dir.rfind('/') + 1) + candidate;
  }
  if (auto normalized = NormalizePath(candidate, false, true)) return normalized;
  LOG_WARNING("Resource directory %s does not exist", candidate.c_str());
  return std::nullopt;
}

void GetFilesAndDirectoriesInFolder(std::string folder, bool recursive, bool addFolderToPath,
                                    const std::function<void(const std::string&)>& handler) {
  constexpr size_t kMaxPath = 4096, kMaxName = 256;
  EnsureEndsInSlash(folder);
  std::deque<std::pair<std::string, std::string>> queue;  // (directory, output prefix)
  queue.emplace_back(folder, addFolderToPath ? folder : "");
  while (!queue.empty()) {
    auto [dirPath, prefix] = std::move(queue.front());
    queue.pop_front();
    DIR* dir = dirPath.empty() || dirPath.size() >= kMaxPath ? nullptr : opendir(dirPath.c_str());
    if (!dir) {
      LOG_WARNING("Unable to open directory %s", dirPath.c_str());
      continue;
    }
    std::string base = dirPath;
    if (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      std::string entryPath = base + "/" + name;
      struct stat st;
      if (base.size() + 1 + name.size() >= kMaxPath || name.size() >= kMaxName || stat(entryPath.c_str(), &st) != 0) {
        LOG_WARNING("Unable to read file %s when reading directory %s", name.c_str(), dirPath.c_str());
        continue;
      }
      if (name[0] == '.' && name != ".dodavi") continue;
      if (S_ISDIR(st.st_mode)) {
        if (recursive && !IsSymLink(entryPath)) queue.emplace_back(entryPath, prefix + name + "/");
      } else {
        handler(prefix + name);
      }
    }
    closedir(dir);
  }
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

std::optional<std::string> ReadContent(const AbsolutePath& path) {
  std::ifstream file(path.path, std::ios::binary);
  if (!file) return std::string();
  try {
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

void SafeGetline(std::istream& stream, std::string& line) {
  line.clear();
  std::istream::sentry sentry(stream, true);
  std::streambuf* buffer = stream.rdbuf();
  for (;;) {
    int c = buffer->sbumpc();
    if (c == std::streambuf::traits_type::eof()) {
      if (line.empty()) stream.setstate(std::ios::eofbit);
      return;
    }
    line += static_cast<char>(c);
    if (c == '\n') return;
  }
}

std::vector<std::string> ReadLinesWithEnding(const AbsolutePath& path) {
  std::vector<std::string> lines;
  std::ifstream file(path.path, std::ios::binary);
  if (!file) return lines;
  std::string line;
  while (file.good()) {
    SafeGetline(file, line);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ToLines(const std::string& content, bool trimWhitespace) {
  std::vector<std::string> lines;
  std::istringstream stream(content);
  std::string line;
  while (std::getline(stream, line)) {
    if (trimWhitespace)
      TrimInPlace(line);
    else if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteToFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    LOG_ERROR("Cannot write to %s", path.c_str());
    return;
  }
  file << content;
}

Conversion& Conversion::instance() {
  static Conversion conversion;
  return conversion;
}

Conversion::~Conversion() { Release(); }

void Conversion::Release() {
  if (toCode_) iconv_close(static_cast<iconv_t>(toCode_));
  if (fromCode_) iconv_close(static_cast<iconv_t>(fromCode_));
  toCode_ = fromCode_ = nullptr;
}

bool Conversion::setCode(const std::string& codePage) {
  std::lock_guard<std::mutex> lock(mutex_);
  Release();
  iconv_t to = iconv_open(codePage.c_str(), "utf-8");
  iconv_t from = iconv_open("utf-8", codePage.c_str());
  if (to == reinterpret_cast<iconv_t>(-1) || from == reinterpret_cast<iconv_t>(-1)) {
    if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
    if (from != reinterpret_cast<iconv_t>(-1)) iconv_close(from);
    LOG_ERROR("Unknown file system code page %s", codePage.c_str());
    return false;
  }
  toCode_ = to;
  fromCode_ = from;
  return true;
}

bool Conversion::fromUtf8ToCode(const std::string& in, std::string& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Convert(toCode_, in, out);
}

bool Conversion::fromCodeToUtf8(const std::string& in, std::string& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Convert(fromCode_, in, out);
}

bool Conversion::Convert(void* descriptor, const std::string& in, std::string& out) {
  if (!descriptor || in.empty()) {
    out = in;
    return true;
  }
  iconv_t cd = static_cast<iconv_t>(descriptor);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state
  std::string buffer(in.size() * 3 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  size_t used = 0;
  // Converts the input, then flushes the shift state; grows the output on E2BIG.
  for (bool input = true;;) {
    char* outPtr = buffer.data() + used;
    size_t outLeft = buffer.size() - used;
    size_t r = input ? iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    used = buffer.size() - outLeft;
    if (r == static_cast<size_t>(-1)) {
      if (errno != E2BIG) {
        out.clear();
        return false;
      }
      buffer.resize(buffer.size() * 2);
    } else if (input) {
      input = false;
    } else {
      break;
    }
  }
  buffer.resize(used);
  out = std::move(buffer);
  return true;
}
