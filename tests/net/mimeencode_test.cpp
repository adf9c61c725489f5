#include "net/mail/mimeencode.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "mail_fixture.h"

namespace {

using mailtest::Bytes;
using mailtest::MailTest;
using mailtest::Source;

constexpr char kPreamble[] =
    "This is a multi-part message in MIME format.\r\n(Mensagem em multiplas partes no formato MIME)\r\n";

class MimeEncodeTest : public MailTest {
 protected:
  // Adds content as a part of the encoding the tag list's first line names.
  void AddCoded(tMimeEncode& codec, const std::string& content, int encoding, const char* name = "part.bin") {
    tStringList tags;
    tags.AddString(std::to_string(encoding).c_str());
    auto source = Source(content);
    ASSERT_EQ(codec.AddAttachment(source.get(), nullptr, 0, name, &tags), 0);
  }
  // Encodes the codec's parts (no body text) and returns the result code.
  // The boundary it used stays in `used` (a successful encoding renews it).
  int EncodeInto(tMimeEncode& codec, tMemDatasource& out, const std::string& text = "") {
    used = codec.CurrentBoundary();
    return codec.Encode(text.empty() ? tString() : tString(text.c_str(), 0, text.size()), &out, false);
  }
  // What the first part's encoder wrote after its delimiter line.
  std::string PartText(tMimeEncode&, const std::string& out) {
    const std::string delimiter = "\r\n--" + used + "\r\n";
    const size_t at = out.find(delimiter);
    return at == std::string::npos ? "" : out.substr(at + delimiter.size());
  }

