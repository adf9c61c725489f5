// Interoperation with Python's email package and binascii (Debian's
// python3, run as a child process): our messages parse there to the same
// headers, parts and bytes; messages written there load here with the body
// and the attachments the message text format promises.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "mail_fixture.h"
#include "net/mail/msgmail.h"
#include "net/mail/uuencode.h"

namespace {

using mailtest::Bytes;
using mailtest::Hex;
using mailtest::MailTest;
using mailtest::Records;
using mailtest::RunPython;
using mailtest::Source;
using mailtest::Str;
using mailtest::Unhex;

class MailInteropTest : public MailTest {};

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 draw(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(draw() & 0xFF);
  return bytes;
}

struct PythonPart {
  std::string type, name, filename, payload;
};

struct PythonView {
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<PythonPart> parts;
  std::vector<std::string> defects;
};

PythonView ReadInPython(const std::string& text) {
  PythonView view;
  for (const auto& r : Records(RunPython("read_message.py", text))) {
    if (r[0] == "H" && r.size() == 3) view.headers.emplace_back(r[1], Unhex(r[2]));
    if (r[0] == "P" && r.size() == 5) view.parts.push_back({r[1], Unhex(r[2]), Unhex(r[3]), Unhex(r[4])});
    if (r[0] == "D") view.defects.push_back(r.size() > 1 ? r[1] : "?");
  }
  return view;
}

TEST_F(MailInteropTest, OurMessagesParseInPython) {
  const std::string blob = RandomBytes(1000, 7);
  const std::string blobPath = files.Write("blob.bin", blob);
  const std::string html = "<p>Caf\xE9 = ok.</p>\r\nline two\tand a very long line " + std::string(120, 'x') + "\r\n";

  tMsgMail mail;
  mail.AddHeaderField("alpha@example.org", hfTo);
  mail.AddHeaderField("gamma@example.org", hfTo);
  mail.AddHeaderField("beta@example.org", hfFrom);
  mail.AddHeaderField("Interop", hfSubject);
  mail.AddHeaderField("1", hfCustom, "X-Custom:");
  mail.SetMessageBody(html.c_str());
  mail.AddAttachment(blobPath.c_str(), nullptr);
  mail.AddAttachmentHeaderTag("X-Tag", "t");
  mail.AddAttachment(nullptr, tString("text attachment\r\n"));
  tAttachInfo memory;
  mail.GetAttachmentInfo(1, &memory);
  const std::string memoryName = Str(memory.path).substr(Str(memory.path).rfind('/') + 1);
  tMemDatasource text;
  ASSERT_EQ(mail.SaveMessage(&text), 0);

  const PythonView view = ReadInPython(Bytes(text));
  EXPECT_TRUE(view.defects.empty()) << view.defects.size();
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"To", "alpha@example.org\r\n gamma@example.org"},
      {"From", "beta@example.org"},
      {"Subject", "Interop"},
      {"X-Custom", "1"},
      {"MIME-Version", "1.0"},
  };
  ASSERT_EQ(view.headers.size(), headers.size() + 1);
  for (size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(view.headers[i], headers[i]) << i;
  EXPECT_EQ(view.headers.back().first, "Content-Type");
  ASSERT_EQ(view.parts.size(), 3u);
  EXPECT_EQ(view.parts[0].type, "text/html");
  EXPECT_EQ(view.parts[0].payload, html);
  EXPECT_EQ(view.parts[1].type, "application/octet-stream");
  EXPECT_EQ(view.parts[1].name, "blob.bin");
  EXPECT_EQ(view.parts[1].filename, "blob.bin");
  EXPECT_EQ(view.parts[1].payload, blob);
  EXPECT_EQ(view.parts[2].name, memoryName);
  EXPECT_EQ(view.parts[2].payload, "text attachment\r\n");

  // A plain body is the first part, 7-bit; without attachments no MIME at all.
  tMsgMail plain;
  plain.AddHeaderField("alpha@example.org", hfTo);
  plain.SetMsgBodyContentType("text/plain");
  plain.SetMessageBody("Line one\r\nLine two");
  tMemDatasource bare;
  ASSERT_EQ(plain.SaveMessage(&bare), 0);
  PythonView bareView = ReadInPython(Bytes(bare));
  ASSERT_EQ(bareView.parts.size(), 1u);
  EXPECT_EQ(bareView.parts[0].type, "text/plain");
  EXPECT_EQ(bareView.parts[0].payload, "Line one\r\nLine two");
  plain.AddAttachment(blobPath.c_str(), nullptr);
  tMemDatasource withFile;
  ASSERT_EQ(plain.SaveMessage(&withFile), 0);
  PythonView fileView = ReadInPython(Bytes(withFile));
  EXPECT_TRUE(fileView.defects.empty());
  ASSERT_EQ(fileView.parts.size(), 2u);
  EXPECT_EQ(fileView.parts[0].type, "text/plain");
  EXPECT_EQ(fileView.parts[0].payload, "Line one\r\nLine two");
  EXPECT_EQ(fileView.parts[1].payload, blob);
}

