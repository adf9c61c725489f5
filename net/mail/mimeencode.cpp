// The writing half of tMimeEncode: parts, boundary, global header lines and
// the five content encoders.
//
// The body that Encode writes after the message header:
//   preamble         "This is a multi-part message in MIME format.\r\n"
//                    "(Mensagem em multiplas partes no formato MIME)\r\n"
//   per part         "\r\n--" boundary "\r\n", the part's header lines, its
//                    tag lines, "\r\n", the encoded content
//   closing          "\r\n--" boundary "--\r\n"
// The body text, when not empty, is the first part (7-bit "text/plain").
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "lib_base/datasource.h"
#include "lib_base/diskman.h"
#include "lib_base/platform.h"
#include "net/mail/mailio.h"
#include "net/mail/mimeencode.h"

const char kMimeBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr char kPreamble[] =
    "This is a multi-part message in MIME format.\r\n(Mensagem em multiplas partes no formato MIME)\r\n";
constexpr char kMimeVersion[] = "MIME-Version: 1.0\r\n";

// Bytes read per step by each encoder.
constexpr unsigned k7bitBlock = 997;
constexpr unsigned k8bitBlock = 998;
constexpr unsigned kBase64Block = 57;
constexpr unsigned kQuotedBlock = 99;
constexpr unsigned kBinaryBlock = 39999;
// A quoted-printable line is broken (with "=\r\n") once it holds this many characters.
constexpr int kQuotedLine = 73;

const char* Charset() { return glbUsedEncodingVar == 1 ? "windows-1251" : "iso-8859-1"; }

// Opens a part's source for one encoder and closes it whatever the outcome.
class PartReader {
 public:
  explicit PartReader(tMimeAttach* part) : source(part->source) {
    opened = source && source->Open(omtRead) == 0;
  }
  ~PartReader() {
    if (opened) source->Close();
  }
  bool Opened() const { return opened; }
  unsigned Read(void* buffer, unsigned n) {
    const unsigned got = source->Read(buffer, n, -1);
    return static_cast<int>(got) < 0 ? 0 : got;
  }
  unsigned Size() { return source->Size(); }

 private:
  tDatasourceAbs* source;
  bool opened;
};

// The line limit of the 7-bit and 8-bit encoders: a CR followed by LF ends a
// line (the LF then counts towards the next one); any other byte arriving
// when the line already counts more than `limit` bytes is refused.
class LineCounter {
 public:
  explicit LineCounter(int limit) : limit(limit) {}
  bool Feed(unsigned char b) {
    if (pendingCR) {
      pendingCR = false;
      if (b == '\n') {
        count = 0;
        return Count();
      }
      if (!Count()) return false;
    }
    if (b == '\r') {
      pendingCR = true;
      return true;
    }
    return Count();
  }
  // A CR at the very end counts as an ordinary byte.
  bool Finish() {
    if (!pendingCR) return true;
    pendingCR = false;
    return Count();
  }

 private:
  bool Count() {
    if (count > limit) return false;
    ++count;
    return true;
  }

  int limit;
  int count = 0;
  bool pendingCR = false;
};

// Writes the part's tag lines, each followed by CR LF, then the empty line.
bool WriteTagsAndBlank(tMimeAttach* part, tDatasourceAbs* output) {
  if (part->tags) {
    for (int i = 0; i < part->tags->GetCount(); ++i) {
      const char* tag = part->tags->GetString(i);
      if (!mailio::WriteAll(output, tag, static_cast<unsigned>(strlen(tag))) || !mailio::WriteAll(output, "\r\n", 2))
        return false;
    }
  }
  return mailio::WriteAll(output, "\r\n", 2);
}

bool WriteText(tDatasourceAbs* output, const std::string& text) {
  return mailio::WriteAll(output, text.data(), static_cast<unsigned>(text.size()));
}

