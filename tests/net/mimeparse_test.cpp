// The structure of received messages: content types, boundaries, part
// headers and the flattening of nested parts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mail_fixture.h"
#include "mime_parts.h"
#include "net/mail/mimeencode.h"

namespace {

using mailtest::Lines;
using mailtest::MailTest;
using mailtest::Read;
using mailtest::Source;

class MimeParseTest : public MailTest {};

// A multipart/mixed message of the given parts (each its header lines, an
// empty line and its content).
std::string Mixed(const std::vector<std::string>& parts, const std::string& boundary = "b") {
  std::string text = Lines({"To: a", "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"", "", ""});
  for (const std::string& part : parts) text += "--" + boundary + "\r\n" + part + "\r\n";
  return text + "--" + boundary + "--\r\n";
}

TEST_F(MimeParseTest, OutermostContentTypeCodes) {
  struct Case {
    std::string header;
    int type, subtype;
  };
  const Case cases[] = {
      {"Content-Type: text/anything", 0, 2},        {"Content-Type: IMAGE/png", 1, 0},
      {"Content-Type: audio/x", 2, 0},              {"Content-Type: video/x", 3, 0},
      {"Content-Type: application/pdf", 4, 0},      {"Content-Type: message/digest", 5, 6},
      {"Content-Type: message/partial", 5, 9},      {"Content-Type: message/rfc822", 5, 8},
      {"Content-Type: multipart/alternative", 6, 4}, {"Content-Type: multipart/parallel", 6, 5},
      {"Content-Type: multipart/digest", 6, 6},     {"Content-Type: multipart/related", 6, 7},
      {"Content-Type: Multipart/Mixed; x=1", 6, 3}, {"Content-Type: foo/bar", 9, 0},
      // The last field of the header decides.
      {"Content-Type: image/png\r\nContent-Type: text/plain", 0, 2},
      // Without one, a mail header is plain text.
      {"To: a\r\nFrom: b\r\nSubject: c", 0, 2},     {"To: a\r\nFrom: b", 9, 0},
      {"Content-Type: text", 9, 0},                 // no subtype
  };
  for (const Case& c : cases) {
    tMimeEncode codec;
    auto source = Source(c.header + "\r\n\r\nbody");
    source->Open(omtRead);
    __GlobalContentType type;
    codec.DecodeGetGlobalContentType(source.get(), 0, type);
    EXPECT_EQ(type.type, c.type) << c.header;
    EXPECT_EQ(type.subtype, c.subtype) << c.header;
  }
}

TEST_F(MimeParseTest, UnreadableMessages) {
  const std::string tooLong(96, 'q');
  const std::string longest(95, 'q');
  struct Case {
    const char* what;
    std::string text;
    int result;
  };
  const Case cases[] = {
      {"no end of header", "Content-Type: text/plain\r\nbody", 1},
      {"unknown type", "Content-Type: foo/bar\r\n\r\nbody", 1},
      {"no content type, no subject", "To: a\r\nFrom: b\r\n\r\nbody", 1},
      {"multipart without boundary", "Content-Type: multipart/mixed\r\n\r\n--x\r\n\r\na\r\n--x--\r\n", 1},
      {"boundary of 96 characters", Mixed({"\r\nx"}, tooLong), 1},
      {"boundary of 95 characters", Mixed({"\r\nx"}, longest), 0},
      {"related part with a boundary of 96",
       Mixed({"Content-Type: multipart/related; boundary=\"" + tooLong + "\"\r\n\r\n--" + tooLong + "\r\n\r\nin\r\n--" +
              tooLong + "--"}),
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.text).result, c.result) << c.what;
  tMimeEncode codec;
  tFileDatasource missing((files / "missing.eml").c_str());
  EXPECT_EQ(codec.SetDecodeSource(&missing), 81);
}

TEST_F(MimeParseTest, MailHeaderWithoutContentTypeIsOneTextPart) {
  const auto reading = Read(Lines({"To: a", "From: b", "Subject: c", "", "Hello", "there"}));
  ASSERT_EQ(reading.result, 0);
  EXPECT_EQ(reading.bodyResult, 0);
  EXPECT_EQ(reading.body, "Hello\r\nthere");
  EXPECT_TRUE(reading.parts.empty());
}

TEST_F(MimeParseTest, OneTextMessageTakesItsHeadersFields) {
  const auto reading = Read(Lines({"Subject: x", "Content-Transfer-Encoding: base64",
                                   "Content-Type: application/pdf; name=\"d.pdf\"", "", "QUJD"}));
  ASSERT_EQ(reading.result, 0);
  EXPECT_EQ(reading.bodyResult, 0);  // no body: the only part has a name
  ASSERT_EQ(reading.parts.size(), 1u);
  EXPECT_EQ(reading.parts[0].name, "d.pdf");
  EXPECT_EQ(reading.parts[0].content, "ABC");
}

TEST_F(MimeParseTest, QuotedAndUnquotedBoundariesCutAlike) {
  for (const std::string type : {"multipart/mixed; boundary=\"zz\"", "multipart/mixed; boundary=zz",
                                 "multipart/mixed; boundary = \"zz\" ", "multipart/mixed;\r\n\tboundary=\"zz\""}) {
    const auto reading =
        Read(Lines({"Content-Type: " + type, "", "preamble", "--zz", "", "body", "--zz", "", "second", "--zz--", "epilogue"}));
    ASSERT_EQ(reading.result, 0) << type;
    EXPECT_EQ(reading.body, "body") << type;
    ASSERT_EQ(reading.parts.size(), 1u) << type;
    EXPECT_EQ(reading.parts[0].content, "second") << type;
  }
}

TEST_F(MimeParseTest, PartHeaderFields) {
  const auto reading = Read(Mixed({
      "Content-Type: text/plain\r\n\r\nbody",
      "Content-Type: application/pdf;\r\n\tname=\"doc.pdf\"\r\n\r\nfolded",
      "Content-Type: application/pdf (a document); name=\"x (1).pdf\"\r\n\r\ncommented",
      "Content-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Disposition: attachment; filename=\"b.bin\"\r\n"
      "Content-ID: <id@x>\r\nContent-Location: http://x/y\r\nContent-Description: A nice file; more\r\n\r\nboth",
      "Content-Disposition: attachment; filename=\"unseen.bin\"\r\nContent-Type: image/gif; name=g.gif\r\n\r\nbefore",
      "Content-Type: application/x; charset=\"utf-8\"; FileName=f.x\r\nContent-Transfer-Encoding: base64\r\n\r\nQUI=",
  }));
  ASSERT_EQ(reading.result, 0);
  EXPECT_EQ(reading.body, "body");
  ASSERT_EQ(reading.parts.size(), 5u);
  EXPECT_EQ(reading.parts[0].name, "doc.pdf");
  EXPECT_EQ(reading.parts[0].type, "application/pdf");
  EXPECT_EQ(reading.parts[1].name, "x (1).pdf");
  EXPECT_EQ(reading.parts[1].type, "application/pdf");
  const auto& both = reading.parts[2];
  EXPECT_EQ(both.name, "a.bin");
  EXPECT_EQ(both.file, "b.bin");
  EXPECT_EQ(both.disposition, "attachment");
  EXPECT_EQ(both.id, "<id@x>");
  EXPECT_EQ(both.location, "http://x/y");
  EXPECT_EQ(both.description, " A nice file");  // blanks belong to a description
  EXPECT_EQ(both.content, "both");
  EXPECT_EQ(reading.parts[3].name, "g.gif");
  EXPECT_EQ(reading.parts[3].disposition, "");  // it came before the Content-Type field
  EXPECT_EQ(reading.parts[3].file, "");
  EXPECT_EQ(reading.parts[4].name, "f.x");
  EXPECT_EQ(reading.parts[4].content, "AB");
}

TEST_F(MimeParseTest, TransferEncodingWords) {
  struct Case {
    const char* field;
    int code;
  };
  const Case cases[] = {{"base64", 1},    {"Quoted-Printable", 2}, {"8bit", 3},      {"BINARY", 4},
                        {"binhex40", 5},  {"multipart", 6},        {"7bit", 0},      {"x-uuencode", 0},
                        {"base64 (comment)", 1}, {nullptr, 0}};
  for (const Case& c : cases) {
    const std::string header =
        c.field ? std::string("Content-Type: text/plain\r\nContent-Transfer-Encoding: ") + c.field : "Content-Type: text/plain";
    const auto reading = Read(Mixed({"Content-Type: text/plain\r\n\r\nbody", header + "\r\n\r\ndata"}));
    ASSERT_EQ(reading.parts.size(), 1u) << (c.field ? c.field : "none");
    EXPECT_EQ(reading.parts[0].encoding, c.code) << (c.field ? c.field : "none");
  }
}

TEST_F(MimeParseTest, NestedMixedKeepsItsFirstSubPart) {
  const auto reading = Read(Mixed({
      "Content-Type: text/plain\r\n\r\nbody",
      "Content-Type: multipart/mixed; boundary=\"inner\"\r\n\r\n--inner\r\nContent-Type: image/png; name=p.png\r\n\r\n"
      "first\r\n--inner\r\nContent-Type: text/plain\r\n\r\nsecond\r\n--inner--",
      "Content-Type: application/pdf; name=last.pdf\r\n\r\nlast",
  }));
  ASSERT_EQ(reading.result, 0);
  ASSERT_EQ(reading.parts.size(), 2u);
  EXPECT_EQ(reading.parts[0].name, "p.png");
  EXPECT_EQ(reading.parts[0].content, "first\r\n");  // up to the hyphens of the next delimiter
  EXPECT_EQ(reading.parts[1].name, "last.pdf");
}

TEST_F(MimeParseTest, RelatedPartsAreAppendedAtTheEnd) {
  const auto reading = Read(Mixed({
      "Content-Type: multipart/related; boundary=\"rel\"\r\n\r\n--rel\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n"
      "--rel\r\nContent-Type: image/png\r\nContent-ID: <pic>\r\nContent-Transfer-Encoding: base64\r\n\r\nUE5H\r\n--rel--",
      "Content-Type: application/pdf; name=doc.pdf\r\n\r\npdf",
  }));
  ASSERT_EQ(reading.result, 0);
  EXPECT_EQ(reading.body, "<p>html</p>");
  ASSERT_EQ(reading.parts.size(), 2u);
  EXPECT_EQ(reading.parts[0].name, "doc.pdf");
  EXPECT_EQ(reading.parts[1].id, "<pic>");
  EXPECT_EQ(reading.parts[1].content, "PNG");
}

TEST_F(MimeParseTest, RelatedBoundaryFollowsTheSecondLastMultipartWord) {
  // The "type" parameter names a multipart type after the boundary.
  const auto reading = Read(Lines({"Content-Type: multipart/related; boundary=\"r\"; type=\"multipart/alternative\"", "",
                                   "--r", "Content-Type: text/html", "", "<b>x</b>", "--r--", ""}));
  ASSERT_EQ(reading.result, 0);
  EXPECT_EQ(reading.body, "<b>x</b>");
}

TEST_F(MimeParseTest, AlternativesStartAtTheirEmptyLine) {
  const auto reading = Read(Mixed({
      "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n--alt\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
      "--alt\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n<i>=41</i>\r\n--alt--",
      "Content-Type: application/pdf; name=doc.pdf\r\n\r\npdf",
  }));
  ASSERT_EQ(reading.result, 0);
  EXPECT_EQ(reading.body, "\r\n\r\nplain");
  ASSERT_EQ(reading.parts.size(), 2u);
  EXPECT_EQ(reading.parts[0].name, "doc.pdf");
  EXPECT_EQ(reading.parts[1].type, "text/html");
  EXPECT_EQ(reading.parts[1].encoding, 2);
  EXPECT_EQ(reading.parts[1].content, "\r\n\r\n<i>A</i>");
}

TEST_F(MimeParseTest, PartDescriptionsAndSizes) {
  const std::string range(1000, 'Q');
  tMimeEncode codec;
  auto source = Source(Mixed({"Content-Type: image/png; name=\"=?iso-8859-1?Q?Jos=E9?=.png\"\r\nContent-Transfer-Encoding: "
                              "base64\r\n\r\n" + range}));
  ASSERT_EQ(codec.SetDecodeSource(source.get()), 0);
  ASSERT_EQ(codec.GetAttachmentNumber(), 1);
  EXPECT_EQ(codec.GetAttachmentSize(0), 750);
  EXPECT_EQ(codec.GetAttachmentSize(1), 39);
  char name[8];
  tStringList encoding;
  encoding.AddString("old");
  int length = 0;
  ASSERT_EQ(codec.GetAttachmentInfo(0, name, sizeof name, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    &length, &encoding),
            0);
  EXPECT_STREQ(name, "Jos\xE9.pn");  // decoded, then cut to the buffer
  EXPECT_EQ(length, 1000);
  ASSERT_EQ(encoding.GetCount(), 1);
  EXPECT_STREQ(encoding.GetString(0), "        1");
  EXPECT_EQ(codec.GetAttachmentInfo(1, name, sizeof name, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
            1);
  // An index outside the list changes nothing.
  codec.SetAttachmentDecode(1, 2);
  codec.SetAttachmentDecode(-1, 2);
  EXPECT_EQ(mailtest::Parts(codec, source.get())[0].encoding, 1);
}

// Nesting is bounded: a part nested deeper than the limit stays an
// ordinary part, a part list past its limit makes the message unreadable,
// and a part that names its own boundary again expands to nothing new.
TEST_F(MimeParseTest, NestingAndPartCountAreBounded) {
  std::string nested = "Content-Type: text/plain\r\n\r\ninnermost";
  for (int level = 0; level < 200; ++level) {
    const std::string b = "r" + std::to_string(level);
    nested = "Content-Type: multipart/related; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n" + nested + "\r\n--" + b +
             "--";
  }
  const auto start = std::chrono::steady_clock::now();
  const auto deep = Read(Mixed({nested}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_EQ(deep.result, 0);
  // Levels 199 to 136 were expanded; the related part of level 135 (its
  // content starts with its own delimiter) is the body as it stands.
  EXPECT_EQ(deep.body.substr(0, 8), "--r135\r\n");
  EXPECT_NE(deep.body.find("innermost"), std::string::npos);
  EXPECT_TRUE(deep.parts.empty());

  std::string mixed = "Content-Type: text/plain\r\n\r\ninnermost";
  for (int level = 0; level < 200; ++level) {
    const std::string b = "m" + std::to_string(level);
    mixed = "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n" + mixed + "\r\n--" + b +
            "\r\n\r\nother\r\n--" + b + "--";
  }
  const auto deepMixed = Read(Mixed({mixed}));
  ASSERT_EQ(deepMixed.result, 0);
  EXPECT_EQ(deepMixed.body.substr(0, 8), "--m135\r\n");
  EXPECT_TRUE(deepMixed.parts.empty());

  const std::string self =
      "Content-Type: multipart/related; boundary=\"s\"\r\n\r\n--s\r\nContent-Type: multipart/related; "
      "boundary=\"s\"\r\n\r\nloop\r\n--s\r\nContent-Type: text/plain\r\n\r\nend\r\n--s--";
  const auto selfReading = Read(Mixed({self}));
  ASSERT_EQ(selfReading.result, 0);
  EXPECT_EQ(selfReading.body, "end");

  std::string many;
  for (int i = 0; i <= kMaxMimeParts; ++i) many += "--w\r\n\r\n" + std::to_string(i) + "\r\n";
  EXPECT_EQ(Read("Content-Type: multipart/mixed; boundary=w\r\n\r\n" + many + "--w--\r\n").result, 1);
  many.erase(many.rfind("--w"));
  EXPECT_EQ(Read("Content-Type: multipart/mixed; boundary=w\r\n\r\n" + many + "--w--\r\n").result, 0);
}

}  // namespace
