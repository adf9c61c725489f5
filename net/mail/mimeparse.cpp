// The reading half of tMimeEncode, first step: the structure of a received
// message. SetDecodeSource finds the outermost content type, cuts a
// multipart message at its boundary delimiter ("\r\n--" boundary) into
// parts, reads each part's header fields and flattens nested parts into the
// one list: a "multipart/mixed" part becomes its first sub-part, a
// "multipart/related" part is replaced by its sub-parts (appended at the
// end), and the last "multipart/alternative" part by its alternatives.
//
// Positions are byte offsets in the decode source; every search ignores
// case. A part's range starts just after its delimiter (with the rest of the
// delimiter line, normally CR LF) and ends where the next delimiter starts.
// Every nested search stays inside the range of the part it came from.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib_base/datasource.h"
#include "lib_base/platform.h"
#include "lib_base/strfunc.h"
#include "net/mail/mimeencode.h"

namespace {

// Content-Type words and the codes of the outermost content type; a null
// subtype stands for every subtype not listed before it. Any other type is 9/0.
struct TypeCode {
  const char* type;
  const char* subtype;
  int code;
  int subcode;
};
const TypeCode kTypeCodes[] = {
    {"text", nullptr, 0, 2},
    {"image", nullptr, 1, 0},
    {"audio", nullptr, 2, 0},
    {"video", nullptr, 3, 0},
    {"application", nullptr, 4, 0},
    {"message", "digest", 5, 6},
    {"message", "partial", 5, 9},
    {"message", nullptr, 5, 8},
    {"multipart", "alternative", 6, 4},
    {"multipart", "parallel", 6, 5},
    {"multipart", "digest", 6, 6},
    {"multipart", "related", 6, 7},
    {"multipart", nullptr, 6, 3},
};

// Content-Transfer-Encoding words (upper-cased before comparing); any other is 7-bit.
struct EncodingWord {
  const char* word;
  int code;
};
const EncodingWord kEncodingWords[] = {
    {"8BIT", meEightBit},         {"BINARY", meBinary},     {"BASE64", meBase64},
    {"QUOTED-PRINTABLE", meQuotedPrintable}, {"BINHEX40", meBinHex}, {"MULTIPART", meMultipart},
};

// What a part without a Content-Type field of a one-part message reads as.
constexpr char kDefaultContentType[] = "Content-Type: text/plain; charset=utf-8; format=flowed";

// text found inside [from, end); -1 when absent.
int FindIn(tDatasourceAbs* source, const char* text, int from, int end) {
  const int n = static_cast<int>(strlen(text));
  if (n == 0 || from < 0 || end - from < n) return -1;
  return source->Find(text, from, false, end - from);
}

// The first header field `name` whose name begins inside [from, end): a line
// that starts with the name and a colon. The source's first line counts only
// when from is 0. -1 when none.
int FindField(tDatasourceAbs* source, const char* name, int from, int end) {
  if (from < 0 || end <= from) return -1;
  const int at = source->FindMIMEField(name, from, end - from + static_cast<int>(strlen(name)) + 3);
  return at >= from && at < end ? at : -1;
}

// The first "\r\n\r\n" inside the part, or its end.
int PartHeaderEnd(tDatasourceAbs* source, const tMimeAttach* part) {
  const int end = part->start + part->length;
  const int at = FindIn(source, "\r\n\r\n", part->start, end);
  return at >= 0 ? at : end;
}

tString Bytes(const char* text, size_t n) { return n ? tString(text, 0, n) : tString(); }

// A parameter value: trimmed of blanks; a value that starts with a double
// quote is the text after it up to the next double quote or the end.
tString ParamValue(const char* raw) {
  if (!raw) return tString();
  tString value(raw);
  value.Trim();
  if (value.Len() == 0 || value.Str()[0] != '"') return value;
  const char* text = value.Str() + 1;
  const char* quote = strchr(text, '"');
  return quote ? Bytes(text, static_cast<size_t>(quote - text)) : tString(text);
}

// Splits "word; name=value; ..." (a field's value): the first word goes to
// `first`, every parameter to onParam(name, value).
template <class F>
void ParseWordAndParams(char* value, tString& first, F onParam) {
  char* state = nullptr;
  const char* word = vekstrtok(value, " \t;", &state);
  if (!word) return;
  first = word;
  while (const char* name = vekstrtok(nullptr, "= \t;", &state)) {
    const char* raw = vekstrtok(nullptr, ";", &state);
    onParam(name, ParamValue(raw));
  }
}

bool Is(const tString& text, const char* word) { return _stricmp(text.Str(), word) == 0; }

// The header line of a field starts with its name; false when it is another field.
bool NameIs(char* line, const char* name, char** state) {
  const char* found = vekstrtok(line, ":", state);
  return found && _stricmp(found, name) == 0;
}

}  // namespace

