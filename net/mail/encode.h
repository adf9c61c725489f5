// tEncode: the codec through which a mail message writes its parts and reads
// them back. tMimeEncode (multipart MIME) and tUUEncode (uuencoded blocks) are
// its two forms; tMsgMail picks one by its MIME flag when writing and tries
// both when reading.
//
// Results are codes of the network clients' shared table
// (GetSocketErrorString): the ones a codec gives are listed in eMailResult.
// A codec belongs to one message on one thread and takes no lock.
#pragma once

class tDatasourceAbs;
class tString;
class tStringList;

enum eMailResult : int {
  mrOk = 0,
  mrFailed = 1,          // unreadable message, or a closing delimiter written short
  mrFormat = 33,         // a uuencoded block ends too early
  mrIndex = 39,          // no part of that index
  mrOpenMessage = 74,    // the message's data source did not open
  mrCloseMessage = 75,   // the message's data source did not close
  mrWriteLine = 76,      // a header line was not written
  mrOpenSource = 81,     // a part's source or the target did not open
  mrCloseSource = 82,    // the target did not close
  mrWrite = 83,          // a write wrote fewer bytes than asked
  mrBadChar = 84,        // a 7-bit part holds NUL or a byte above 127; bad Base64
  mrLongLine = 85,       // a 7-bit or 8-bit line is too long
  mrBinHex = -1,         // BinHex is neither written nor read
};

// Part encodings: the number is what SetAttachmentDecode takes and what the
// MIME codec's tag line carries.
enum eMailEncoding : int {
  meSevenBit = 0,
  meBase64 = 1,
  meQuotedPrintable = 2,
  meEightBit = 3,
  meBinary = 4,
  meBinHex = 5,
  meMultipart = 6,
};

class tEncode {
 public:
  tEncode() = default;
  virtual ~tEncode();
  tEncode(const tEncode&) = delete;
  tEncode& operator=(const tEncode&) = delete;

  virtual const char* GetName() = 0;
  virtual int GetAttachmentNumber() = 0;
  virtual void EmptyAttachmentList() = 0;
  // Copies source at once (the caller may destroy it afterwards) into a new
  // part; 0, or 81 when source does not open.
  virtual int AddAttachment(tDatasourceAbs* source, const char* contentType, int encoding, const char* name,
                            tStringList* tags) = 0;
  // A header line for the most recently added part.
  virtual int AddFileHeaderTag(const char* line) = 0;
  // The codec's own header lines of the message, each ending in CR LF.
  virtual int GetGlobalHeadersNumber() = 0;
  virtual const char* GetGlobalHeader(int n) = 0;
  // Writes everything after the message header: the body text and the parts.
  virtual int Encode(const tString& text, tDatasourceAbs* target, bool append) = 0;
  // Reads the structure of a message text; 0 when this codec can read it.
  virtual int SetDecodeSource(tDatasourceAbs* source) = 0;
  virtual int GetMessageBodyText(tDatasourceAbs* source, tDatasourceAbs* target, bool append) = 0;
  virtual int GetAttachmentSize(int n) = 0;
  // Copies part n's description: the name cut to nameSize - 1 bytes, the
  // other texts to typeSize - 1 bytes; any text pointer may be null.
  virtual int GetAttachmentInfo(int n, char* name, int nameSize, char* type, int typeSize, char* disposition,
                                char* dispositionFile, char* contentId, char* location, char* description, int* size,
                                tStringList* tags) = 0;
  // Decodes part n into target; *size (when given) becomes the target's size.
  virtual int Decode(tDatasourceAbs* source, int n, tDatasourceAbs* target, int* size, bool append) = 0;
  virtual int GetAttachment(tDatasourceAbs* source, int n, tDatasourceAbs* target) = 0;
  virtual void SetAttachmentDecode(int n, int encoding) = 0;
  virtual bool CanDecode(tDatasourceAbs* source) = 0;

  // Attaches the file at path under its file name and extension (the folder
  // dropped), through the virtual AddAttachment.
  int AddAttachment(const char* path, const char* contentType, int encoding, tStringList* tags);
};