// The 7-bit and 8-bit copy: every byte checked before its block is written.
int CopyChecked(tMimeAttach* part, tDatasourceAbs* output, unsigned blockSize, bool sevenBit, int limit) {
  PartReader reader(part);
  if (!reader.Opened()) return mrOpenSource;
  const char* type = part->contentType.Len() ? part->contentType.Str() : "text/plain";
  const std::string header = std::string("Content-Type: ") + type + "; charset=" + Charset() +
                             "\r\nContent-Transfer-Encoding: " + (sevenBit ? "7BIT" : "8BIT") + "\r\n";
  if (!WriteText(output, header) || !WriteTagsAndBlank(part, output)) return mrWrite;
  LineCounter lines(limit);
  unsigned char block[k8bitBlock];
  for (;;) {
    const unsigned n = reader.Read(block, blockSize);
    if (n == 0) break;
    for (unsigned i = 0; i < n; ++i) {
      if (sevenBit && (block[i] == 0 || block[i] > 127)) return mrBadChar;
      if (!lines.Feed(block[i])) return mrLongLine;
    }
    if (!mailio::WriteAll(output, block, n)) return mrWrite;
  }
  return lines.Finish() ? mrOk : mrLongLine;
}

}  // namespace

// ---- parts ---------------------------------------------------------------------------------

tMimeAttach::~tMimeAttach() {
  delete source;
  delete tags;
  if (temporary) mailio::DeleteOwnedFile(tempName);
}

void tMimeAttach::ClearHeaderFields() {
  for (tString* text : {&fileName, &contentType, &disposition, &dispositionFile, &contentId, &description, &location,
                        &charset, &typeParam, &boundary})
    *text = "";
}

// ---- the codec -----------------------------------------------------------------------------

tMimeEncode::tMimeEncode() {
  GetNewBoundaryString(boundary, sizeof boundary);
  RebuildGlobalHeaders(true);
}

tMimeEncode::~tMimeEncode() = default;

void tMimeEncode::RebuildGlobalHeaders(bool folded) {
  globalHeaders.ClearList();
  globalHeaders.AddString(kMimeVersion);
  const std::string type = std::string("Content-Type: Multipart/Mixed;") + (folded ? "\r\n\t" : " ") + "boundary=\"" +
                           boundary + "\"\r\n";
  globalHeaders.AddString(type.c_str());
}