// Messages Python writes, read here: the body and the attachments (leaf
// indexes in Python's walk order) the reading rules give. An alternative's
// content starts at the empty line of its header ("prefixed"); related
// parts come after the parts that followed them.
TEST_F(MailInteropTest, PythonMessagesLoad) {
  struct Leaf {
    int index;
    bool prefixed;
    bool dispositionSeen;
  };
  struct Expect {
    Leaf body;
    std::vector<Leaf> attachments;
  };
  const std::map<std::string, Expect> expectations = {
      {"mixed", {{0, false, true}, {{1, false, true}}}},
      {"alternative", {{0, false, true}, {{1, false, true}}}},
      {"nested_alternative", {{0, true, true}, {{2, false, true}, {1, true, true}}}},
      {"related", {{0, false, true}, {{2, false, true}, {1, false, true}}}},
      {"quoted_printable", {{0, false, true}, {}}},
      {"base64_crlf", {{0, false, true}, {}}},
      // Its attachment's Content-Disposition comes before its Content-Type.
      {"folded_commented", {{0, false, true}, {{1, false, false}}}},
      {"unquoted_boundary", {{0, false, true}, {{1, false, true}}}},
  };
  std::map<std::string, std::pair<std::string, std::vector<PythonPart>>> cases;
  std::string current;
  for (const auto& r : Records(RunPython("write_messages.py"))) {
    if (r[0] == "M" && r.size() == 3) {
      current = r[1];
      cases[current].first = Unhex(r[2]);
    } else if (r[0] == "L" && r.size() == 5) {
      cases[current].second.push_back({r[1], Unhex(r[2]), Unhex(r[3]), Unhex(r[4])});
    }
  }
  ASSERT_EQ(cases.size(), expectations.size());
  for (const auto& [name, expect] : expectations) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(cases.count(name));
    const auto& [text, leaves] = cases.at(name);
    tMsgMail mail;
    auto source = Source(text);
    ASSERT_EQ(mail.LoadMessage(source.get()), 0);
    const std::string prefix = "\r\n\r\n";
    EXPECT_EQ(Str(mail.GetMessageBody()), (expect.body.prefixed ? prefix : "") + leaves.at(expect.body.index).payload);
    ASSERT_EQ(mail.GetAttachmentNumber(), static_cast<int>(expect.attachments.size()));
    for (size_t i = 0; i < expect.attachments.size(); ++i) {
      const Leaf& leaf = expect.attachments[i];
      const PythonPart& part = leaves.at(static_cast<size_t>(leaf.index));
      tAttachInfo info;
      mail.GetAttachmentInfo(static_cast<int>(i), &info);
      EXPECT_EQ(testsupport::ReadFile(info.path.Str()), (leaf.prefixed ? prefix : "") + part.payload) << i;
      EXPECT_EQ(strcasecmp(info.contentType.Str(), part.type.c_str()), 0) << i << " " << info.contentType.Str();
      EXPECT_EQ(Str(info.name), part.name) << i;
      EXPECT_EQ(Str(info.dispositionFile), leaf.dispositionSeen ? part.filename : "") << i;
    }
  }
}

// Our blocks read by binascii.a2b_uu, and binascii's blocks (blanks or grave
// accents for 0) read by our codec; our data lines equal binascii's grave form.
TEST_F(MailInteropTest, UuencodedBlocksAgreeWithBinascii) {
  std::vector<std::string> data = {"", std::string(1, '\0'), std::string(45, 'a'), RandomBytes(46, 1),
                                   RandomBytes(100, 2), RandomBytes(1000, 3)};
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  data.push_back(all);
  std::string input;
  std::vector<std::string> ours;
  for (const std::string& bytes : data) {
    tUUEncode codec;
    auto source = Source(bytes);
    codec.AddAttachment(source.get(), nullptr, 0, "d.bin", nullptr);
    tMemDatasource out;
    EXPECT_EQ(codec.Encode(tString(), &out, false), 0);
    ours.push_back(Bytes(out));
    input += "C\t" + Hex(bytes) + "\t" + Hex(ours.back()) + "\n";
  }
  const auto results = Records(RunPython("uu_check.py", input));
  ASSERT_EQ(results.size(), data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(results[i].size(), 4u);
    EXPECT_EQ(Unhex(results[i][1]), data[i]);
    // Our data lines are binascii's grave-accent lines.
    const std::string grave = Unhex(results[i][3]);
    const std::string ourLines = ours[i].substr(ours[i].find("begin 660 d.bin\r\n") + 17);
    const std::string theirLines = grave.substr(grave.find("\r\n") + 2);
    EXPECT_EQ(ourLines, theirLines.substr(0, theirLines.size() - 8) + "end\r\n");  // without their "`" line
    for (const int form : {2, 3}) {
      tUUEncode codec;
      auto message = Source("To: a\r\n\r\n" + Unhex(results[i][static_cast<size_t>(form)]));
      ASSERT_EQ(codec.SetDecodeSource(message.get()), 0);
      tMemDatasource decoded;
      int size = 0;
      EXPECT_EQ(codec.Decode(message.get(), 0, &decoded, &size, false), 0) << form;
      EXPECT_EQ(Bytes(decoded), data[i]) << form;
    }
  }
}

}  // namespace
