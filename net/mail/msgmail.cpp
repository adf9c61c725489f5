// The mail message model: header fields, body, attachments and the codec.
#include "net/mail/msgmail.h"

#include <algorithm>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/datasource.h"
#include "lib_base/diskman.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/mail/mailio.h"
#include "net/mail/mimeencode.h"
#include "net/mail/uuencode.h"

static const char kSourceFile[] = "msgmail.cpp";

namespace {

// Field names by kind, colon included.
const char* const kFieldNames[] = {
    "All Fields ",   "Message-Id:", "To:",           "Cc:",           "Bcc:",       "From:",
    "Subject:",      "Date:",       "Newsgroups:",   "Xref:",         "Reply-To:",  "X-Newsreader:",
    "References:",   "X-Mailer:",   "X-Priority:",   "Disposition-Notification-To:", "Custom",
};

bool KindMatches(const tHeaderField* field, int kind) { return kind == hfAllFields || field->kind == kind; }

bool NamedSo(const tHeaderField* field, const char* name) {
  return field->name.Len() > 0 && _stricmp(field->name.Str(), name) == 0;
}

}  // namespace

// ---- attachment records --------------------------------------------------------------------

tAttachInfo::tAttachInfo(const char* path_) : path(path_ ? path_ : "") {}

tAttachInfo::tAttachInfo(const tString& content) {
  path = mailio::NewTempFile(nullptr, "QB");
  if (path.Len() == 0) return;
  tFileDatasource file(path.Str());
  const bool written = file.Open(omtCreate) == 0 && mailio::WriteAll(&file, content);
  file.Close();
  if (!written) {
    mailio::DeleteOwnedFile(path);
    path = "";
    return;
  }
  size = content.Len();
  temporary = true;
}

tAttachInfo::~tAttachInfo() {
  if (temporary) mailio::DeleteOwnedFile(path);
}

// ---- the message ---------------------------------------------------------------------------

tMsgMail::tMsgMail() : bodyContentType("text/html") {}

tMsgMail::~tMsgMail() {
  DeleteEncode();
  headers.Destroy();
  attachments.Destroy();
}

void tMsgMail::DeleteEncode() {
  delete encode;
  encode = nullptr;
}

void tMsgMail::Clear() {
  DeleteEncode();
  body = "";
  bodyContentType = "text/html";
  mime = 1;
  priority = 3;
  headers.Destroy();
  attachments.Destroy();
}

const char* tMsgMail::GetFieldName(int kind) {
  return kind >= 0 && kind <= hfCustom ? kFieldNames[kind] : "";
}

tEncode* tMsgMail::CurrentEncode() {
  if (!encode) {
    if (mime) {
      auto* codec = new tMimeEncode;
      codec->SetMsgBodyContentType(bodyContentType.Str());
      encode = codec;
    } else {
      encode = new tUUEncode;
    }
  }
  return encode;
}

// ---- header fields -------------------------------------------------------------------------

int tMsgMail::AddHeaderField(const char* value, int kind, const char* name) {
  if (!value || (kind == hfCustom && !name)) return 0;
  auto* field = new tHeaderField;
  field->name = kind == hfCustom ? name : GetFieldName(kind);
  field->value = value;
  field->kind = kind;
  headers.Add(field);
  return 1;
}

int tMsgMail::SetHeaderField(const char* value, int kind, const char* name) {
  ClearHeader(kind, name);
  return AddHeaderField(value, kind, name);
}

int tMsgMail::ClearHeader(int kind, const char* name) {
  for (int i = headers.Count() - 1; i >= 0; --i) {
    const tHeaderField* field = headers[i];
    if (KindMatches(field, kind) && (!name || strcmp(field->name.Str(), name) == 0)) delete headers.Remove(i);
  }
  return 1;
}

const char* tMsgMail::GetHeaderByType(int kind, int n) {
  for (int i = 0; i < headers.Count(); ++i) {
    if (KindMatches(headers[i], kind) && n-- == 0) return headers[i]->value.Str();
  }
  return nullptr;
}

int tMsgMail::GetHeaderByType(int kind, char* buffer, int size, const char* separator) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  // Each value counts its separator, at least one byte; a longer separator
  // counts its whole length so that the joined text always fits.
  const size_t separatorLength = separator ? strlen(separator) : 0;
  long total = 0;
  size_t used = 0;
  for (int i = 0; i < headers.Count(); ++i) {
    const tHeaderField* field = headers[i];
    if (!KindMatches(field, kind)) continue;
    const size_t length = strlen(field->value.Str());
    total += static_cast<long>(length + std::max<size_t>(separatorLength, 1));
    if (total >= size) return 0;
    memcpy(buffer + used, field->value.Str(), length);
    used += length;
    memcpy(buffer + used, separator ? separator : "", separatorLength);
    used += separatorLength;
    buffer[used] = '\0';
  }
  while (used > 0 && buffer[used - 1] == ';') buffer[--used] = '\0';
  return 1;
}

