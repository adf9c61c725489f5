// The sources of one preprocessor call and what the page and content-block
// translators share with the entry: the record of a listed source, the
// extensions the translators handle, and the text helpers both use.
#pragma once

#include <string>
#include <vector>

#include "lib_base/diskman.h"

namespace qbpre {

enum class tTranslator : unsigned char { kNone, kPage, kContent };

// One listed source. A translated source keeps its own name: its text stands
// for the file's bytes from then on (nothing is written next to the file).
// The caller's in-memory source is the text of the first entry.
struct tPreSource {
  std::string name;  // as listed, untrimmed
  std::string text;
  bool hasText = false;
  tTranslator translatedBy = tTranslator::kNone;
};
using tPreSourceList = std::vector<tPreSource>;

// The extensions the translators handle: the source's own, the extension a
// translated copy was once named with, and the extension the outputs are
// named with.
struct tTranslatedExt {
  const char* sourceExt;
  const char* copyExt;
  const char* namingExt;
  tTranslator translator;
};
inline constexpr tTranslatedExt kTranslatedExts[] = {
    {".QBH", ".QB_", "qbh", tTranslator::kPage},
    {".AHU", ".AH_", "ahu", tTranslator::kPage},
    {".GDW", ".PW_", "gdw", tTranslator::kContent},
    {".PRG", ".PG_", "prg", tTranslator::kContent},
    {".GDX", ".PX_", "gdx", tTranslator::kContent},
    {".YELK", ".PYELK_", "yelk", tTranslator::kContent},
};

// The entry for a source extension (letter case ignored), or null.
const tTranslatedExt* TranslatedExt(const std::string& ext, tTranslator translator);

// The text a translator works on: the source's own text when it has one,
// else the whole file; false when the file cannot be read.
bool SourceText(tDiskManLocal& files, const tPreSource& source, std::string& text);
// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(tDiskManLocal& files, const char* path, std::string& text);

// The lines of a text; a line ends at LF, CR or CR LF, and a last line
// without an end counts too.
std::vector<std::string> SplitLines(const std::string& text);
// The text without the bytes below "!" (as signed bytes: blanks, control
// characters and 0x80 to 0xFF) at either end.
std::string TrimLine(const std::string& text);
// The text without blanks, tabs, CR and LF at either end.
std::string TrimBlanks(const std::string& text);
// Whether text begins with prefix, ASCII letters compared without case.
bool StartsWithNoCase(const std::string& text, const char* prefix);
bool EqualsNoCase(const std::string& a, const char* b);
std::string UpperAscii(std::string text);

}  // namespace qbpre