// ---- fields --------------------------------------------------------------------------------------

tString tMimeEncode::GetMessageHeader(tDatasourceAbs* source, int& position) {
  std::string text;
  char first[2048];
  if (source->ReadLine(first, sizeof first, false) > 0) {
    tStrFuncs::RemoveCRLF(first);
    text = first;
  }
  position = static_cast<int>(source->Position());
  // Folded lines: a following line that begins with a blank or a tab.
  char next[1024];
  for (;;) {
    if (source->ReadLine(next, sizeof next, false) <= 0 || (next[0] != ' ' && next[0] != '\t')) break;
    tStrFuncs::RemoveCRLF(next);
    text += next + 1;
    position = static_cast<int>(source->Position());
  }
  source->Position(static_cast<unsigned>(position));
  // Comments: "(" outside double quotes up to the next ")"; the character
  // after the ")" is kept without being looked at.
  std::string kept;
  kept.reserve(text.size());
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && (i == 0 || text[i - 1] != '\\')) quoted = !quoted;
    if (!quoted && c == '(') {
      const size_t close = text.find(')', i + 1);
      quoted = false;
      if (close == std::string::npos) break;
      if (close + 1 < text.size()) kept += text[close + 1];
      i = close + 1;
      continue;
    }
    kept += c;
  }
  return Bytes(kept.data(), kept.size());
}

namespace {
// The field at position, as GetMessageHeader reads it, in a buffer the
// tokenizer may cut.
std::string FieldAt(tMimeEncode* codec, tDatasourceAbs* source, int position) {
  source->Position(static_cast<unsigned>(position));
  int after = 0;
  const tString text = codec->GetMessageHeader(source, after);
  return std::string(text.Str());
}
}  // namespace

void tMimeEncode::DecodeGetAttachmentInfo(tDatasourceAbs* source, tMimeAttach* part, int position) {
  std::string line = position < 0 ? std::string(kDefaultContentType) : FieldAt(this, source, position);
  char* state = nullptr;
  if (!NameIs(line.data(), "Content-Type", &state)) return;
  char* value = vekstrtok(nullptr, ":", &state);
  if (!value) return;
  ParseWordAndParams(value, part->contentType, [part](const char* name, const tString& text) {
    if (!_stricmp(name, "NAME") || !_stricmp(name, "FILENAME"))
      part->fileName = text;
    else if (!_stricmp(name, "CHARSET"))
      part->charset = text;
    else if (!_stricmp(name, "TYPE"))
      part->typeParam = text;
    else if (!_stricmp(name, "BOUNDARY"))
      part->boundary = text;
  });
}

void tMimeEncode::DecodeGetAttachmentInfoDisposition(tDatasourceAbs* source, tMimeAttach* part, int position) {
  std::string line = FieldAt(this, source, position);
  char* state = nullptr;
  if (!NameIs(line.data(), "Content-Disposition", &state)) return;
  char* value = vekstrtok(nullptr, ":", &state);
  if (!value) return;
  ParseWordAndParams(value, part->disposition, [part](const char* name, const tString& text) {
    if (!_stricmp(name, "filename")) part->dispositionFile = text;
  });
}

namespace {
// The first word after the field's colon, cut at any of the separators.
void FirstWord(tMimeEncode* codec, tDatasourceAbs* source, int position, const char* field, const char* separators,
               tString& out) {
  std::string line = FieldAt(codec, source, position);
  char* state = nullptr;
  if (!NameIs(line.data(), field, &state)) return;
  if (const char* word = vekstrtok(nullptr, separators, &state)) out = word;
}
}  // namespace

void tMimeEncode::DecodeGetAttachmentInfoID(tDatasourceAbs* source, tMimeAttach* part, int position) {
  FirstWord(this, source, position, "Content-ID", " \t;", part->contentId);
}

void tMimeEncode::DecodeGetAttachmentInfoLocation(tDatasourceAbs* source, tMimeAttach* part, int position) {
  FirstWord(this, source, position, "Content-Location", " \t;", part->location);
}

void tMimeEncode::DecodeGetAttachmentInfoDescription(tDatasourceAbs* source, tMimeAttach* part, int position) {
  FirstWord(this, source, position, "Content-Description", "\t\r\n;", part->description);
}

