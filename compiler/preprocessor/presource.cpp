#include "compiler/preprocessor/presource.h"

#include <strings.h>

#include <cstring>

namespace qbpre {

const tTranslatedExt* TranslatedExt(const std::string& ext, tTranslator translator) {
  for (const tTranslatedExt& e : kTranslatedExts)
    if (e.translator == translator && EqualsNoCase(ext, e.sourceExt)) return &e;
  return nullptr;
}

bool ReadWholeFile(tDiskManLocal& files, const char* path, std::string& text) {
  const int handle = files.FileOpen(path, 0, 0, nullptr, false, true);
  if (handle < 0) return false;
  const long size = files.FileSize64(handle);
  bool ok = size >= 0;
  if (ok) {
    text.assign(static_cast<size_t>(size), '\0');
    long done = 0;
    while (ok && done < size) {
      const long n = files.FileRead64(handle, text.data() + done, static_cast<unsigned long>(size - done));
      if (n <= 0) break;
      done += n;
    }
    text.resize(static_cast<size_t>(done));
  }
  files.FileClose(handle);
  return ok;
}

bool SourceText(tDiskManLocal& files, const tPreSource& source, std::string& text) {
  if (source.hasText) {
    text = source.text;
    return true;
  }
  const std::string path = TrimBlanks(source.name);  // the name as the entry uses it
  return !path.empty() && ReadWholeFile(files, path.c_str(), text);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string TrimLine(const std::string& text) {
  auto kept = [](char c) { return static_cast<signed char>(c) >= '!'; };
  size_t first = 0;
  while (first < text.size() && !kept(text[first])) ++first;
  size_t last = text.size();
  while (last > first && !kept(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace qbpre