int tMimeEncode::GetNewBoundaryString(char* buffer, int size) {
  if (size < 20) return -1;
  if (size > 70) return -2;
  const time_t now = time(nullptr);
  struct tm local {};
  veklocaltime(&now, &local);
  int n = snprintf(buffer, static_cast<size_t>(size), "Mark=_%d%d%d%d%d%d", local.tm_year, local.tm_mon,
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (n < 0) n = 0;
  // A generator of this call alone, seeded from the clock; the sequence
  // number keeps two boundaries made within one clock tick apart.
  static std::atomic<unsigned> sequence{0};
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  std::mt19937 draw(static_cast<unsigned>(ticks) ^ (sequence.fetch_add(1) * 0x9E3779B9u));
  for (; n < size - 1; ++n) buffer[n] = kMimeBase64Alphabet[draw() % 63];
  buffer[size - 1] = '\0';
  return 0;
}

int tMimeEncode::AddAttachment(tDatasourceAbs* source, const char* contentType, int encoding, const char* fileName,
                               tStringList* tags) {
  if (!source || source->Open(omtRead) != 0) return mrOpenSource;
  const int size = static_cast<int>(source->Size());
  auto* part = new tMimeAttach;
  attachments.Add(part);
  part->tempName = mailio::NewTempFile(nullptr, "QB_");
  part->temporary = true;
  part->source = source->clone(part->tempName.Len() ? part->tempName.Str() : nullptr);
  // Without a name of ours a file source picks its own temporary file: own that one.
  if (auto* file = dynamic_cast<tFileDatasource*>(part->source); file && part->tempName.Len() == 0)
    part->tempName = file->Name();
  source->Close();
  if (fileName) part->fileName = fileName;
  const char* line0 = tags ? tags->GetString(0) : nullptr;
  if (encoding == 0) encoding = line0 && *line0 ? atoi(line0) : meBase64;
  if (encoding > meMultipart) encoding = meBase64;
  part->encoding = encoding;
  if (contentType) {
    part->contentType = contentType;
  } else if (tags && tags->GetString(1) && *tags->GetString(1)) {
    part->contentType = tags->GetString(1);
  }
  if (tags && tags->GetString(2) && *tags->GetString(2)) part->charset = tags->GetString(2);
  if (tags && tags->GetString(3) && *tags->GetString(3)) part->typeParam = tags->GetString(3);
  part->size = size;
  return mrOk;
}

int tMimeEncode::AddFileHeaderTag(const char* line) {
  if (attachments.Count() == 0) return -1;
  tMimeAttach* part = attachments[attachments.Count() - 1];
  if (!part->tags) part->tags = new tStringList;
  part->tags->AddString(line ? line : "");
  return 0;
}

void tMimeEncode::SetMsgBodyContentType(const char* text) {
  tString upper(text ? text : "");
  if (upper.Len() == 0) {
    bodyContentType = "";
    return;
  }
  upper.Upper();
  if (strstr(upper.Str(), "HTML"))
    bodyContentType = "text/html";
  else if (strstr(upper.Str(), "PLAIN"))
    bodyContentType = "text/plain";
  else
    bodyContentType = text;
}

int tMimeEncode::SetMsgBodyEncodeType(int code) {
  bodyEncoding = code == 0 ? meBase64 : code;
  return bodyEncoding;
}

// ---- Encode ---------------------------------------------------------------------------------

int tMimeEncode::Encode(const tString& text, tDatasourceAbs* output, bool append) {
  if (!output || output->Open(append ? omtAppend : omtCreate) != 0) return mrOpenSource;
  if (attachments.Count() == 0) {
    if (!mailio::WriteAll(output, text)) return mrWrite;
    return output->Close() == 0 ? mrOk : mrCloseSource;
  }
  mailio::WriteAll(output, kPreamble, sizeof kPreamble - 1);  // a short preamble goes unnoticed
  const std::string delimiter = std::string("\r\n--") + boundary + "\r\n";
  if (text.Len() > 0) {
    tMimeAttach body;
    body.source = new tMemDatasource(text.Str(), static_cast<unsigned>(text.Len()));
    body.contentType = "text/plain";
    if (!WriteText(output, delimiter)) return mrWrite;
    const int result = Encode7bit(&body, output);
    if (result != mrOk) return result;
  }
  for (int i = 0; i < attachments.Count(); ++i) {
    if (!WriteText(output, delimiter)) return mrWrite;
    const int result = EncodePart(attachments[i], output);
    if (result != mrOk) return result;
  }
  const unsigned length = static_cast<unsigned>(strlen(boundary));
  long written = 0;
  for (const auto& [piece, n] : {std::pair<const char*, unsigned>{"\r\n--", 4}, {boundary, length}, {"--\r\n", 4}})
    written += static_cast<int>(output->Write(piece, n, -1));
  if (output->Close() != 0) return mrCloseSource;
  GetNewBoundaryString(boundary, sizeof boundary);
  RebuildGlobalHeaders(false);
  return written == static_cast<long>(length) + 8 ? mrOk : mrFailed;
}

int tMimeEncode::EncodePart(tMimeAttach* part, tDatasourceAbs* output) {
  switch (part->encoding) {
    case meSevenBit: return Encode7bit(part, output);
    case meBase64: return EncodeBase64(part, output);
    case meQuotedPrintable: return EncodeQuotedPrintable(part, output);
    case meEightBit: return Encode8bit(part, output);
    case meBinary: return EncodeBinary(part, output);
    case meBinHex: return mrBinHex;
    default: return mrOk;  // a multipart part is its delimiter line alone
  }
}

int tMimeEncode::Encode7bit(tMimeAttach* part, tDatasourceAbs* output) {
  return CopyChecked(part, output, k7bitBlock, true, 995);
}

int tMimeEncode::Encode8bit(tMimeAttach* part, tDatasourceAbs* output) {
  return CopyChecked(part, output, k8bitBlock, false, 996);
}

int tMimeEncode::EncodeBinary(tMimeAttach* part, tDatasourceAbs* output) {
  PartReader reader(part);
  if (!reader.Opened()) return mrOpenSource;
  const std::string header = std::string("Content-Type: ") +
                             (part->contentType.Len() ? part->contentType.Str() : "Application/Octet-stream") +
                             "; name=\"" + mailio::AfterBackslash(part->fileName.Str()) + "\"; type=" +
                             (part->typeParam.Len() ? part->typeParam.Str() : "Unknown") +
                             "\r\nContent-Transfer-Encoding: BINARY\r\n";
  if (!WriteText(output, header) || !WriteTagsAndBlank(part, output)) return mrWrite;
  std::string block(kBinaryBlock, '\0');
  for (;;) {
    const unsigned n = reader.Read(block.data(), kBinaryBlock);
    if (n == 0) return mrOk;
    if (!mailio::WriteAll(output, block.data(), n)) return mrWrite;
  }
}

int tMimeEncode::EncodeBase64(tMimeAttach* part, tDatasourceAbs* output) {
  PartReader reader(part);
  if (!reader.Opened()) return mrOpenSource;
  const char* name = mailio::AfterBackslash(part->fileName.Str());
  std::string header = "Content-Type: ";
  header += part->contentType.Len() ? part->contentType.Str() : "Application/Octet-stream";
  header += std::string("; name=\"") + name + "\"; type=Unknown\r\nContent-Disposition: attachment; filename=\"" +
            name + "\"\r\nContent-Transfer-Encoding: BASE64\r\n";
  if (!WriteText(output, header) || !WriteTagsAndBlank(part, output)) return mrWrite;
  output->Size64(output->Size() + static_cast<unsigned long>(reader.Size() * 1.4));
  unsigned char block[kBase64Block];
  char line[kBase64Block / 3 * 4 + 2];
  for (;;) {
    const unsigned n = reader.Read(block, kBase64Block);
    if (n == 0) return mrOk;
    unsigned out = 0;
    for (unsigned i = 0; i < n; i += 3) {
      const unsigned b0 = block[i];
      const unsigned b1 = i + 1 < n ? block[i + 1] : 0;
      const unsigned b2 = i + 2 < n ? block[i + 2] : 0;
      line[out++] = kMimeBase64Alphabet[b0 >> 2];
      line[out++] = kMimeBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
      line[out++] = i + 1 < n ? kMimeBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
      line[out++] = i + 2 < n ? kMimeBase64Alphabet[b2 & 63] : '=';
    }
    line[out++] = '\r';
    line[out++] = '\n';
    if (!mailio::WriteAll(output, line, out)) return mrWrite;
  }
}

int tMimeEncode::EncodeQuotedPrintable(tMimeAttach* part, tDatasourceAbs* output) {
  PartReader reader(part);
  if (!reader.Opened()) return mrOpenSource;
  const std::string header = std::string("Content-Type: ") +
                             (part->contentType.Len() ? part->contentType.Str() : "Text/Plain") +
                             "; charset=" + Charset() + "\r\nContent-Transfer-Encoding: Quoted-Printable\r\n";
  if (!WriteText(output, header) || !WriteTagsAndBlank(part, output)) return mrWrite;
  static const char hex[] = "0123456789ABCDEF";
  char line[300];
  int held = 0;
  unsigned char block[kQuotedBlock];
  for (;;) {
    const unsigned n = reader.Read(block, kQuotedBlock);
    if (n == 0) break;
    for (unsigned i = 0; i < n; ++i) {
      if (held >= kQuotedLine) {
        if (!mailio::WriteAll(output, line, static_cast<unsigned>(held)) || !mailio::WriteAll(output, "=\r\n", 3))
          return mrWrite;
        held = 0;
      }
      const unsigned char b = block[i];
      if ((b >= 0x21 && b <= 0x7E && b != '=' && b != '.') || b == ' ' || b == '\t') {
        line[held++] = static_cast<char>(b);
      } else {
        line[held++] = '=';
        line[held++] = hex[b >> 4];
        line[held++] = hex[b & 15];
      }
    }
  }
  return mailio::WriteAll(output, line, static_cast<unsigned>(held)) ? mrOk : mrWrite;
}