int tMimeEncode::DecodeGetTransferEncoding(tDatasourceAbs* source, int position) {
  std::string line = FieldAt(this, source, position);
  char* state = nullptr;
  if (!vekstrtok(line.data(), ": /\r\n", &state)) return meSevenBit;
  const char* word = vekstrtok(nullptr, ": /\r\n", &state);
  if (!word) return meSevenBit;
  tString upper(word);
  upper.Upper();
  for (const EncodingWord& entry : kEncodingWords)
    if (strcmp(upper.Str(), entry.word) == 0) return entry.code;
  return meSevenBit;
}

// ---- the message -------------------------------------------------------------------------------

bool tMimeEncode::CanDecode(tDatasourceAbs* source) {
  source->Position(0u);
  return source->Find("\r\n\r\n", 0, false, 0) >= 0;
}

int tMimeEncode::DecodeGetGlobalContentType(tDatasourceAbs* source, int start, __GlobalContentType& out) {
  source->Position(static_cast<unsigned>(start));
  const int end = source->Find("\r\n\r\n", start, false, 0);
  if (end < 0) return 0;
  // The last Content-Type field of the header decides.
  int field = FindField(source, "Content-Type", start, end);
  for (int next = field; next >= 0; next = FindField(source, "Content-Type", field + 13, end)) field = next;
  if (field < 0) {
    // A header without one is plain text when it looks like a mail header.
    if (FindIn(source, "To:", start, end) < 0 || FindIn(source, "From:", start, end) < 0 ||
        FindIn(source, "Subject:", start, end) < 0)
      return 0;
    out = {0, 2};
    source->Position(static_cast<unsigned>(start));
    return 1;
  }
  std::vector<char> line(32768);
  source->Position(static_cast<unsigned>(field));
  if (source->ReadLine(line.data(), static_cast<unsigned>(line.size()), true) <= 0 || line[0] == '\0') return 0;
  char* state = nullptr;
  vekstrtok(line.data(), ":/;", &state);
  const char* type = vekstrtok(nullptr, ":/;", &state);
  const char* subtype = type ? vekstrtok(nullptr, ":/;", &state) : nullptr;
  source->Position(static_cast<unsigned>(start));
  if (!subtype) return 0;
  tString typeWord(type), subWord(subtype);
  typeWord.Trim();
  subWord.Trim();
  out = {9, 0};
  for (const TypeCode& entry : kTypeCodes) {
    if (Is(typeWord, entry.type) && (!entry.subtype || Is(subWord, entry.subtype))) {
      out = {entry.code, entry.subcode};
      break;
    }
  }
  return 1;
}

int tMimeEncode::GetMultiPartBoundryString(tDatasourceAbs* source, int start, int end, tString& out) {
  // The boundary follows the last "Multipart/"; for a related message the
  // one before it (a "type" parameter may name a multipart type too).
  int last = -1, beforeLast = -1, seen = 0;
  for (int at = FindIn(source, "Multipart/", start, end); at >= 0; at = FindIn(source, "Multipart/", at + 10, end)) {
    beforeLast = last;
    last = at;
    ++seen;
  }
  int from = last >= 0 ? last : start;
  if (globalContentType.subtype == 7 && seen >= 2) from = beforeLast;
  const int at = FindIn(source, "boundary", from, end);
  if (at < 0) return 1;
  char text[200] = {};
  source->Position(static_cast<unsigned>(at));
  const unsigned got = source->Read(text, static_cast<unsigned>(std::min(199, end - at)), -1);
  text[static_cast<int>(got) > 0 ? got : 0] = '\0';
  text[strcspn(text, "\r;")] = '\0';
  tString boundary;
  if (const char* equals = strchr(text, '=')) {
    const char* value = equals + 1;
    while (*value == ' ') ++value;
    if (*value == '"') {
      ++value;
      size_t n = strlen(value);
      while (n > 0 && strchr("\r\n \"", value[n - 1])) --n;
      boundary = Bytes(value, n);
    } else {
      boundary = value;
    }
  }
  if (boundary.Len() > kMaxMimeBoundary) return 1;
  out = tString("\r\n--") + boundary;
  return 0;
}

int tMimeEncode::LocateMultiPartEntities(tDatasourceAbs* source, const tString& delimiter, int start, int end,
                                         int depth) {
  int created = 0;
  for (int at = FindIn(source, delimiter.Str(), start, end); at >= 0;) {
    const int partStart = at + delimiter.Len();
    const int next = FindIn(source, delimiter.Str(), partStart, end);
    if (next < 0) break;
    if (attachments.Count() >= kMaxMimeParts) return -1;
    auto* part = new tMimeAttach;
    part->start = partStart;
    part->length = next - partStart;
    part->depth = depth;
    attachments.Add(part);
    ++created;
    at = next;
  }
  return created;
}

