// The index of one parsed file, and its serialised form in the index cache:
// a first line with the major version, then the JSON of the index. The path
// and the indexed text are not in the JSON: the cache keeps the text in a
// file of its own, and the reader supplies both.
//
// JSON members, in the order written:
//   "language"        number, a LanguageId (0..5)
//   "includes"        array of {"line": number, "resolvedPath": string}
//   "dependencies"    array of strings
//   "inactiveRanges"  array of [start line, start column, end line, end column],
//                     each a signed 16-bit number
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/language_id.h"
#include "orvanels/position.h"
#include "orvanels/serializer.h"

// An include line of the file and the file it resolved to.
struct IndexInclude {
  int line = 0;
  std::string resolvedPath;
};
REFLECT_STRUCT(IndexInclude, line, resolvedPath)

// Reading throws std::invalid_argument for a number outside 0..5.
void Reflect(Reader& visitor, LanguageId& value);
void Reflect(Writer& visitor, LanguageId& value);
// Four numbers; reading throws std::invalid_argument unless there are four,
// each within 16 bits.
void Reflect(Reader& visitor, Range& value);
void Reflect(Writer& visitor, Range& value);

struct IndexFile {
  // A cached index written with another major version is not read back.
  static constexpr int kMajorVersion = 16;

  explicit IndexFile(const AbsolutePath& path) : path(path) {}

  AbsolutePath path;
  LanguageId language = LanguageId::Unknown;
  std::vector<IndexInclude> includes;
  std::vector<std::string> dependencies;  // paths of the files the index depends on
  std::vector<Range> inactiveRanges;      // left out by the preprocessor
  std::string fileContents;               // the text the index was built from
};
// The path and the text are not written.
REFLECT_STRUCT(IndexFile, language, includes, dependencies, inactiveRanges)

// "16\n" and the JSON; an empty text for a format without a writer.
std::string Serialize(SerializeFormat format, IndexFile& file);

// The index in `serialized`, with its path and text set from the arguments.
// Null when the text has no first line, when that line's number is not
// `expectedVersion` (when given), when the JSON does not parse, or when it
// does not fit the index (that case logged).
std::unique_ptr<IndexFile> Deserialize(SerializeFormat format, const AbsolutePath& path, const std::string& serialized,
                                       const std::string& fileContents, std::optional<int> expectedVersion);
