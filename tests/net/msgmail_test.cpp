#include "net/mail/msgmail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "mail_fixture.h"
#include "net/mail/encode.h"
#include "net/mail/mimeencode.h"

namespace {

using mailtest::MailTest;

class MsgMailTest : public MailTest {};

// ---- header fields --------------------------------------------------------------------------

TEST_F(MsgMailTest, HeaderByTypeJoinsValuesWithinTheSize) {
  struct Case {
    const char* what;
    std::vector<std::string> values;  // "To:" fields
    int size;
    const char* separator;
    int result;
    std::string joined;
  };
  const std::string a500(500, 'a'), b500(500, 'b');
  const Case cases[] = {
      {"two values", {"alpha", "beta"}, 1000, ";", 1, "alpha;beta"},
      {"trailing semicolons go", {"gamma;;"}, 1000, ";", 1, "gamma"},
      {"only semicolons go, whatever the separator", {"x;", "y"}, 1000, ",", 1, "x;,y,"},
      {"no separator", {"x", "y"}, 1000, nullptr, 1, "xy"},
      // 501 + 501 reaches 1000: the second value does not fit.
      {"500 and 500 in 1000", {a500, b500}, 1000, ";", 0, a500 + ";"},
      {"exactly below the size", {"abc"}, 5, ";", 1, "abc"},
      {"reaching the size", {"abcd"}, 5, ";", 0, ""},
      // A longer separator counts its whole length, so the text still fits.
      {"two-character separator", {"a", "b"}, 6, ", ", 0, "a, "},
      {"no field of the kind", {}, 10, ";", 1, ""},
  };
  for (const Case& c : cases) {
    tMsgMail mail;
    for (const std::string& value : c.values) mail.AddHeaderField(value.c_str(), hfTo);
    mail.AddHeaderField("other", hfFrom);
    std::vector<char> buffer(static_cast<size_t>(c.size) + 16, 'Z');
    EXPECT_EQ(mail.GetHeaderByType(hfTo, buffer.data(), c.size, c.separator), c.result) << c.what;
    EXPECT_EQ(std::string(buffer.data()), c.joined) << c.what;
    EXPECT_EQ(buffer[static_cast<size_t>(c.size)], 'Z') << c.what << ": nothing written past the size";
  }
}

TEST_F(MsgMailTest, HeaderLookupsByKindAndByName) {
  tMsgMail mail;
  mail.AddHeaderField("first", hfTo);
  mail.AddHeaderField("one", hfCustom, "X-Tag:");
  mail.AddHeaderField("second", hfTo);
  mail.AddHeaderField("two", hfCustom, "x-other:");
  EXPECT_STREQ(mail.GetHeaderByType(hfTo, 1), "second");
  EXPECT_EQ(mail.GetHeaderByType(hfTo, 2), nullptr);
  EXPECT_STREQ(mail.GetHeaderByType(hfAllFields, 1), "one");
  EXPECT_STREQ(mail.GetCustomFieldName(1), "x-other:");
  EXPECT_EQ(mail.GetCustomFieldName(2), nullptr);
  EXPECT_EQ(mail.GetHeaderCount(hfTo), 2);
  EXPECT_EQ(mail.GetHeaderCount(hfAllFields), 4);
  EXPECT_EQ(mail.GetHeaderCount("TO:"), 2);
  EXPECT_EQ(mail.GetHeaderCount(static_cast<const char*>(nullptr)), 0);
  EXPECT_STREQ(mail.GetHeaderByName("to:", 1), "second");
  EXPECT_EQ(mail.GetHeaderByName(nullptr, 0), nullptr);
  char buffer[16];
  EXPECT_EQ(mail.GetHeaderByName("TO:", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "firstsecond");
  EXPECT_EQ(mail.GetHeaderByName("TO:", buffer, 11), 0);  // 5 + 6 reaches 11
  EXPECT_STREQ(buffer, "first");
}

TEST_F(MsgMailTest, ClearHeaderMatchesNamesExactlyWhileLookupsIgnoreCase) {
  tMsgMail mail;
  mail.AddHeaderField("a", hfTo);
  mail.AddHeaderField("1", hfCustom, "X-Tag:");
  mail.AddHeaderField("b", hfCc);
  mail.AddHeaderField("c", hfTo);
  EXPECT_EQ(mail.ClearHeader(hfCustom, "X-TAG:"), 1);
  EXPECT_STREQ(mail.GetHeaderByName("X-TAG:", 0), "1");  // still there
  EXPECT_EQ(mail.ClearHeader(hfAllFields, "X-Tag:"), 1);
  EXPECT_EQ(mail.GetHeaderByName("X-TAG:", 0), nullptr);
  mail.ClearHeader(hfTo);
  EXPECT_EQ(mail.GetHeaderCount(hfAllFields), 1);
  EXPECT_STREQ(mail.GetHeaderByType(hfAllFields, 0), "b");
  mail.AddHeaderField("d", hfTo);
  mail.ClearHeader(hfAllFields);
  EXPECT_EQ(mail.GetHeaderCount(hfAllFields), 0);
}

TEST_F(MsgMailTest, AddAndSetHeaderFieldRules) {
  tMsgMail mail;
  EXPECT_EQ(mail.AddHeaderField(nullptr, hfTo), 0);
  EXPECT_EQ(mail.AddHeaderField("v", hfCustom, nullptr), 0);
  EXPECT_EQ(mail.AddHeaderField("v", 17, nullptr), 1);  // a kind past the table gets an empty name
  EXPECT_STREQ(mail.GetHeaderByType(17, 0), "v");
  EXPECT_EQ(mail.GetHeaderByName("", 0), nullptr);      // empty names are never found by name
  EXPECT_EQ(mail.AddHeaderField("w", hfTo, "Ignored:"), 1);
  EXPECT_EQ(mail.GetHeaderCount("To:"), 1);
  EXPECT_EQ(mail.GetHeaderCount("Ignored:"), 0);
  mail.AddHeaderField("x", hfTo);
  EXPECT_EQ(mail.SetHeaderField("y", hfTo), 1);
  EXPECT_EQ(mail.GetHeaderCount(hfTo), 1);
  EXPECT_EQ(mail.SetHeaderField(nullptr, hfTo), 0);  // a null value only removes
  EXPECT_EQ(mail.GetHeaderCount(hfTo), 0);
  EXPECT_STREQ(tMsgMail::GetFieldName(hfDispositionNotificationTo), "Disposition-Notification-To:");
  EXPECT_STREQ(tMsgMail::GetFieldName(hfAllFields), "All Fields ");
  EXPECT_STREQ(tMsgMail::GetFieldName(17), "");
}

TEST_F(MsgMailTest, ClearKeepsTheTwoFlags) {
  tMsgMail mail;
  mail.SetTryEncode(true);
  mail.confirmRead = true;
  mail.mime = 0;
  mail.priority = 5;
  mail.SetMsgBodyContentType("text/plain");
  mail.SetMessageBody("body");
  mail.AddHeaderField("a", hfTo);
  mail.AddAttachment("x.txt", tString("content"));
  mail.Clear();
  EXPECT_TRUE(mail.GetTryEncode());
  EXPECT_TRUE(mail.confirmRead);
  EXPECT_EQ(mail.mime, 1);
  EXPECT_EQ(mail.priority, 3);
  EXPECT_STREQ(mail.GetMsgBodyContentType(), "text/html");
  EXPECT_EQ(mail.GetMessageBody().Len(), 0);
  EXPECT_EQ(mail.GetHeaderCount(hfAllFields), 0);
  EXPECT_EQ(mail.GetAttachmentNumber(), 0);
}

// ---- attachments ---------------------------------------------------------------------------

TEST_F(MsgMailTest, AttachmentByPathStaysWhereItIs) {
  const std::string path = files.Write("report.txt", "twelve bytes");
  tStringList tags;
  tags.AddString("X-One: 1");
  {
    tMsgMail mail;
    EXPECT_EQ(mail.AddAttachment(path.c_str(), &tags), 0);
    tAttachInfo info;
    EXPECT_EQ(mail.GetAttachmentInfo(0, &info), 0);
    EXPECT_EQ(mailtest::Str(info.path), path);
    EXPECT_EQ(mailtest::Str(info.name), path);
    EXPECT_EQ(info.size, 12);
    EXPECT_EQ(info.contentType.Len(), 0);
    ASSERT_EQ(info.tags.GetCount(), 1);
    EXPECT_STREQ(info.tags.GetString(0), "X-One: 1");
    EXPECT_FALSE(info.temporary);
  }
  EXPECT_TRUE(testsupport::Exists(path));
  EXPECT_TRUE(TempFiles("QB").empty());
}

TEST_F(MsgMailTest, AttachmentThatCannotBeReadIsRefusedWithAWarning) {
  tMsgMail mail;
  const std::string missing = files / "missing.txt";
  EXPECT_EQ(mail.AddAttachment(missing.c_str(), nullptr), -1);
  EXPECT_EQ(testhooks::AllLogText(),
            "\n[WARN ][SERVER] [tMsgMail::AddAttachment] File not found. Unable to attach file : " + missing + "\n");
  testhooks::Clear();
  // A dangling link exists but does not open.
  const std::string link = files / "dangling.txt";
  ASSERT_EQ(symlink((files / "nowhere").c_str(), link.c_str()), 0);
  EXPECT_EQ(mail.AddAttachment(link.c_str(), nullptr), -1);
  EXPECT_NE(testhooks::AllLogText().find("File open error. Unable to attach file : " + link + "Error : "),
            std::string::npos)
      << testhooks::AllLogText();
  EXPECT_EQ(mail.GetAttachmentNumber(), 0);
}

TEST_F(MsgMailTest, ContentAttachmentOwnsATemporaryFile) {
  tMsgMail mail;
  EXPECT_EQ(mail.AddAttachment(nullptr, tString("first")), 0);
  EXPECT_EQ(mail.AddAttachment("", tString("second!")), 1);
  // A name must be an existing file; otherwise nothing is added and nothing logged.
  EXPECT_EQ(mail.AddAttachment((files / "absent.txt").c_str(), tString("x")), -1);
  EXPECT_TRUE(testhooks::Logs().empty());
  const std::string named = files.Write("named.txt");
  EXPECT_EQ(mail.AddAttachment(named.c_str(), tString("third")), 2);
  ASSERT_EQ(TempFiles("QB").size(), 3u);
  tAttachInfo info;
  ASSERT_EQ(mail.GetAttachmentInfo(1, &info), 0);
  EXPECT_EQ(info.name.Len(), 0);
  EXPECT_EQ(info.size, 7);
  EXPECT_EQ(testsupport::ReadFile(info.path.Str()), "second!");
  EXPECT_EQ(mailtest::Str(info.path).rfind(temp / "QB", 0), 0u) << info.path.Str();
  ASSERT_EQ(mail.GetAttachmentInfo(2, &info), 0);
  EXPECT_EQ(mailtest::Str(info.name), named);
  mail.Clear();
  EXPECT_TRUE(TempFiles("QB").empty());
}

TEST_F(MsgMailTest, AttachmentHeaderTagsGoToTheLastAttachment) {
  tMsgMail mail;
  EXPECT_EQ(mail.AddAttachmentHeaderTag("X-A", "1"), -1);
  mail.AddAttachment(nullptr, tString("one"));
  mail.AddAttachment(nullptr, tString("two"));
  EXPECT_EQ(mail.AddAttachmentHeaderTag("X-A", "1"), 0);
  EXPECT_EQ(mail.AddAttachmentHeaderTag("X-B: raw", nullptr), 1);
  tAttachInfo first, second;
  mail.GetAttachmentInfo(0, &first);
  mail.GetAttachmentInfo(1, &second);
  EXPECT_EQ(first.tags.GetCount(), 0);
  ASSERT_EQ(second.tags.GetCount(), 2);
  EXPECT_STREQ(second.tags.GetString(0), "X-A: 1");
  EXPECT_STREQ(second.tags.GetString(1), "X-B: raw");
}

TEST_F(MsgMailTest, AttachmentInfoOutOfRangeAndWithoutRecord) {
  tMsgMail mail;
  mail.AddAttachment(nullptr, tString("one"));
  tAttachInfo info("untouched");
  EXPECT_EQ(mail.GetAttachmentInfo(1, &info), 1);
  EXPECT_EQ(mail.GetAttachmentInfo(-1, &info), 1);
  EXPECT_STREQ(info.path.Str(), "untouched");
  const auto thrown = CatchAssert([&] { mail.GetAttachmentInfo(0, nullptr); });
  ASSERT_TRUE(thrown);
  EXPECT_STREQ(thrown->message, "invalid call to tMsgMail::GetAttachInfo");
  // The copy does not own the file: destroying it leaves the file alone.
  {
    tAttachInfo copy;
    mail.GetAttachmentInfo(0, &copy);
  }
  EXPECT_EQ(TempFiles("QB").size(), 1u);
}

TEST_F(MsgMailTest, CurrentEncodeFollowsTheMimeFlag) {
  tMsgMail mail;
  mail.SetMsgBodyContentType("Text/Plain; charset=x");
  tEncode* codec = mail.CurrentEncode();
  EXPECT_STREQ(codec->GetName(), "Mime");
  EXPECT_STREQ(static_cast<tMimeEncode*>(codec)->GetMsgBodyContentType(), "text/plain");
  EXPECT_EQ(mail.CurrentEncode(), codec);
  mail.Clear();
  mail.mime = 0;
  EXPECT_STREQ(mail.CurrentEncode()->GetName(), "UUEncode");
}

}  // namespace
