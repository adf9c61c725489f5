// The text form of a mail message: what SaveMessage writes (golden files,
// boundaries masked) and what LoadMessage and GetBody read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_fixture.h"
#include "mime_parts.h"
#include "net/mail/msgmail.h"

namespace {

using mailtest::Bytes;
using mailtest::ExpectGolden;
using mailtest::Lines;
using mailtest::MailTest;
using mailtest::Masked;
using mailtest::Source;
using mailtest::Str;

class MsgMailTextTest : public MailTest {
 protected:
  // Saves into memory; the text with its boundaries masked.
  std::string Saved(tMsgMail& mail, int expected = 0) {
    tMemDatasource out;
    EXPECT_EQ(mail.SaveMessage(&out), expected);
    return Masked(Bytes(out));
  }
  std::string Attached(const tMsgMail& mail, int n) {
    tAttachInfo info;
    const_cast<tMsgMail&>(mail).GetAttachmentInfo(n, &info);
    return testsupport::ReadFile(info.path.Str());
  }
};

// ---- writing -----------------------------------------------------------------------------

TEST_F(MsgMailTextTest, PlainBodyWithoutAttachmentHasNoMimeLines) {
  tMsgMail mail;
  mail.AddHeaderField("Plain", hfSubject);
  mail.AddHeaderField("beta@example.org", hfFrom);
  mail.AddHeaderField("alpha@example.org", hfTo);
  mail.AddHeaderField("1", hfXPriority);  // priority 3 writes none
  mail.SetMsgBodyContentType("text/plain");
  mail.SetMessageBody("Hello\r\nWorld");
  ExpectGolden("save_plain.eml", Saved(mail));
  EXPECT_EQ(mail.GetHeaderCount(hfXPriority), 0);  // the change stays in the message
}

TEST_F(MsgMailTextTest, HtmlBodyIsAQuotedPrintablePart) {
  tMsgMail mail;
  mail.AddHeaderField("alpha@example.org", hfTo);
  mail.AddHeaderField("Html", hfSubject);
  mail.SetMessageBody("Hi.\r\nBye = ok");
  ExpectGolden("save_html.eml", Saved(mail));
  // An empty HTML body is still one empty part.
  tMsgMail empty;
  const std::string text = Saved(empty);
  EXPECT_NE(text.find("Quoted-Printable\r\n\r\n\r\n--<BOUNDARY>--\r\n"), std::string::npos) << text;
}

TEST_F(MsgMailTextTest, FileAttachmentAsBase64AndTheCodecsFieldsWrittenOnce) {
  const std::string path = files.Write("data.bin", [] {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i);
    return bytes;
  }());
  tMsgMail mail;
  mail.AddHeaderField("alpha@example.org", hfTo);
  mail.AddHeaderField("9.9", hfCustom, "MIME-Version:");
  mail.AddHeaderField("text/x", hfCustom, "Content-Type:");
  mail.AddHeaderField("kept", hfCustom, "mime-version:");
  mail.AddHeaderField("beta@example.org", hfFrom);
  mail.AddHeaderField("File", hfSubject);
  mail.priority = 5;
  mail.SetMsgBodyContentType("text/plain");
  mail.SetMessageBody("See the file.");
  ASSERT_EQ(mail.AddAttachment(path.c_str(), nullptr), 0);
  mail.AddAttachmentHeaderTag("X-Tag", "1");
  ExpectGolden("save_attachment.eml", Saved(mail));
  EXPECT_EQ(mail.GetHeaderCount("MIME-Version:"), 1);  // the lower-case one
  EXPECT_TRUE(TempFiles("QB_").empty());                // the codec's copies went with it
}

