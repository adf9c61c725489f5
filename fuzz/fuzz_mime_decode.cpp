// The two mail codecs' readers on any bytes: the structure (nesting deep and
// wide, any boundary), every part's description and content, and the
// encoded-word and quoted-printable decoders, into memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib_base/datasource.h"
#include "net/mail/mimeencode.h"
#include "net/mail/uuencode.h"

namespace {

void ReadAll(tEncode& codec, tDatasourceAbs& source) {
  if (codec.SetDecodeSource(&source) != 0) return;
  tMemDatasource body;
  codec.GetMessageBodyText(&source, &body, false);
  std::vector<char> texts(7 * 256);
  for (int i = 0; i < codec.GetAttachmentNumber(); ++i) {
    char* t = texts.data();
    int length = 0;
    tStringList tags;
    codec.GetAttachmentInfo(i, t, 256, t + 256, 256, t + 512, t + 768, t + 1024, t + 1280, t + 1536, &length, &tags);
    codec.GetAttachmentSize(i);
    tMemDatasource out;
    int size = 0;
    if (codec.Decode(&source, i, &out, &size, false) == mrBadChar) {
      codec.SetAttachmentDecode(i, meQuotedPrintable);
      codec.Decode(&source, i, &out, &size, true);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tMemDatasource source(data, static_cast<unsigned>(size), "fuzz");
  {
    tMimeEncode mime;
    ReadAll(mime, source);
  }
  {
    tUUEncode uu;
    ReadAll(uu, source);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  tMimeEncode::decode_iso88591_string(tString(text.c_str()));
  std::vector<char> out(size + 1);
  tMimeEncode::DecodeQuotedPrintableCore(text.c_str(), out.data(), static_cast<int>(size));
  return 0;
}
