// tMimeEncode: the MIME form of the mail codec. Writing (mimeencode.cpp): a
// preamble, an optional 7-bit text part and one part per attachment between
// boundary delimiters, each part in one of five transfer encodings. Reading:
// the message's structure, flattened into one list of parts
// (mimeparse.cpp), and the content of each part (mimedecode.cpp).
//
// Reading is bounded whatever the input: a nested part lies inside the part
// it came from, nesting deeper than kMaxMimeNesting levels is kept as an
// ordinary part, and a message of more than kMaxMimeParts parts, or with a
// boundary longer than kMaxMimeBoundary characters, is unreadable (1).
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"
#include "net/mail/encode.h"

class tDatasourceAbs;

constexpr int kMaxMimeBoundary = 95;
constexpr int kMaxMimeNesting = 64;
constexpr int kMaxMimeParts = 10000;

// The outermost content type of a decoded message (codes in mimeparse.cpp).
struct __GlobalContentType {
  int type = 9;
  int subtype = 0;
};

// One part: to encode (a private copy of its source) or found by decoding
// (a range of the decode source and the fields of its header).
class tMimeAttach {
 public:
  tMimeAttach() = default;
  // Frees the source and deletes the temporary copy when it owns one.
  virtual ~tMimeAttach();
  tMimeAttach(const tMimeAttach&) = delete;
  tMimeAttach& operator=(const tMimeAttach&) = delete;

  tDatasourceAbs* source = nullptr;
  tString fileName;         // "name"/"filename" parameter of Content-Type
  tString contentType;      // type/subtype
  tString disposition;      // first word of Content-Disposition
  tString dispositionFile;  // its "filename" parameter
  tString contentId;
  tString description;
  tString location;
  tString charset;
  tString typeParam;  // the "type" parameter
  tString boundary;
  int encoding = meSevenBit;
  int size = 0;    // of the source when attached; 0 for decoded parts
  int start = 0;   // content range in the decode source
  int length = 0;
  tStringList* tags = nullptr;  // extra header lines written for this part
  bool temporary = false;
  tString tempName;
  int depth = 0;  // nesting level of a decoded part

  // Empties the fields a header sets (before a part is read again).
  void ClearHeaderFields();
};

class tComplexMimeNode;

class tMimeEncode : public tEncode {
 public:
  tMimeEncode();
  ~tMimeEncode() override;

  using tEncode::AddAttachment;

  const char* GetName() override { return "Mime"; }
  int GetAttachmentNumber() override { return attachments.Count(); }
  void EmptyAttachmentList() override { attachments.Destroy(); }
  int AddAttachment(tDatasourceAbs* source, const char* contentType, int encoding, const char* fileName,
                    tStringList* tags) override;
  int AddFileHeaderTag(const char* line) override;
  int GetGlobalHeadersNumber() override { return globalHeaders.GetCount(); }
  const char* GetGlobalHeader(int n) override { return globalHeaders.GetString(n); }
  int Encode(const tString& text, tDatasourceAbs* output, bool append) override;
  int SetDecodeSource(tDatasourceAbs* source) override;
  int GetMessageBodyText(tDatasourceAbs* source, tDatasourceAbs* output, bool append) override;
  int GetAttachmentSize(int index) override;
  int GetAttachmentInfo(int index, char* name, int nameSize, char* type, int fieldSize, char* disposition,
                        char* dispositionFile, char* contentId, char* location, char* description, int* length,
                        tStringList* encoding) override;
  int Decode(tDatasourceAbs* source, int index, tDatasourceAbs* output, int* size, bool append) override;
  // True when the raw range was copied into output (open already, left open).
  int GetAttachment(tDatasourceAbs* source, int index, tDatasourceAbs* output) override;
  // An index outside the list is ignored.
  void SetAttachmentDecode(int index, int code) override;
  bool CanDecode(tDatasourceAbs* source) override;

  virtual int DecodeAlternatives(tDatasourceAbs* source, int start, int end, int index);
  // "HTML" anywhere (any case) records "text/html", "PLAIN" "text/plain".
  virtual void SetMsgBodyContentType(const char* text);
  virtual int SetMsgBodyEncodeType(int code);