TEST_F(MsgMailTextTest, FieldsInKindOrderWithContinuationLines) {
  tMsgMail mail;
  mail.AddHeaderField("Order", hfSubject);
  mail.AddHeaderField("one", hfCustom, "X-App:");
  mail.AddHeaderField("a@x", hfTo);
  mail.AddHeaderField("<1@x>", hfMessageId);
  mail.AddHeaderField("b@x", hfTo);
  mail.AddHeaderField("me@x", hfFrom);
  mail.AddHeaderField("two", hfCustom, "x-app:");
  mail.AddHeaderField("z", hfCustom, "X-Other:");
  mail.AddHeaderField("hidden@x", hfBcc);
  mail.AddHeaderField(" three", hfCustom, "X-App:");
  mail.AddHeaderField("never written", 17);
  mail.AddHeaderField("Mon, 1 Jan 2024 10:00:00 +0000", hfDate);
  mail.priority = 1;
  mail.SetMsgBodyContentType("text/plain");
  mail.SetMessageBody("body");
  ExpectGolden("save_order.eml", Saved(mail));
}

TEST_F(MsgMailTextTest, ByteAbove127FailsOnlyWhenThereArePartsToEncode) {
  tMsgMail mail;
  mail.AddHeaderField("a@x", hfTo);
  mail.SetMsgBodyContentType("text/plain");
  mail.SetMessageBody("caf\xE9");
  EXPECT_EQ(Saved(mail), "To: a@x\r\n\r\ncaf\xE9");
  mail.AddAttachment(nullptr, tString("x"));
  ExpectGolden("save_badchar.eml", Saved(mail, 84));
  mail.Clear();
  EXPECT_TRUE(TempFiles("QB_").empty());
  EXPECT_TRUE(TempFiles("QB").empty());
}

TEST_F(MsgMailTextTest, UuencodedForm) {
  std::string bytes46;
  for (int i = 0; i < 46; ++i) bytes46 += static_cast<char>(i);
  const std::string data = files.Write("data46.bin", bytes46);
  const std::string empty = files.Write("empty.bin", "");
  tMsgMail mail;
  mail.mime = 0;
  mail.AddHeaderField("a@x", hfTo);
  mail.AddHeaderField("UU", hfSubject);
  mail.SetMsgBodyContentType("text/plain");
  mail.SetMessageBody("Body text");
  mail.AddAttachment(data.c_str(), nullptr);
  mail.AddAttachment(empty.c_str(), nullptr);
  ExpectGolden("save_uuencode.eml", Saved(mail));
  tMsgMail html;
  html.mime = 0;
  html.AddHeaderField("a@x", hfTo);
  html.SetMessageBody("<b>x</b>");
  ExpectGolden("save_uuencode_html.eml", Saved(html));
  EXPECT_TRUE(TempFiles("QB_").empty());
}

TEST_F(MsgMailTextTest, SaveFailures) {
  const std::string path = files.Write("a.txt", "attached");
  tMsgMail mail;
  mail.AddHeaderField("a@x", hfTo);
  mail.AddHeaderField("b@x", hfFrom);
  mail.AddAttachment(path.c_str(), nullptr);
  tFileDatasource nowhere((files / "no/folder/out.eml").c_str());
  EXPECT_EQ(mail.SaveMessage(&nowhere), 74);
  mailtest::ShortTarget header(5);  // the first field line does not fit
  EXPECT_EQ(mail.SaveMessage(&header), 76);
  EXPECT_FALSE(TempFiles("QB_").empty());  // the failed save's codec waits for the next save
  tMemDatasource out;
  EXPECT_EQ(mail.SaveMessage(&out), 0);
  EXPECT_TRUE(TempFiles("QB_").empty());
  // An attached file that went away fails the save instead of vanishing from it.
  ASSERT_EQ(unlink(path.c_str()), 0);
  tMemDatasource again;
  EXPECT_EQ(mail.SaveMessage(&again), 81);
  mail.Clear();
  EXPECT_TRUE(TempFiles("QB_").empty());
}

// ---- reading -------------------------------------------------------------------------------

