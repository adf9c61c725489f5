// The copy of a source that the directive engine reads: dialog blocks
// expanded, the time-stamp placeholder filled in and every line end made
// CR LF, so that the engine and the later fix-ups see one line-end form.
#pragma once

#include <string>

#include "lib_base/diskman.h"

namespace qbpre {

// Replaced by the time of the copy, "\"YYYYMMDD hh:mm:ss\"".
inline constexpr char COMPTIMESTAMP[] = "__COMPTIMESTAMP__";
// The longest line a copy takes, in characters (its CR LF not counted).
constexpr size_t kMaxCopyLine = 4093;

// Copies a source: the text sourceText when given, else the file
// sourceName; into the file tempName when given (made by the caller, and
// never the source itself) and into *textOut when given. A lone CR, a lone
// LF and CR LF all become CR LF; a last line without an end gets one. False
// when the source cannot be read, the temporary cannot be written or a line
// is longer than kMaxCopyLine; the message, which names the source, is
// printed and left in *failure.
bool AdjustCRLF_and_CreateTemp(tDiskManLocal& files, const char* sourceName, const char* tempName,
                               unsigned char& dialogExpanded, const std::string* sourceText, std::string* textOut,
                               std::string* failure);
// Expands the dialog blocks of a source and fills in its time stamps.
void BeforePreProcessor(std::string& text, unsigned char& dialogExpanded);

}  // namespace qbpre
