// The text form of a mail message: SaveMessage writes it, LoadMessage and
// GetBody read it back.
//
// A message text:
//   header lines     one per field, kinds 1 to 15 in kind order, then the
//                    custom fields; a field that is not the first of its kind
//                    is a continuation line (it starts with a blank)
//   codec lines      the codec's global header lines, when it holds parts
//   "\r\n"           the empty line that ends the header
//   body             what the codec's Encode writes
// Every line ends with CR LF.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <strings.h>

#include "lib_base/datasource.h"
#include "lib_base/platform.h"
#include "lib_base/strfunc.h"
#include "lib_base/veklog.h"
#include "net/mail/mailio.h"
#include "net/mail/mimeencode.h"
#include "net/mail/msgmail.h"
#include "net/mail/uuencode.h"

namespace {

constexpr int kHeaderLine = 1000;         // header lines are read in pieces of 999 bytes
constexpr int kCustomNameScan = 100;      // a custom field's colon is looked for this far
constexpr int kPartText = 32768;          // each text of a part's description
constexpr int kBodyPiece = 1024;          // the body is read in pieces of this size
constexpr char kOverLimit[] = "[Over Limit Size]";
constexpr char kUtf8Quoted[] = "=?UTF-8?Q?";

bool StartsBlank(const char* text) { return text[0] == ' ' || text[0] == '\t'; }

}  // namespace

// ---- writing -------------------------------------------------------------------------------

int tMsgMail::SaveMessage(tDatasourceAbs* target) {
  DeleteEncode();
  ClearHeader(hfXPriority);
  if (priority != 3) AddHeaderField(itostrz(priority).Str(), hfXPriority);
  tEncode* codec = CurrentEncode();
  // An HTML body travels as the first part, quoted-printable, even when empty.
  const bool bodyIsPart = strcmp(bodyContentType.Str(), "text/html") == 0;
  if (bodyIsPart) {
    tMemDatasource html(body.Str(), static_cast<unsigned>(body.Len()));
    codec->AddAttachment(&html, "text/html", meQuotedPrintable, nullptr, nullptr);
  }
  if (!target || target->Open(omtCreate) != 0) return mrOpenMessage;
  for (int i = 0; i < attachments.Count(); ++i) {
    const tAttachInfo* attachment = attachments[i];
    // A file that can no longer be read fails the save rather than leave the message without it.
    const int added = codec->AddAttachment(attachment->path.Str(), nullptr, meSevenBit, nullptr);
    if (added != mrOk) return added;
    for (int t = 0; t < attachment->tags.GetCount(); ++t) codec->AddFileHeaderTag(attachment->tags.GetString(t));
  }
  const bool withParts = codec->GetAttachmentNumber() > 0;
  if (withParts) {
    // The codec's own fields replace custom fields of the same name.
    for (int i = 0; i < codec->GetGlobalHeadersNumber(); ++i) {
      const char* line = codec->GetGlobalHeader(i);
      if (!line || StartsBlank(line)) continue;
      const char* colon = strchr(line, ':');
      if (!colon || colon - line > kCustomNameScan) continue;
      const tString name = tString(line, 0, static_cast<unsigned long>(colon - line + 1));
      ClearHeader(hfCustom, name.Str());
    }
  }
  for (int kind = hfMessageId; kind <= hfCustom; ++kind) {
    const char* previousName = nullptr;
    for (int i = 0; i < headers.Count(); ++i) {
      const tHeaderField* field = headers[i];
      if (field->kind != kind) continue;
      const bool first = kind == hfCustom ? !previousName || _stricmp(previousName, field->name.Str()) != 0
                                          : previousName == nullptr;
      previousName = field->name.Str();
      tString line = first ? field->name : tString();
      if (!StartsBlank(field->value.Str())) line += " ";
      line += field->value;
      if (target->WriteLine(line.Str()) == -1) return mrWriteLine;
    }
  }
  if (withParts) {
    for (int i = 0; i < codec->GetGlobalHeadersNumber(); ++i) {
      const char* line = codec->GetGlobalHeader(i);
      if (!mailio::WriteAll(target, line, static_cast<unsigned>(strlen(line)))) return mrWriteLine;
    }
  }
  if (target->WriteLine("") == -1) return mrWriteLine;
  target->Close();
  const int result = codec->Encode(bodyIsPart ? tString() : body, target, true);
  DeleteEncode();
  return result;
}

// ---- reading -------------------------------------------------------------------------------