  // Writes "Mark=_" and the local time's fields, then characters drawn from
  // the first 63 of the Base64 alphabet, up to size - 1 characters; -1 for a
  // buffer under 20 bytes, -2 over 70.
  int GetNewBoundaryString(char* buffer, int size);
  const char* CurrentBoundary() const { return boundary; }
  const __GlobalContentType& GlobalContentType() const { return globalContentType; }
  const char* GetMsgBodyContentType() const { return bodyContentType.Str(); }
  int GetMsgBodyEncodeType() const { return bodyEncoding; }

  // The encoders of the five transfer encodings.
  int Encode7bit(tMimeAttach* part, tDatasourceAbs* output);
  int Encode8bit(tMimeAttach* part, tDatasourceAbs* output);
  int EncodeBase64(tMimeAttach* part, tDatasourceAbs* output);
  int EncodeQuotedPrintable(tMimeAttach* part, tDatasourceAbs* output);
  int EncodeBinary(tMimeAttach* part, tDatasourceAbs* output);

  // Decoding helpers.
  int DecodeBase64Bytes(const unsigned char* quad, unsigned char* out);
  // The index of ch in the Base64 alphabet, or 255 (a warning is logged for
  // a character that is neither in it nor "=").
  int FindBase64Val(unsigned char ch);
  int DecodeQuotedPrintable(tDatasourceAbs* source, tMimeAttach* part, tDatasourceAbs* output);
  // Decodes length bytes of in and the NUL after them into out (length + 1
  // bytes); the bytes written, NUL included. A negative length gives 0.
  static int DecodeQuotedPrintableCore(const char* in, char* out, int length);
  // The name with its ISO-8859-1 quoted encoded-word markers removed and its
  // "=XX" escapes (upper-case hexadecimal) decoded.
  static tString decode_iso88591_string(const tString& text);
  static tString decode_iso88591_char(const char* escape);

  // Structure reading steps.
  // The header field at the current position, unfolded and without comments;
  // position becomes the offset after it.
  tString GetMessageHeader(tDatasourceAbs* source, int& position);
  void DecodeGetAttachmentInfo(tDatasourceAbs* source, tMimeAttach* part, int position);
  void DecodeGetAttachmentInfoDisposition(tDatasourceAbs* source, tMimeAttach* part, int position);
  void DecodeGetAttachmentInfoID(tDatasourceAbs* source, tMimeAttach* part, int position);
  void DecodeGetAttachmentInfoDescription(tDatasourceAbs* source, tMimeAttach* part, int position);
  void DecodeGetAttachmentInfoLocation(tDatasourceAbs* source, tMimeAttach* part, int position);
  int DecodeGetTransferEncoding(tDatasourceAbs* source, int position);
  int DecodeGetGlobalContentType(tDatasourceAbs* source, int start, __GlobalContentType& out);
  // 0 and out = CR LF "--" boundary; 1 when there is none or it is too long.
  int GetMultiPartBoundryString(tDatasourceAbs* source, int start, int end, tString& out);
  // Appends a part per range between delimiters inside [start, end).
  int LocateMultiPartEntities(tDatasourceAbs* source, const tString& delimiter, int start, int end, int depth);
  int GetEntityInformation(tDatasourceAbs* source, int first);

 private:
  friend class tComplexMimeNode;

  int EncodePart(tMimeAttach* part, tDatasourceAbs* output);
  int CopyRange(tDatasourceAbs* source, tMimeAttach* part, tDatasourceAbs* output);
  int DecodeBase64(tDatasourceAbs* source, tMimeAttach* part, tDatasourceAbs* output);
  void RebuildGlobalHeaders(bool folded);

  tAutoArray<tMimeAttach> attachments;
  tStringList globalHeaders;
  char boundary[30] = {};
  tString decodeDelimiter;
  __GlobalContentType globalContentType;
  int bodyEncoding = meBase64;
  tString bodyContentType;
  int headerEnd = -1;  // the message header's CR LF CR LF while decoding
};

// The walker of a "multipart/alternative" part: its alternatives replace it.
class tComplexMimeNode {
 public:
  static int DecodeComplex(tDatasourceAbs* source, tMimeEncode* codec, int start, int end, int index);
};

extern const char kMimeBase64Alphabet[65];
