// tMsgMail: one mail message in memory: header fields (of known kinds, or
// with a name of their own), the body with its content type, attachments
// (files on disk, some of them temporary files the message owns), the
// priority and a few flags. msgmail.cpp holds the model; msgmailtext.cpp
// its text form (SaveMessage, LoadMessage, GetBody).
//
// A message is used by one thread at a time and takes no lock. Temporary
// files: "QB" for content attached from memory, "QB_" for attachments read
// from a message text; the record that owns one deletes it.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"

class tDatasourceAbs;
class tEncode;

// Header-field kinds; GetFieldName gives the name each is written under.
enum VEKHeaderFieldID : int {
  hfAllFields = 0,  // in lookups: any kind; never written
  hfMessageId = 1,
  hfTo = 2,
  hfCc = 3,
  hfBcc = 4,
  hfFrom = 5,
  hfSubject = 6,
  hfDate = 7,
  hfNewsgroups = 8,
  hfXref = 9,
  hfReplyTo = 10,
  hfXNewsreader = 11,
  hfReferences = 12,
  hfXMailer = 13,
  hfXPriority = 14,
  hfDispositionNotificationTo = 15,
  hfCustom = 16,  // a field with a name of its own
};

struct tHeaderField {
  tString name;   // with its colon; empty for a kind above 16
  tString value;  // a value that starts with a blank or a tab continues the field before it
  int kind = hfCustom;
};

// One attachment.
class tAttachInfo {
 public:
  // A record over path (empty when null), owning no file.
  explicit tAttachInfo(const char* path = nullptr);
  // A record over a new "QB" temporary file holding content; Made() tells
  // whether the file could be written.
  explicit tAttachInfo(const tString& content);
  // Deletes the file when the record owns it.
  ~tAttachInfo();
  tAttachInfo(const tAttachInfo&) = delete;
  tAttachInfo& operator=(const tAttachInfo&) = delete;

  bool Made() const { return temporary; }

  bool temporary = false;  // the file at path belongs to the record
  tString path;
  tString name;
  tString contentType;
  tString disposition;
  tString dispositionFile;
  tString description;
  tString location;
  tString contentId;
  tStringList tags;  // extra header lines of the attachment's part
  int size = 0;
};

class tMsgMail {
 public:
  tMsgMail();
  virtual ~tMsgMail();
  tMsgMail(const tMsgMail&) = delete;
  tMsgMail& operator=(const tMsgMail&) = delete;

  virtual void SetTryEncode(bool on) { tryEncode = on; }
  virtual bool GetTryEncode() { return tryEncode; }
  // Stored as given; an empty or null text empties it.
  virtual void SetMsgBodyContentType(const char* type) { bodyContentType = type ? type : ""; }
  virtual const char* GetMsgBodyContentType() { return bodyContentType.Str(); }

  // Back to an empty message; the try-encode and confirm-read flags stay.
  void Clear();

  // The field name of a kind ("To:"), "Custom" for 16, empty beyond.
  static const char* GetFieldName(int kind);

  // Header fields, in insertion order. 1, or 0 when value is null or a
  // custom field (16) has no name; other kinds take the table's name.
  int AddHeaderField(const char* value, int kind, const char* name = nullptr);
  int SetHeaderField(const char* value, int kind, const char* name = nullptr);
  // Removes the fields of a kind (0: any), of that exact name when one is given.
  int ClearHeader(int kind, const char* name = nullptr);
  // The value of the n-th field of the kind (0: any), or null.
  const char* GetHeaderByType(int kind, int n);
  // Joins the values of the kind, each followed by separator. 0 when a value
  // does not fit (what fit stays); 1 when all did, trailing semicolons removed.
  int GetHeaderByType(int kind, char* buffer, int size, const char* separator);
  // Fields named so, any case.
  const char* GetHeaderByName(const char* name, int n);
  int GetHeaderByName(const char* name, char* buffer, int size);
  int GetHeaderCount(int kind);
  int GetHeaderCount(const char* name);
  const char* GetCustomFieldName(int n);

  int SetMessageBody(const char* text);
  const tString& GetMessageBody() const { return body; }

  // Attaches a file that stays where it is; its index, or -1 (logged) when
  // it does not exist or does not open.
  int AddAttachment(const char* path, tStringList* tags);
  // Attaches content held in memory (a "QB" temporary file); -1 when a name
  // is given and no file of that name exists, or the file cannot be written.
  int AddAttachment(const char* name, const tString& content);
  // Adds "name: value" (or name alone) to the last attachment's tag lines;
  // the line's index, or -1 when there is no attachment.
  int AddAttachmentHeaderTag(const char* name, const char* value);
  int GetAttachmentNumber() const { return attachments.Count(); }
  // Copies record n (not its ownership of the file) and appends its tag
  // lines to info's; 1 when n is out of range.
  int GetAttachmentInfo(int n, tAttachInfo* info, tStringList* unused = nullptr);

  // The codec, made on first use from the MIME flag.
  tEncode* CurrentEncode();

  // The message text (msgmailtext.cpp).
  int SaveMessage(tDatasourceAbs* target);
  int LoadMessage(tDatasourceAbs* source, const char* folder = nullptr);
  bool GetBody(tDatasourceAbs* source, tEncode* codec);

  // Set by the language class and read by the text format.
  int mime = 1;              // nonzero: the MIME codec; zero: uuencode
  int priority = 3;          // 1, 3 or 5
  bool confirmRead = false;  // the sender is copied to the notification field before sending

 protected:
  void DeleteEncode();

  tEncode* encode = nullptr;
  tString body;
  tAutoArray<tHeaderField> headers;
  tAutoArray<tAttachInfo> attachments;
  tString bodyContentType;
  bool tryEncode = false;
};
