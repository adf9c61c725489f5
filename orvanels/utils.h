// Byte-string, path and file helpers shared by the language server, and the
// file-system code-page conversion. Texts are bytes (UTF-8 in practice);
// comparisons are bytewise and case-sensitive; paths use "/".
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvanels/absolute_path.h"

// Strings.
void TrimInPlace(std::string& text);
std::string Trim(std::string text);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool AnyStartsWith(const std::vector<std::string>& list, std::string_view prefix);
bool StartsWithAny(std::string_view text, const std::vector<std::string>& prefixes);
bool EndsWithAny(std::string_view text, const std::vector<std::string>& suffixes);
// Whether some entry occurs inside `text` (an empty entry always does).
bool FindAnyPartial(const std::string& text, const std::vector<std::string>& list);
// Every occurrence of `from` (not empty) replaced, left to right, without rescanning.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
// The pieces between delimiters, empty ones included; at least one piece.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter);
// SipHash-2-4 of the identifier under the index's fixed key.
uint64_t HashUsr(std::string_view text);

// ASCII-only classes of one byte: bytes 0x80..0xFF belong to none.
bool isUpper(char c);
bool isLower(char c);
bool isAlnum(char c);
bool isSpace(char c);
// The value of a hexadecimal digit of either case; -1 for any other byte.
int HexDigitValue(char c);

// Paths.
std::string GetDirName(std::string path);           // "a/b/" -> "a/", "file" -> "./"
std::string GetBaseName(const std::string& path);   // "a/b" -> "b"
void EnsureEndsInSlash(std::string& path);
std::string EscapeFileName(std::string path);       // "/home/u/" -> "@home@u"
bool IsAbsolutePath(const std::string& path);       // "/x" or "c:/x", "c:\x"
// Whether the path is a folder; an unreadable status is reported on stderr.
bool IsDirectory(const std::string& path);
AbsolutePath GetExecutablePathNextToDodaviBinary(const std::string& name);
std::optional<AbsolutePath> GetDefaultResourceDirectory();
// Breadth-first walk calling `handler` once per file (never for folders);
// entries whose names begin with "." are skipped, except ".dodavi".
void GetFilesAndDirectoriesInFolder(std::string folder, bool recursive, bool addFolderToPath,
                                    const std::function<void(const std::string&)>& handler);

// Files.
bool FileExists(const std::string& path);
// The whole file; a file that cannot be opened gives an empty text.
std::optional<std::string> ReadContent(const AbsolutePath& path);
std::vector<std::string> ReadLinesWithEnding(const AbsolutePath& path);
void SafeGetline(std::istream& stream, std::string& line);
std::vector<std::string> ToLines(const std::string& content, bool trimWhitespace);
void WriteToFile(const std::string& path, const std::string& content);

// Converts paths between UTF-8 and the file system's code page. Until a code
// page is set, texts pass through unchanged. Safe to use from any thread.
class Conversion {
 public:
  static Conversion& instance();

  // Opens the converters for `codePage` (such as "cp1252"). A code page the
  // conversion library does not know leaves texts passing through unchanged
  // and returns false.
  bool setCode(const std::string& codePage);

  // Both return false, leaving `out` empty, when `in` cannot be converted
  // whole (a byte sequence that is malformed or has no equivalent).
  bool fromUtf8ToCode(const std::string& in, std::string& out);
  bool fromCodeToUtf8(const std::string& in, std::string& out);

  ~Conversion();

 private:
  Conversion() = default;
  void Release();
  bool Convert(void* descriptor, const std::string& in, std::string& out);

  std::mutex mutex_;
  void* toCode_ = nullptr;    // from "utf-8" to the code page
  void* fromCode_ = nullptr;  // from the code page to "utf-8"
};