int tMimeEncode::SetDecodeSource(tDatasourceAbs* source) {
  EmptyAttachmentList();
  globalHeaders.ClearList();
  globalContentType = {};
  decodeDelimiter = "";
  headerEnd = -1;
  if (!source || source->Open(omtRead) != 0) return mrOpenSource;
  if (!CanDecode(source)) return mrFailed;
  DecodeGetGlobalContentType(source, 0, globalContentType);
  if (globalContentType.type == 9) return mrFailed;
  headerEnd = source->Find("\r\n\r\n", 0, false, 0);
  if (headerEnd < 0) return mrFailed;
  const int size = static_cast<int>(source->Size());
  if (globalContentType.type == 6) {
    if (GetMultiPartBoundryString(source, 0, headerEnd + 2, decodeDelimiter) != 0) return mrFailed;
    if (LocateMultiPartEntities(source, decodeDelimiter, 0, size, 0) < 0) return mrFailed;
  } else {
    auto* part = new tMimeAttach;
    part->start = headerEnd;
    part->length = size - headerEnd;
    attachments.Add(part);
  }
  return GetEntityInformation(source, 0);
}

int tMimeEncode::GetEntityInformation(tDatasourceAbs* source, int first) {
  const bool multipart = globalContentType.type == 6;
  int altStart = -1, altEnd = -1, altIndex = -1;
  for (int i = first; i < attachments.Count();) {
    tMimeAttach* part = attachments[i];
    int end = part->start + part->length;
    int header = headerEnd;
    int typeField = -1;
    if (multipart) {
      for (;;) {
        header = PartHeaderEnd(source, part);
        typeField = FindField(source, "Content-type", part->start, header);
        if (typeField < 0) {
          part->contentType = "Text/Plain";
          part->charset = "US-ASCII";
        } else {
          DecodeGetAttachmentInfo(source, part, typeField);
        }
        if (!Is(part->contentType, "multipart/mixed") || part->boundary.Len() == 0 || part->depth >= kMaxMimeNesting)
          break;
        if (part->boundary.Len() > kMaxMimeBoundary) return mrFailed;
        // A nested mixed part stands for its first sub-part: from after the
        // second occurrence of its boundary (the first is the parameter) to
        // two bytes before the third.
        const char* boundary = part->boundary.Str();
        const int n = part->boundary.Len();
        const int first = FindIn(source, boundary, typeField, end);
        const int second = first < 0 ? -1 : FindIn(source, boundary, first + n, end);
        const int third = second < 0 ? -1 : FindIn(source, boundary, second + n, end);
        if (third < 0) break;
        part->start = second + n;
        part->length = std::max(0, third - 2 - part->start);
        part->depth += 1;
        part->ClearHeaderFields();
        end = part->start + part->length;
      }
      // Fields before the Content-Type field are not looked at.
      const int from = typeField >= 0 ? typeField : part->start;
      using Parser = void (tMimeEncode::*)(tDatasourceAbs*, tMimeAttach*, int);
      const std::pair<const char*, Parser> fields[] = {
          {"Content-Disposition", &tMimeEncode::DecodeGetAttachmentInfoDisposition},
          {"Content-Location", &tMimeEncode::DecodeGetAttachmentInfoLocation},
          {"Content-ID", &tMimeEncode::DecodeGetAttachmentInfoID},
          {"Content-Description", &tMimeEncode::DecodeGetAttachmentInfoDescription},
      };
      for (const auto& [name, parse] : fields) {
        const int at = FindField(source, name, from, header);
        if (at >= 0) (this->*parse)(source, part, at);
      }
    } else {
      DecodeGetAttachmentInfo(source, part, FindField(source, "Content-type", 0, headerEnd));
      const int at = FindField(source, "Content-Disposition", 0, headerEnd);
      if (at >= 0) DecodeGetAttachmentInfoDisposition(source, part, at);
    }

    if (Is(part->contentType, "multipart/related") && part->boundary.Len() > 0 && part->depth < kMaxMimeNesting) {
      if (part->boundary.Len() > kMaxMimeBoundary) return mrFailed;
      const tString delimiter =
          strncmp(part->boundary.Str(), "\r\n--", 4) == 0 ? part->boundary : tString("\r\n--") + part->boundary;
      if (LocateMultiPartEntities(source, delimiter, part->start, end, part->depth + 1) < 0) return mrFailed;
      delete attachments.Remove(i);
      continue;
    }
    if (Is(part->contentType, "multipart/alternative")) {
      altStart = part->start;
      altEnd = end;
      altIndex = i++;
      continue;
    }
    const int encoding = FindField(source, "Content-transfer-encoding", multipart ? part->start : 0, header);
    part->encoding = encoding >= 0 ? DecodeGetTransferEncoding(source, encoding) : meSevenBit;
    const int content = FindIn(source, "\r\n\r\n", part->start, end);
    if (content <= 0) {
      part->length = 0;
    } else {
      part->start = content + 4;
      part->length = std::max(0, end - part->start);
    }
    ++i;
  }
  return altIndex >= 0 ? DecodeAlternatives(source, altStart, altEnd, altIndex) : mrOk;
}

