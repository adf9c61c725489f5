// tUUEncode: the mail codec whose attachments travel as uuencoded blocks
// after the body text.
//
// A block:   "begin <mode> <name>\r\n"   the mode written is 660
//            data lines                   a length character ((n mod 64) + 32,
//                                         "M" for 45 bytes), then four
//                                         characters per three bytes, CR LF
//            "end\r\n"
// A 6-bit value v is the character v + 32, except 0, written as the grave
// accent; reading takes (c - 32) mod 64, so a blank and the grave accent
// both read as 0.
//
// A message is uuencoded when its first line that starts with "begin " names
// a mode of 600 to 699; its body is the text between the header's empty line
// and the first "begin". Every "begin" after it starts a block that runs to
// the next "end" line; a "begin" inside a block starts none of its own, and a
// message of more than kMaxUUBlocks blocks is not read as uuencoded.
#pragma once

#include "lib_base/stringz.h"
#include "net/mail/encode.h"

constexpr int kMaxUUBlocks = 10000;

class tUUEncode : public tEncode {
 public:
  tUUEncode() = default;
  ~tUUEncode() override;

  using tEncode::AddAttachment;

  const char* GetName() override { return "UUEncode"; }
  int GetAttachmentNumber() override;
  void EmptyAttachmentList() override;
  // Type, encoding and tags are not used.
  int AddAttachment(tDatasourceAbs* source, const char* contentType, int encoding, const char* name,
                    tStringList* tags) override;
  int AddFileHeaderTag(const char*) override { return 0; }
  int GetGlobalHeadersNumber() override { return 0; }
  const char* GetGlobalHeader(int) override { return nullptr; }
  int Encode(const tString& text, tDatasourceAbs* target, bool append) override;
  int SetDecodeSource(tDatasourceAbs* source) override;
  int GetMessageBodyText(tDatasourceAbs* source, tDatasourceAbs* target, bool append) override;
  int GetAttachmentSize(int n) override;
  int GetAttachmentInfo(int n, char* name, int nameSize, char* type, int typeSize, char* disposition,
                        char* dispositionFile, char* contentId, char* location, char* description, int* size,
                        tStringList* tags) override;
  int Decode(tDatasourceAbs* source, int n, tDatasourceAbs* target, int* size, bool append) override;
  // 1 after copying the part's kept data into target, 0 when there is no part n.
  int GetAttachment(tDatasourceAbs* source, int n, tDatasourceAbs* target) override;
  void SetAttachmentDecode(int, int) override {}
  bool CanDecode(tDatasourceAbs* source) override;

  int BodyStart() const { return bodyStart; }
  int BodyEnd() const { return bodyEnd; }

 private:
  struct Part {
    tDatasourceAbs* data = nullptr;  // a copy of the source given for writing
    tString name;                    // at most 32,768 bytes
    int size = 0;
    int mode = 0;          // octal mode of the "begin" line; kept, not used
    int blockStart = 0;    // offset of the block's "begin"
    int blockLength = 0;   // to 7 bytes past the start of its "end" line
    Part* next = nullptr;
  };

  Part* At(int n) const;
  void Append(Part* part);

  int bodyStart = -1;
  int bodyEnd = -1;
  int count = 0;
  Part* first = nullptr;
  Part* last = nullptr;
};
