// Content decoding: Base64, quoted-printable, copies, encoded names and the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_fixture.h"
#include "mime_parts.h"
#include "net/mail/mimeencode.h"

namespace {

using mailtest::MailTest;
using mailtest::Read;

class MimeDecodeTest : public MailTest {};

// A one-part message whose part has the transfer encoding and content.
std::string WithEncoding(const std::string& encoding, const std::string& content) {
  return "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n--b\r\n"
         "Content-Type: application/x; name=x.bin\r\nContent-Transfer-Encoding: " +
         encoding + "\r\n\r\n" + content + "\r\n--b--\r\n";
}

TEST_F(MimeDecodeTest, Base64Content) {
  struct Case {
    const char* what;
    std::string content;
    int result;
    std::string decoded;
    int warnings;
  };
  std::string abc, abcDecoded;
  for (int i = 0; i < 40; ++i) {
    abc += "QUJD";
    abcDecoded += "ABC";
  }
  const Case cases[] = {
      {"two bytes", "QUI=", 0, "AB", 0},
      {"one byte", "QQ==", 0, "A", 0},
      {"exclamation marks skipped", "!!!!QUJD", 0, "ABC", 0},
      {"four bad characters", "$$$$QUJD", 84, "", 4},
      {"bad group later ends it quietly", "QUJD$$$$QUJD", 0, "ABC", 4},
      {"blanks and line ends skipped", "QU JD\r\nQU\r\nJD", 0, "ABCABC", 0},
      {"lines of 76 like the unbroken text", abc.substr(0, 76) + "\r\n" + abc.substr(76), 0, abcDecoded, 0},
      {"padding then more groups", "QQ==QUI=", 0, "AAB", 0},
      {"a partial last group is dropped", "QUJDQU", 0, "ABC", 0},
  };
  for (const Case& c : cases) {
    testhooks::Clear();
    const auto reading = Read(WithEncoding("base64", c.content));
    ASSERT_EQ(reading.parts.size(), 1u) << c.what;
    EXPECT_EQ(reading.parts[0].decoded, c.result) << c.what;
    EXPECT_EQ(reading.parts[0].content, c.decoded) << c.what;
    EXPECT_EQ(testhooks::Logs().size(), static_cast<size_t>(c.warnings)) << c.what;
  }
  testhooks::Clear();
  Read(WithEncoding("base64", "$QUJ"));
  ASSERT_EQ(testhooks::Logs().size(), 1u);
  EXPECT_EQ(testhooks::Logs()[0].level, 4);
  EXPECT_EQ(testhooks::Logs()[0].text,
            "\n[WARN ][SERVER] \r\nError in encode FindBase64Val - returning -1, possible data corrupted\r\n");
}

TEST_F(MimeDecodeTest, QuotedPrintableContent) {
  struct Case {
    std::string content;
    std::string decoded;
  };
  const Case cases[] = {
      {"Caf=E9", "Caf\xE9"},
      {"line=\r\nnext", "linenext"},
      {"soft=  \r\nbreak", "softbreak"},
      {"=3D", "="},
      {"caf=e9 lower", "caf\xE9 lower"},  // lower-case digits read like upper-case ones
      {"hard\r\nbreak", "hard\r\nbreak"},
      {"=ZZ stays", "=ZZ stays"},  // not an escape
      {"==41", "A"},
  };
  for (const Case& c : cases) {
    const auto reading = Read(WithEncoding("quoted-printable", c.content));
    ASSERT_EQ(reading.parts.size(), 1u) << c.content;
    EXPECT_EQ(reading.parts[0].decoded, 0) << c.content;
    EXPECT_EQ(reading.parts[0].content, c.decoded) << c.content;
  }
}

TEST_F(MimeDecodeTest, QuotedPrintableInMemory) {
  char out[16] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(tMimeEncode::DecodeQuotedPrintableCore("a=41", out, 4), 3);
  EXPECT_EQ(std::string(out, 3), std::string("aA\0", 3));
  EXPECT_EQ(tMimeEncode::DecodeQuotedPrintableCore("abc", out, -1), 0);
  // A trailing "=" holds the NUL as the first digit of an escape.
  EXPECT_EQ(tMimeEncode::DecodeQuotedPrintableCore("ab=", out, 3), 2);
}

TEST_F(MimeDecodeTest, EncodedNames) {
  struct Case {
    std::string name;
    std::string decoded;
  };
  const Case cases[] = {
      {"=?iso-8859-1?Q?Jos=E9?=", "Jos\xE9"},
      {"=?iso-8859-1?q?Jos=E9?=.txt", "Jos\xE9.txt"},
      {"=?UTF-8?B?Sm9zw6k=?=", "=?UTF-8?B?Sm9zw6k="},  // only its closing marker goes
      {"a_b=2Ec", "a_b.c"},
      {"=3D41", "A"},     // "=3D" gives "=", which then starts "=41"
      {"=413D", "A3D"},
      {"=3D3D", "="},
      {"=4=31", "A"},     // "=31" gives "1", which completes "=41" for a later pair
      {"=3=41", "=3A"},   // "=3A" appears after its pair had its turn
      {"=e9", "=e9"},     // lower-case digits are no escape in a name
      {"=00x", std::string("\0x", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mailtest::Str(tMimeEncode::decode_iso88591_string(tString(c.name.c_str()))), c.decoded) << c.name;
  }
  EXPECT_EQ(mailtest::Str(tMimeEncode::decode_iso88591_char("=4A")), "J");
}

TEST_F(MimeDecodeTest, DecodeByCode) {
  tMimeEncode codec;
  auto source = mailtest::Source(WithEncoding("8bit", "raw\xE9"));
  ASSERT_EQ(codec.SetDecodeSource(source.get()), 0);
  ASSERT_EQ(codec.GetAttachmentNumber(), 2);
  tMemDatasource out;
  int size = -5;
  EXPECT_EQ(codec.Decode(source.get(), 2, &out, &size, false), 39);
  EXPECT_EQ(size, -5);
  struct Case {
    int code;
    int result;
    std::string content;
  };
  const Case cases[] = {{0, 0, "raw\xE9"}, {3, 0, "raw\xE9"}, {4, 0, "raw\xE9"}, {6, 0, "raw\xE9"},
                        {5, -1, ""},       {7, 0, ""},        {-3, 0, ""}};
  for (const Case& c : cases) {
    codec.SetAttachmentDecode(1, c.code);
    tMemDatasource target;
    EXPECT_EQ(codec.Decode(source.get(), 1, &target, &size, false), c.result) << c.code;
    EXPECT_EQ(mailtest::Bytes(target), c.content) << c.code;
    EXPECT_EQ(size, static_cast<int>(c.content.size())) << c.code;
  }
  // Appending keeps what the target held.
  codec.SetAttachmentDecode(1, 0);
  tMemDatasource appended("old:", 4);
  EXPECT_EQ(codec.Decode(source.get(), 1, &appended, &size, true), 0);
  EXPECT_EQ(mailtest::Bytes(appended), "old:raw\xE9");
  // The raw range, still encoded, into an open target.
  codec.SetAttachmentDecode(1, 1);
  tMemDatasource raw;
  raw.Open(omtCreate);
  EXPECT_TRUE(codec.GetAttachment(source.get(), 1, &raw));
  EXPECT_EQ(mailtest::Bytes(raw), "raw\xE9");
  EXPECT_FALSE(codec.GetAttachment(source.get(), 2, &raw));
  EXPECT_FALSE(codec.GetAttachment(source.get(), -1, &raw));
}

TEST_F(MimeDecodeTest, MessageBody) {
  struct Case {
    const char* what;
    std::string text;
    int result;
    std::string body;
    size_t partsLeft;
  };
  const Case cases[] = {
      {"first unnamed part", WithEncoding("7bit", "x"), 0, "body", 1},
      {"only an attachment", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n"
                             "Content-Disposition: ATTACHMENT\r\n\r\nfile\r\n--b--\r\n", 1, "", 1},
      {"no part at all", "Content-Type: multipart/mixed; boundary=b\r\n\r\nno delimiter\r\n", 1, "", 0},
      {"one named part", "Content-Type: application/pdf; name=a.pdf\r\n\r\npdf", 0, "", 1},
  };
  for (const Case& c : cases) {
    const auto reading = Read(c.text);
    ASSERT_EQ(reading.result, 0) << c.what;
    EXPECT_EQ(reading.bodyResult, c.result) << c.what;
    EXPECT_EQ(reading.body, c.body) << c.what;
    EXPECT_EQ(reading.parts.size(), c.partsLeft) << c.what;
  }
}

}  // namespace