const char* tMsgMail::GetHeaderByName(const char* name, int n) {
  if (!name) return nullptr;
  for (int i = 0; i < headers.Count(); ++i) {
    if (NamedSo(headers[i], name) && n-- == 0) return headers[i]->value.Str();
  }
  return nullptr;
}

int tMsgMail::GetHeaderByName(const char* name, char* buffer, int size) {
  if (!name || !buffer || size <= 0) return 0;
  buffer[0] = '\0';
  long total = 0;
  size_t used = 0;
  for (int i = 0; i < headers.Count(); ++i) {
    if (!NamedSo(headers[i], name)) continue;
    const size_t length = strlen(headers[i]->value.Str());
    total += static_cast<long>(length);
    if (total >= size) return 0;
    memcpy(buffer + used, headers[i]->value.Str(), length);
    used += length;
    buffer[used] = '\0';
  }
  return 1;
}

int tMsgMail::GetHeaderCount(int kind) {
  int n = 0;
  for (int i = 0; i < headers.Count(); ++i) n += KindMatches(headers[i], kind);
  return n;
}

int tMsgMail::GetHeaderCount(const char* name) {
  if (!name) return 0;
  int n = 0;
  for (int i = 0; i < headers.Count(); ++i) n += _stricmp(headers[i]->name.Str(), name) == 0;
  return n;
}

const char* tMsgMail::GetCustomFieldName(int n) {
  for (int i = 0; i < headers.Count(); ++i) {
    if (headers[i]->kind == hfCustom && n-- == 0) return headers[i]->name.Str();
  }
  return nullptr;
}

int tMsgMail::SetMessageBody(const char* text) {
  body = text ? text : "";
  return 1;
}

// ---- attachments ---------------------------------------------------------------------------

int tMsgMail::AddAttachment(const char* path, tStringList* tags) {
  tDiskManLocal disk("", "");
  const char* where = path ? path : "";
  if (!disk.FileExists(where, 0, false)) {
    const tString text = tString("[tMsgMail::AddAttachment] ") + vekTr("File not found. Unable to attach file : ") + where;
    vekLog(vlWarn, "\n[WARN ][SERVER] %s\n", text.Str());
    return -1;
  }
  const int handle = disk.FileOpen(where, 0, 0, nullptr, false, true);
  if (handle <= 0) {
    const tString text = tString("[tMsgMail::AddAttachment] ") + vekTr("File open error. Unable to attach file : ") +
                         where + vekTr("Error : ") + disk.FileErrorStr(disk.FileError());
    vekLog(vlWarn, "\n[WARN ][SERVER] %s\n", text.Str());
    return -1;
  }
  auto* record = new tAttachInfo(where);
  record->name = where;
  record->size = disk.FileSize(handle);
  disk.FileClose(handle);
  if (tags) record->tags = *tags;
  attachments.Add(record);
  return attachments.Count() - 1;
}

int tMsgMail::AddAttachment(const char* name, const tString& content) {
  if (name && *name) {
    tDiskManLocal disk("", "");
    if (!disk.FileExists(name, 0, false)) return -1;
  }
  auto* record = new tAttachInfo(content);
  if (!record->Made()) {
    delete record;
    return -1;
  }
  record->name = name ? name : "";
  attachments.Add(record);
  return attachments.Count() - 1;
}

int tMsgMail::AddAttachmentHeaderTag(const char* name, const char* value) {
  if (attachments.Count() == 0) return -1;
  tString line(name ? name : "");
  if (value) line = line + ": " + value;
  tStringList& tags = attachments[attachments.Count() - 1]->tags;
  tags.AddString(line.Str());
  return tags.GetCount() - 1;
}

int tMsgMail::GetAttachmentInfo(int n, tAttachInfo* info, tStringList*) {
  if (!info) DoAssert(kSourceFile, __LINE__, vekTr("invalid call to tMsgMail::GetAttachInfo").Str(), 0);
  if (n < 0 || n >= attachments.Count()) return 1;
  const tAttachInfo* record = attachments[n];
  info->path = record->path;
  info->name = record->name;
  info->contentType = record->contentType;
  info->disposition = record->disposition;
  info->dispositionFile = record->dispositionFile;
  info->description = record->description;
  info->location = record->location;
  info->contentId = record->contentId;
  info->size = record->size;
  for (int i = 0; i < record->tags.GetCount(); ++i) info->tags.AddString(record->tags.GetString(i));
  return 0;
}