TEST_F(MsgMailTextTest, HeaderLinesReadBack) {
  tMsgMail mail;
  auto source = Source(Lines({" continued before any field", "To: a@x", " b@x", "Subject:NoBlank", "X-Mailer",
                              "X-Custom:\tvalue", "\tmore", "FROM: c@x", "Reply-To: r@x", "", "body"}));
  ASSERT_EQ(mail.LoadMessage(source.get()), 0);
  const char* values[] = {" continued before any field", "a@x", " b@x", "NoBlank", "X-Mailer", "value", "\tmore",
                          "c@x", "r@x"};
  ASSERT_EQ(mail.GetHeaderCount(hfAllFields), 9);
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(mail.GetHeaderByType(hfAllFields, i), values[i]) << i;
  EXPECT_EQ(mail.GetHeaderCount(hfTo), 2);
  EXPECT_EQ(mail.GetHeaderCount(hfSubject), 1);
  EXPECT_EQ(mail.GetHeaderCount(hfFrom), 1);
  EXPECT_EQ(mail.GetHeaderCount(hfReplyTo), 1);
  EXPECT_EQ(mail.GetHeaderCount(hfCustom), 4);
  const char* names[] = {"", "", "X-Custom:", "X-Custom:"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(mail.GetCustomFieldName(i), names[i]) << i;
  EXPECT_EQ(Str(mail.GetMessageBody()), "body");
  // The two "To:" fields are written as one field and a continuation line again.
  mail.SetMsgBodyContentType("text/plain");
  const std::string text = Saved(mail);
  EXPECT_NE(text.find("To: a@x\r\n b@x\r\n"), std::string::npos) << text;
}

TEST_F(MsgMailTextTest, EncodedSubjectAndPriority) {
  struct Case {
    std::string header;
    std::string subject;
    int priority;
  };
  const Case cases[] = {
      {"Subject:  =?utf-8?q?Caf=C3=A9_au_lait?=  \r\nX-Priority: 1 (Highest)", "Caf\xC3\xA9 au lait", 1},
      {"Subject: =?UTF-8?Q?a=3Db?=\r\n extra\r\nX-Priority: 5", "a=b", 5},
      {"Subject: =?iso-8859-1?Q?x?=\r\nX-Priority: 2", "=?iso-8859-1?Q?x?=", 3},
      {"Subject: =?UTF-8?Q?", "", 3},
  };
  for (const Case& c : cases) {
    tMsgMail mail;
    mail.priority = 5;
    auto source = Source("To: a\r\nFrom: b\r\n" + c.header + "\r\n\r\nbody");
    ASSERT_EQ(mail.LoadMessage(source.get()), 0) << c.header;
    if (c.header.find("X-Priority") != std::string::npos) EXPECT_EQ(mail.priority, c.priority) << c.header;
    EXPECT_STREQ(mail.GetHeaderByType(hfSubject, 0), c.subject.c_str()) << c.header;
    EXPECT_EQ(mail.GetHeaderCount(hfSubject), 1) << c.header;  // continuation lines went with the decoding
  }
  tMsgMail mail;
  auto source = Source("To: a\r\nFrom: b\r\nSubject: s\r\nX-Priority: 2\r\n\r\nbody");
  ASSERT_EQ(mail.LoadMessage(source.get()), 0);
  EXPECT_EQ(mail.priority, 3);
  mail.SetMsgBodyContentType("text/plain");
  EXPECT_EQ(Saved(mail).find("X-Priority"), std::string::npos);
}

TEST_F(MsgMailTextTest, LongHeaderLinesAreReadInPieces) {
  tMsgMail mail;
  // 998 characters and CR LF: the line end of the first piece is no empty line.
  const std::string long998 = "X-Long: " + std::string(990, 'v');
  const std::string long1500 = "X-Wide: " + std::string(1492, 'w');
  auto source = Source(long998 + "\r\n" + long1500 + "\r\nTo: a@x\r\nFrom: b\r\nSubject: s\r\n\r\nbody");
  ASSERT_EQ(mail.LoadMessage(source.get()), 0);
  EXPECT_EQ(mail.GetHeaderCount(hfAllFields), 6);  // the 1,500-byte line in two pieces
  EXPECT_EQ(std::string(mail.GetHeaderByName("X-Long:", 0)), std::string(990, 'v'));
  EXPECT_STREQ(mail.GetHeaderByType(hfTo, 0), "a@x");
  EXPECT_EQ(Str(mail.GetMessageBody()), "body");
}

TEST_F(MsgMailTextTest, CodecChoiceAndAttachments) {
  tMsgMail mail;
  mail.AddAttachment(nullptr, tString("old"));
  auto uu = Source("To: a\r\n\r\nHello\r\nbegin 644 f.txt\r\n#86)C\r\nend\r\n");
  ASSERT_EQ(mail.LoadMessage(uu.get()), 0);
  EXPECT_EQ(Str(mail.GetMessageBody()), "Hello\r\n");
  ASSERT_EQ(mail.GetAttachmentNumber(), 1);  // the earlier attachment went first
  tAttachInfo info;
  mail.GetAttachmentInfo(0, &info);
  EXPECT_STREQ(info.name.Str(), "f.txt");
  EXPECT_EQ(info.size, 3);
  EXPECT_EQ(info.tags.GetCount(), 0);
  EXPECT_EQ(Attached(mail, 0), "abc");
  EXPECT_EQ(TempFiles("QB_").size(), 1u);
  EXPECT_TRUE(TempFiles("QB").empty());

  // Mode 755 is no uuencoded message: the MIME codec reads it.
  auto mime = Source(
      "To: a\r\nFrom: b\r\nSubject: c\r\nContent-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\n\r\nbegin 755 x\r\n"
      "--q\r\nContent-Type: image/png; name=\"p.png\"\r\nContent-Disposition: inline; filename=\"q.png\"\r\n"
      "Content-ID: <c>\r\nContent-Location: here\r\nContent-Description: pic\r\nContent-Transfer-Encoding: base64\r\n"
      "\r\nUE5H\r\n--q--\r\n");
  ASSERT_EQ(mail.LoadMessage(mime.get()), 0);
  EXPECT_EQ(Str(mail.GetMessageBody()), "begin 755 x");
  ASSERT_EQ(mail.GetAttachmentNumber(), 1);
  tAttachInfo part;
  mail.GetAttachmentInfo(0, &part);
  EXPECT_STREQ(part.name.Str(), "p.png");
  EXPECT_STREQ(part.contentType.Str(), "image/png");
  EXPECT_STREQ(part.disposition.Str(), "inline");
  EXPECT_STREQ(part.dispositionFile.Str(), "q.png");
  EXPECT_STREQ(part.contentId.Str(), "<c>");
  EXPECT_STREQ(part.location.Str(), "here");
  EXPECT_STREQ(part.description.Str(), " pic");
  EXPECT_EQ(part.size, 3);
  ASSERT_EQ(part.tags.GetCount(), 1);
  EXPECT_STREQ(part.tags.GetString(0), "        1");
  EXPECT_EQ(Attached(mail, 0), "PNG");
  EXPECT_EQ(TempFiles("QB_").size(), 1u);  // the uuencoded message's file is gone
  // A folder of the caller's own is handed to the disk manager, which picks the folder.
  ASSERT_EQ(mail.LoadMessage(mime.get(), files.path().c_str()), 0);
  EXPECT_EQ(Attached(mail, 0), "PNG");
}

TEST_F(MsgMailTextTest, FailedLoads) {
  tMsgMail mail;
  mail.AddHeaderField("old", hfTo);
  mail.AddAttachment(nullptr, tString("old"));
  tFileDatasource missing((files / "missing.eml").c_str());
  EXPECT_EQ(mail.LoadMessage(&missing), 74);
  EXPECT_EQ(mail.GetHeaderCount(hfAllFields), 0);
  EXPECT_EQ(mail.GetAttachmentNumber(), 0);
  EXPECT_TRUE(TempFiles("QB").empty());
  auto unreadable = Source("X-Only: header\r\n\r\nbody");
  mail.SetMessageBody("kept?");
  EXPECT_EQ(mail.LoadMessage(unreadable.get()), 1);
  EXPECT_STREQ(mail.GetHeaderByName("X-Only:", 0), "header");
  EXPECT_EQ(mail.GetAttachmentNumber(), 0);
  EXPECT_TRUE(TempFiles("QB_").empty());
}

TEST_F(MsgMailTextTest, BadBase64IsReadAgainAsQuotedPrintableWhenAsked) {
  const std::string text =
      "To: a\r\nContent-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\n\r\nbody\r\n--q\r\nContent-Type: "
      "text/plain; name=t.txt\r\nContent-Transfer-Encoding: base64\r\n\r\n=E9t=E9\r\n--q--\r\n";
  for (const bool retry : {false, true}) {
    testhooks::Clear();
    tMsgMail mail;
    mail.SetTryEncode(retry);
    auto source = Source(text);
    ASSERT_EQ(mail.LoadMessage(source.get()), 0);
    ASSERT_EQ(mail.GetAttachmentNumber(), 1);
    EXPECT_EQ(Attached(mail, 0), retry ? "\xE9t\xE9" : "") << retry;
    const std::string logs = testhooks::AllLogText();
    EXPECT_EQ(logs.find("\n[INFO ][SERVER] [MAIL] Failed to decode mail attachment. Retrieving as quoted printable.\n") !=
                  std::string::npos,
              retry);
  }
}

TEST_F(MsgMailTextTest, BodyStopsAtTheMaximumStringSize) {
  tMsgMail mail;
  const unsigned saved = glbMaxStringSize;
  glbMaxStringSize = 3000;
  auto source = Source("To: a\r\nFrom: b\r\nSubject: c\r\n\r\n" + std::string(5000, 'x'));
  const bool read = mail.GetBody(source.get(), [] {
    static tMimeEncode codec;
    return &codec;
  }());
  const std::string body = Str(mail.GetMessageBody());
  glbMaxStringSize = saved;
  EXPECT_TRUE(read);
  EXPECT_EQ(body, std::string(2048, 'x') + "[Over Limit Size]");
}

TEST_F(MsgMailTextTest, SavedMessagesReadBack) {
  const std::string path = files.Write("bin.dat", std::string("\x00\x01\xFF\r\n\x80", 6));
  tMsgMail mail;
  mail.AddHeaderField("a@x", hfTo);
  mail.AddHeaderField("b@x", hfTo);
  mail.AddHeaderField("c@x", hfFrom);
  mail.AddHeaderField("Round trip", hfSubject);
  mail.SetMessageBody("<p>caf\xE9 = 1.</p>\r\n");
  mail.AddAttachment(path.c_str(), nullptr);
  mail.AddAttachment(nullptr, tString("memory"));
  tMemDatasource text;
  ASSERT_EQ(mail.SaveMessage(&text), 0);
  tMsgMail back;
  ASSERT_EQ(back.LoadMessage(&text), 0);
  EXPECT_EQ(Str(back.GetMessageBody()), "<p>caf\xE9 = 1.</p>\r\n");
  EXPECT_STREQ(back.GetHeaderByType(hfTo, 1), " b@x");
  EXPECT_STREQ(back.GetHeaderByType(hfSubject, 0), "Round trip");
  ASSERT_EQ(back.GetAttachmentNumber(), 2);
  tAttachInfo first;
  back.GetAttachmentInfo(0, &first);
  EXPECT_STREQ(first.name.Str(), "bin.dat");
  EXPECT_STREQ(first.dispositionFile.Str(), "bin.dat");
  EXPECT_STREQ(first.disposition.Str(), "attachment");
  EXPECT_EQ(Attached(back, 0), std::string("\x00\x01\xFF\r\n\x80", 6));
  EXPECT_EQ(Attached(back, 1), "memory");
  EXPECT_EQ(TempFiles("QB_").size(), 2u);
  EXPECT_EQ(TempFiles("QB").size(), 1u);
  back.Clear();
  mail.Clear();
  EXPECT_TRUE(TempFiles("QB_").empty());
  EXPECT_TRUE(TempFiles("QB").empty());

  // The uuencoded form reads back too.
  tMsgMail uu;
  uu.mime = 0;
  uu.AddHeaderField("a@x", hfTo);
  uu.SetMsgBodyContentType("text/plain");
  uu.SetMessageBody("text");
  uu.AddAttachment(path.c_str(), nullptr);
  tMemDatasource uuText;
  ASSERT_EQ(uu.SaveMessage(&uuText), 0);
  tMsgMail uuBack;
  ASSERT_EQ(uuBack.LoadMessage(&uuText), 0);
  EXPECT_EQ(Str(uuBack.GetMessageBody()), "text\r\n\r\n");
  ASSERT_EQ(uuBack.GetAttachmentNumber(), 1);
  EXPECT_EQ(Attached(uuBack, 0), std::string("\x00\x01\xFF\r\n\x80", 6));
}

}  // namespace