int tMsgMail::LoadMessage(tDatasourceAbs* source, const char* folder) {
  attachments.Destroy();
  headers.Destroy();
  if (!source || source->Open(omtRead) != 0) return mrOpenMessage;

  // The header: lines read in pieces of 999 bytes; a piece is a line of its own.
  int kind = hfCustom;
  tString customName;
  char line[kHeaderLine];
  bool pieceOpen = false;  // the last piece filled the buffer without reaching its line end
  for (;;) {
    const int consumed = source->ReadLine(line, sizeof line, false);
    if (consumed <= 0) break;
    const bool filled = consumed == kHeaderLine - 1 && line[consumed - 1] != '\n';
    tStrFuncs::RemoveCRLF(line);
    if (line[0] == '\0') {
      // The line end of a piece that filled the buffer is no empty line.
      if (pieceOpen) {
        pieceOpen = false;
        continue;
      }
      break;
    }
    pieceOpen = filled;
    if (StartsBlank(line)) {
      AddHeaderField(line, kind, customName.Str());
      continue;
    }
    int found = hfCustom;
    for (int k = hfMessageId; k <= hfDispositionNotificationTo; ++k) {
      const char* name = GetFieldName(k);
      if (strncasecmp(line, name, strlen(name)) == 0) {
        found = k;
        break;
      }
    }
    const char* colon = strchr(line, ':');
    const char* value = line;
    if (colon) {
      value = colon + 1;
      if (StartsBlank(value)) ++value;
    }
    if (found == hfCustom) {
      customName = colon && colon - line < kCustomNameScan
                       ? tString(line, 0, static_cast<unsigned long>(colon - line + 1))
                       : tString();
    }
    AddHeaderField(value, found, customName.Str());
    kind = found;
  }

  // A subject of one UTF-8 quoted-printable encoded word is decoded.
  if (const char* first = GetHeaderByType(hfSubject, 0)) {
    tString subject(first);
    subject.Trim();
    if (subject.Len() >= 10 && strncasecmp(subject.Str(), kUtf8Quoted, 10) == 0) {
      const int length = std::max(0, subject.Len() - 12);
      std::string encoded(subject.Str() + 10, static_cast<size_t>(length));
      std::vector<char> decoded(static_cast<size_t>(length) + 1);
      tMimeEncode::DecodeQuotedPrintableCore(encoded.c_str(), decoded.data(), length);
      for (char& c : decoded)
        if (c == '_') c = ' ';
      ClearHeader(hfSubject);
      AddHeaderField(decoded.data(), hfSubject);
    }
  }
  if (const char* value = GetHeaderByType(hfXPriority, 0)) priority = value[0] == '1' ? 1 : value[0] == '5' ? 5 : 3;

  // The body: uuencoded blocks first, MIME second.
  body = "";
  std::unique_ptr<tEncode> codec(new tUUEncode);
  if (!GetBody(source, codec.get())) {
    auto* mimeCodec = new tMimeEncode;
    mimeCodec->SetMsgBodyContentType(bodyContentType.Str());
    codec.reset(mimeCodec);
    if (!GetBody(source, codec.get())) {
      codec.reset();
      source->Close();
      return mrFailed;
    }
  }

  // Every remaining part becomes an attachment in a "QB_" file.
  std::vector<char> texts(static_cast<size_t>(kPartText) * 7);
  char* name = texts.data();
  char* type = name + kPartText;
  char* disposition = type + kPartText;
  char* dispositionFile = disposition + kPartText;
  char* contentId = dispositionFile + kPartText;
  char* location = contentId + kPartText;
  char* description = location + kPartText;
  for (int n = attachments.Count(); n < codec->GetAttachmentNumber(); ++n) {
    tStringList tags;
    int length = 0;
    if (codec->GetAttachmentInfo(n, name, kPartText, type, kPartText, disposition, dispositionFile, contentId, location,
                                 description, &length, &tags) != 0)
      break;
    const tString path = mailio::NewTempFile(folder && *folder ? folder : nullptr, "QB_");
    tFileDatasource file(path.Str());
    int size = 0;
    if (codec->Decode(source, n, &file, &size, false) == mrBadChar && GetTryEncode()) {
      vekLog(vlInfo, "\n[INFO ][SERVER] [MAIL] Failed to decode mail attachment. Retrieving as quoted printable.\n");
      codec->SetAttachmentDecode(n, meQuotedPrintable);
      codec->Decode(source, n, &file, &size, false);
    }
    auto* record = new tAttachInfo(path.Str());
    record->temporary = path.Len() > 0;
    record->name = name;
    record->contentType = type;
    record->disposition = disposition;
    record->dispositionFile = dispositionFile;
    record->description = description;
    record->location = location;
    record->contentId = contentId;
    record->size = size;
    record->tags = tags;
    attachments.Add(record);
  }
  codec.reset();
  return source->Close() == 0 ? mrOk : mrCloseMessage;
}

bool tMsgMail::GetBody(tDatasourceAbs* source, tEncode* codec) {
  if (codec->SetDecodeSource(source) != 0) return false;
  body = "";
  tMemDatasource text;
  if (codec->GetMessageBodyText(source, &text, false) != 0) return true;
  text.Open(omtRead);
  const long limit = static_cast<long>(glbMaxStringSize);
  // One allocation for the whole body: the string grows exactly.
  body.Unlink(static_cast<int>(std::min<long>(text.Size(), limit - 1)));
  char piece[kBodyPiece];
  long total = 0;
  for (;;) {
    const int n = static_cast<int>(text.Read(piece, kBodyPiece, -1));
    if (n <= 0) break;
    total += n;
    if (total >= limit) {
      if (body.Len() + static_cast<long>(sizeof kOverLimit) < limit) body.Concat(kOverLimit);
      break;
    }
    body.Concat(piece, n);
  }
  return true;
}