  std::string used;
};

TEST_F(MimeEncodeTest, WithoutPartsTheBodyIsWrittenAsItIs) {
  for (const std::string text : {"", "plain body\r\nwith \xE9 and \x01"}) {
    tMimeEncode codec;
    tMemDatasource out;
    EXPECT_EQ(EncodeInto(codec, out, text), 0);
    EXPECT_EQ(Bytes(out), text);
  }
}

TEST_F(MimeEncodeTest, LayoutOfAMessageWithTextAndParts) {
  tMimeEncode codec;
  AddCoded(codec, "one", 3);
  AddCoded(codec, "two", 0);
  tMemDatasource out;
  const std::string boundary = codec.CurrentBoundary();
  ASSERT_EQ(EncodeInto(codec, out, "body"), 0);
  const std::string d = "\r\n--" + boundary + "\r\n";
  EXPECT_EQ(Bytes(out), kPreamble + d +
                            "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: 7BIT\r\n\r\nbody" +
                            d + "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: 8BIT\r\n\r\none" +
                            d + "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: 7BIT\r\n\r\ntwo" +
                            "\r\n--" + boundary + "--\r\n");
  // With no text the preamble runs straight into the first delimiter.
  tMimeEncode second;
  AddCoded(second, "x", 0);
  tMemDatasource out2;
  const std::string boundary2 = second.CurrentBoundary();
  ASSERT_EQ(EncodeInto(second, out2), 0);
  EXPECT_EQ(Bytes(out2).substr(0, sizeof kPreamble - 1 + 6 + boundary2.size()),
            std::string(kPreamble) + "\r\n--" + boundary2 + "\r\n");
}

// The 7-bit and 8-bit limits: the line counter restarts at CR LF and counts
// the LF towards the next line.
TEST_F(MimeEncodeTest, SevenAndEightBitLineAndByteLimits) {
  struct Case {
    const char* what;
    int encoding;
    std::string content;
    int result;
  };
  const std::string crlf = "\r\n";
  const Case cases[] = {
      {"7-bit first line of 996", 0, std::string(996, 'a'), 0},
      {"7-bit first line of 997", 0, std::string(997, 'a'), 85},
      {"7-bit 996 and a line end", 0, std::string(996, 'a') + crlf, 0},
      {"7-bit later line of 995 after LF", 0, std::string(996, 'a') + crlf + std::string(995, 'b'), 0},
      {"7-bit later line of 996 after LF", 0, std::string(996, 'a') + crlf + std::string(996, 'b'), 85},
      {"7-bit lone CR counts", 0, std::string(995, 'a') + "\r" + std::string(1, 'b'), 85},
      {"7-bit byte 0xE9", 0, "caf\xE9", 84},
      {"7-bit NUL byte", 0, std::string("a\0b", 3), 84},
      {"7-bit byte 127", 0, "\x7F", 0},
      {"8-bit byte 0xE9", 3, "caf\xE9", 0},
      {"8-bit NUL byte", 3, std::string("a\0b", 3), 0},
      {"8-bit first line of 997", 3, std::string(997, 'a'), 0},
      {"8-bit first line of 998", 3, std::string(998, 'a'), 85},
      {"8-bit later line of 996 after LF", 3, std::string(997, 'a') + crlf + std::string(996, 'b'), 0},
      {"8-bit later line of 997 after LF", 3, std::string(997, 'a') + crlf + std::string(997, 'b'), 85},
      {"7-bit limit reached in a later block", 0, std::string(3000, 'x'), 85},
  };
  for (const Case& c : cases) {
    tMimeEncode codec;
    AddCoded(codec, c.content, c.encoding);
    tMemDatasource out;
    EXPECT_EQ(EncodeInto(codec, out), c.result) << c.what;
    const std::string part = PartText(codec, Bytes(out));
    const std::string header = std::string("Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: ") +
                               (c.encoding ? "8BIT" : "7BIT") + "\r\n\r\n";
    if (c.result == 0) {
      EXPECT_EQ(part.substr(header.size(), c.content.size()), c.content) << c.what;
    } else if (c.content.size() <= 997) {
      // A refused block is not written: the part ends after its header.
      EXPECT_EQ(part, header) << c.what;
    }
  }
}

TEST_F(MimeEncodeTest, Base64LinesOf76Characters) {
  tMimeEncode codec;
  AddCoded(codec, std::string(58, 'A'), 1, "C:\\dir\\file.bin");
  tMemDatasource out;
  ASSERT_EQ(EncodeInto(codec, out), 0);
  std::string expected =
      "Content-Type: Application/Octet-stream; name=\"file.bin\"; type=Unknown\r\n"
      "Content-Disposition: attachment; filename=\"file.bin\"\r\n"
      "Content-Transfer-Encoding: BASE64\r\n\r\n";
  for (int i = 0; i < 19; ++i) expected += "QUFB";
  expected += "\r\nQQ==\r\n\r\n--";
  EXPECT_EQ(PartText(codec, Bytes(out)).substr(0, expected.size()), expected);
}

TEST_F(MimeEncodeTest, QuotedPrintableEscapesAndSoftBreaks) {
  struct Case {
    std::string content;
    std::string encoded;
  };
  const Case cases[] = {
      {"a.b=c\r\n", "a=2Eb=3Dc=0D=0A"},
      {"tab\tand blank ~!<>", "tab\tand blank ~!<>"},
      {std::string("\x7F\xE9\x00", 3), "=7F=E9=00"},
      {std::string(80, 'x'), std::string(73, 'x') + "=\r\n" + std::string(7, 'x')},
      // An escape that passes the 73rd column still finishes its line.
      {std::string(72, 'x') + "==", std::string(72, 'x') + "=3D=\r\n=3D"},
  };
  for (const Case& c : cases) {
    tMimeEncode codec;
    AddCoded(codec, c.content, 2);
    tMemDatasource out;
    ASSERT_EQ(EncodeInto(codec, out), 0);
    const std::string header =
        "Content-Type: Text/Plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: Quoted-Printable\r\n\r\n";
    EXPECT_EQ(PartText(codec, Bytes(out)), header + c.encoded + "\r\n--" + used + "--\r\n");
  }
}

TEST_F(MimeEncodeTest, BinaryAndTagLines) {
  tMimeEncode codec;
  tStringList params;
  for (const char* line : {"4", "image/x-test", "utf-8", "Raw"}) params.AddString(line);
  auto source = Source(std::string("\x00\xFF\r\n", 4));
  ASSERT_EQ(codec.AddAttachment(source.get(), nullptr, 0, "dir\\pic.raw", &params), 0);
  EXPECT_EQ(codec.AddFileHeaderTag("X-One: 1"), 0);
  EXPECT_EQ(codec.AddFileHeaderTag("X-Two: 2"), 0);
  tMemDatasource out;
  ASSERT_EQ(EncodeInto(codec, out), 0);
  EXPECT_EQ(PartText(codec, Bytes(out)).substr(0, 108),
            std::string("Content-Type: image/x-test; name=\"pic.raw\"; type=Raw\r\n"
                        "Content-Transfer-Encoding: BINARY\r\nX-One: 1\r\nX-Two: 2\r\n\r\n\x00\xFF\r\n",
                        108));
  tMimeEncode empty;
  EXPECT_EQ(empty.AddFileHeaderTag("X: y"), -1);
}

TEST_F(MimeEncodeTest, EncodingCodesOfAddAttachment) {
  struct Case {
    int encoding;
    const char* tag0;  // null: no tag list
    int recorded;
  };
  const Case cases[] = {{0, nullptr, 1}, {9, nullptr, 1}, {0, "2", 2},  {0, "", 1},
                        {0, "0", 0},     {3, "2", 3},     {0, "7", 1}, {6, nullptr, 6}};
  for (const Case& c : cases) {
    tMimeEncode codec;
    tStringList tags;
    if (c.tag0) tags.AddString(c.tag0);
    auto source = Source("x");
    ASSERT_EQ(codec.AddAttachment(source.get(), nullptr, c.encoding, "n", c.tag0 ? &tags : nullptr), 0);
    tStringList info;
    ASSERT_EQ(codec.GetAttachmentInfo(0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &info),
              0);
    EXPECT_EQ(std::string(info.GetString(0)), std::string(8, ' ') + std::to_string(c.recorded))
        << c.encoding << " " << (c.tag0 ? c.tag0 : "-");
  }
}

TEST_F(MimeEncodeTest, BinHexEndsTheEncodingAfterItsDelimiter) {
  tMimeEncode codec;
  AddCoded(codec, "data", 5);
  tMemDatasource out;
  const std::string boundary = codec.CurrentBoundary();
  EXPECT_EQ(EncodeInto(codec, out), -1);
  EXPECT_EQ(Bytes(out), std::string(kPreamble) + "\r\n--" + boundary + "\r\n");
  // The boundary is renewed only after a successful encoding.
  EXPECT_EQ(codec.CurrentBoundary(), boundary);
  tMimeEncode multipart;
  AddCoded(multipart, "data", 6);
  tMemDatasource out2;
  const std::string boundary2 = multipart.CurrentBoundary();
  EXPECT_EQ(EncodeInto(multipart, out2), 0);
  EXPECT_EQ(Bytes(out2), std::string(kPreamble) + "\r\n--" + boundary2 + "\r\n\r\n--" + boundary2 + "--\r\n");
}

TEST_F(MimeEncodeTest, BoundaryFormAndRenewal) {
  tMimeEncode codec;
  const std::string first = codec.CurrentBoundary();
  EXPECT_EQ(first.size(), 29u);
  EXPECT_TRUE(std::regex_match(first, std::regex("Mark=_[0-9]+[A-Za-z0-9+]*"))) << first;
  EXPECT_EQ(std::string(codec.GetGlobalHeader(0)), "MIME-Version: 1.0\r\n");
  EXPECT_EQ(std::string(codec.GetGlobalHeader(1)), "Content-Type: Multipart/Mixed;\r\n\tboundary=\"" + first + "\"\r\n");
  EXPECT_EQ(codec.GetGlobalHeader(2), nullptr);
  AddCoded(codec, "x", 0);
  tMemDatasource out;
  ASSERT_EQ(EncodeInto(codec, out), 0);
  const std::string second = codec.CurrentBoundary();
  EXPECT_NE(second, first);
  EXPECT_EQ(std::string(codec.GetGlobalHeader(1)), "Content-Type: Multipart/Mixed; boundary=\"" + second + "\"\r\n");
  tMemDatasource again;
  ASSERT_EQ(EncodeInto(codec, again), 0);
  EXPECT_NE(codec.CurrentBoundary(), second);

  char buffer[80];
  EXPECT_EQ(codec.GetNewBoundaryString(buffer, 19), -1);
  EXPECT_EQ(codec.GetNewBoundaryString(buffer, 71), -2);
  ASSERT_EQ(codec.GetNewBoundaryString(buffer, 70), 0);
  EXPECT_EQ(strlen(buffer), 69u);
  EXPECT_EQ(std::string(buffer).find('/'), std::string::npos);
}

TEST_F(MimeEncodeTest, CharsetFollowsTheThreadsCodePage) {
  const int saved = glbUsedEncodingVar;
  glbUsedEncodingVar = 1;
  tMimeEncode codec;
  AddCoded(codec, "x", 0);
  tMemDatasource out;
  ASSERT_EQ(EncodeInto(codec, out), 0);
  glbUsedEncodingVar = saved;
  EXPECT_EQ(PartText(codec, Bytes(out)).substr(0, 48), "Content-Type: text/plain; charset=windows-1251\r\n");
}

TEST_F(MimeEncodeTest, BodyContentAndEncodeTypes) {
  tMimeEncode codec;
  for (const auto& [given, recorded] : std::vector<std::pair<const char*, const char*>>{
           {"Text/HTML; charset=x", "text/html"}, {"plain", "text/plain"}, {"image/png", "image/png"}, {"", ""}}) {
    codec.SetMsgBodyContentType(given);
    EXPECT_STREQ(codec.GetMsgBodyContentType(), recorded) << given;
  }
  EXPECT_EQ(codec.GetMsgBodyEncodeType(), 1);
  EXPECT_EQ(codec.SetMsgBodyEncodeType(0), 1);
  EXPECT_EQ(codec.SetMsgBodyEncodeType(2), 2);
}

TEST_F(MimeEncodeTest, PartsCopyTheirSourceIntoTemporaryFiles) {
  const std::string path = files.Write("in.txt", "file content");
  {
    tMimeEncode codec;
    ASSERT_EQ(codec.tEncode::AddAttachment(path.c_str(), nullptr, 0, nullptr), 0);
    auto memory = Source("memory");
    ASSERT_EQ(codec.AddAttachment(memory.get(), nullptr, 0, "m", nullptr), 0);
    memory.reset();  // the codec holds its own copy
    const auto copies = TempFiles("QB_");
    ASSERT_EQ(copies.size(), 2u);
    tMemDatasource out;
    ASSERT_EQ(EncodeInto(codec, out), 0);
    EXPECT_NE(Bytes(out).find("name=\"in.txt\""), std::string::npos);
    EXPECT_NE(Bytes(out).find("ZmlsZSBjb250ZW50"), std::string::npos);  // "file content"
    EXPECT_NE(Bytes(out).find("bWVtb3J5"), std::string::npos);          // "memory"
    EXPECT_EQ(codec.GetAttachmentSize(0), 12);
  }
  EXPECT_TRUE(TempFiles("QB_").empty());
  tMimeEncode codec;
  tFileDatasource missing((files / "missing.txt").c_str());
  EXPECT_EQ(codec.AddAttachment(&missing, nullptr, 0, "x", nullptr), 81);
  EXPECT_EQ(codec.GetAttachmentNumber(), 0);
}

TEST_F(MimeEncodeTest, ShortWritesAndAnUnopenableOutput) {
  // A short write of a part's data, of its header, and of the closing delimiter.
  for (const auto& [budget, result] : std::vector<std::pair<long, int>>{{200, 83}, {230, 83}, {10000, 0}}) {
    tMimeEncode codec;
    AddCoded(codec, std::string(40, 'x'), 0);
    mailtest::ShortTarget out(budget);
    EXPECT_EQ(EncodeInto(codec, out), result) << budget;
  }
  tMimeEncode codec;
  AddCoded(codec, "x", 0);
  const long full = [&] {
    tMimeEncode probe;
    AddCoded(probe, "x", 0);
    tMemDatasource out;
    probe.Encode(tString(), &out, false);
    return static_cast<long>(out.Size());
  }();
  mailtest::ShortTarget closing(full - 3);
  EXPECT_EQ(codec.Encode(tString(), &closing, false), 1);
  tFileDatasource nowhere((files / "no/such/folder/out.eml").c_str());
  EXPECT_EQ(codec.Encode(tString(), &nowhere, false), 81);
}

}  // namespace