int tMimeEncode::DecodeAlternatives(tDatasourceAbs* source, int start, int end, int index) {
  return tComplexMimeNode::DecodeComplex(source, this, start, end, index);
}

int tComplexMimeNode::DecodeComplex(tDatasourceAbs* source, tMimeEncode* codec, int start, int end, int index) {
  const int noted = codec->attachments.Count();
  tString delimiter;
  if (codec->GetMultiPartBoundryString(source, start, end, delimiter) != 0) return mrFailed;
  const int depth = index >= 0 && index < noted ? codec->attachments[index]->depth + 1 : 1;
  if (codec->LocateMultiPartEntities(source, delimiter, start, end, depth) < 0) return mrFailed;
  for (int i = noted; i < codec->attachments.Count(); ++i) {
    tMimeAttach* part = codec->attachments[i];
    const int partEnd = part->start + part->length;
    const int header = FindIn(source, "\r\n\r\n", part->start, partEnd);
    const int headerLimit = header >= 0 ? header : partEnd;
    const int typeField = FindField(source, "Content-type", part->start, headerLimit);
    if (typeField < 0) {
      part->contentType = "Text/Plain";
      part->charset = "US-ASCII";
    } else {
      codec->DecodeGetAttachmentInfo(source, part, typeField);
    }
    const int encoding = FindField(source, "Content-transfer-encoding", part->start, headerLimit);
    part->encoding = encoding >= 0 ? codec->DecodeGetTransferEncoding(source, encoding) : meSevenBit;
    // An alternative's content starts at the empty line that ends its header.
    if (header >= 0) {
      part->start = header;
      part->length = partEnd - header;
    }
  }
  if (index < 0 || index >= codec->attachments.Count()) return mrFailed;
  delete codec->attachments.Remove(index);
  return mrOk;
}

// ---- questions about the parts ---------------------------------------------------------------

namespace {
// Copies text cut to size - 1 bytes into the buffer (when given), terminated.
void CopyCut(char* buffer, int size, const char* text) {
  if (!buffer || size <= 0) return;
  const size_t n = std::min(strlen(text), static_cast<size_t>(size - 1));
  memcpy(buffer, text, n);
  buffer[n] = '\0';
}
}  // namespace

int tMimeEncode::GetAttachmentInfo(int index, char* name, int nameSize, char* type, int fieldSize, char* disposition,
                                   char* dispositionFile, char* contentId, char* location, char* description,
                                   int* length, tStringList* encoding) {
  if (index < 0 || index >= attachments.Count()) return mrFailed;
  const tMimeAttach* part = attachments[index];
  CopyCut(name, nameSize, decode_iso88591_string(part->fileName).Str());
  CopyCut(type, fieldSize, part->contentType.Str());
  CopyCut(disposition, fieldSize, part->disposition.Str());
  CopyCut(dispositionFile, fieldSize, part->dispositionFile.Str());
  CopyCut(contentId, fieldSize, part->contentId.Str());
  CopyCut(location, fieldSize, part->location.Str());
  CopyCut(description, fieldSize, part->description.Str());
  if (length) *length = part->length;
  if (encoding) {
    encoding->ClearList();
    char line[16];
    snprintf(line, sizeof line, "%9d", part->encoding);
    encoding->AddString(line);
  }
  return mrOk;
}

int tMimeEncode::GetAttachmentSize(int index) {
  if (index < 0 || index >= attachments.Count()) return mrIndex;
  const tMimeAttach* part = attachments[index];
  if (part->size != 0) return part->size;
  if (part->source) return 0;
  return static_cast<int>(static_cast<long>(part->length) * 3 / 4);
}

void tMimeEncode::SetAttachmentDecode(int index, int code) {
  if (index >= 0 && index < attachments.Count()) attachments[index]->encoding = code;
}
