#include "net/mail/uuencode.h"

#include <gtest/gtest.h>

#include <string>

#include "mail_fixture.h"

namespace {

using mailtest::Bytes;
using mailtest::MailTest;
using mailtest::Source;

class UUEncodeTest : public MailTest {
 protected:
  static std::string Encoded(tUUEncode& codec, const std::string& text) {
    tMemDatasource out;
    EXPECT_EQ(codec.Encode(tString(text.c_str()), &out, false), 0);
    return Bytes(out);
  }
  static void Add(tUUEncode& codec, const std::string& content, const char* name) {
    auto source = Source(content);
    ASSERT_EQ(codec.AddAttachment(source.get(), "ignored", 3, name, nullptr), 0);
  }
};

TEST_F(UUEncodeTest, BlocksAfterTheBody) {
  tUUEncode codec;
  EXPECT_EQ(Encoded(codec, "Body"), "Body");  // no attachment: nothing after the body
  Add(codec, std::string(46, '\0'), "C:\\dir\\a.bin");
  Add(codec, "", "dir/z.bin");
  Add(codec, "abc", nullptr);
  EXPECT_EQ(codec.GetAttachmentNumber(), 3);
  EXPECT_EQ(codec.GetAttachmentSize(0), 46);
  EXPECT_EQ(codec.GetAttachmentSize(1), 0);
  EXPECT_EQ(Encoded(codec, "Body"), "Body\r\n\r\nbegin 660 a.bin\r\nM" + std::string(60, '`') + "\r\n!````\r\nend\r\n" +
                                        "begin 660 dir/z.bin\r\nend\r\n" + "begin 660 \r\n#86)C\r\nend\r\n");
  tMemDatasource copy;
  copy.Open(omtCreate);
  EXPECT_EQ(codec.GetAttachment(nullptr, 2, &copy), 1);
  EXPECT_EQ(Bytes(copy), "abc");
  EXPECT_EQ(codec.GetAttachment(nullptr, 3, &copy), 0);
  EXPECT_EQ(codec.AddFileHeaderTag("X: y"), 0);
  EXPECT_EQ(codec.GetGlobalHeadersNumber(), 0);
  EXPECT_EQ(codec.GetGlobalHeader(0), nullptr);
  EXPECT_STREQ(codec.GetName(), "UUEncode");
}

TEST_F(UUEncodeTest, FileCopiesAreTemporaryFilesOfTheCodec) {
  const std::string path = files.Write("in.bin", "file data");
  {
    tUUEncode codec;
    ASSERT_EQ(codec.tEncode::AddAttachment(path.c_str(), nullptr, 0, nullptr), 0);
    EXPECT_EQ(TempFiles("QB_").size(), 1u);
    EXPECT_NE(Encoded(codec, "").find("begin 660 in.bin\r\n"), std::string::npos);
  }
  EXPECT_TRUE(TempFiles("QB_").empty());
  tUUEncode codec;
  tFileDatasource missing((files / "missing").c_str());
  EXPECT_EQ(codec.AddAttachment(&missing, nullptr, 0, "x", nullptr), 81);
  Add(codec, std::string(100, 'x'), "x");
  tFileDatasource nowhere((files / "no/such/out").c_str());
  EXPECT_EQ(codec.Encode(tString("b"), &nowhere, false), 81);
  for (long budget : {0L, 5L, 40L}) {
    mailtest::ShortTarget target(budget);
    EXPECT_EQ(codec.Encode(tString("body"), &target, false), 83) << budget;
  }
}

TEST_F(UUEncodeTest, OnlyTheFirstBeginLineDecides) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"To: a\r\n\r\nbegin 644 x\r\n", true},  {"To: a\r\n\r\nbegin 600 x\r\n", true},
      {"To: a\r\n\r\nbegin 699 x\r\n", true},  {"To: a\r\n\r\nbegin 755 x\r\n", false},
      {"To: a\r\n\r\nbegin 777 x\r\nbegin 644 y\r\n", false},
      {"To: a\r\n\r\n xbegin 644 x\r\n", false}, {"To: a\r\n\r\nBEGIN 644 x\r\n", false},
      {"To: a\r\n\r\nno block\r\n", false},
  };
  for (const Case& c : cases) {
    tUUEncode codec;
    auto source = Source(c.text);
    source->Open(omtRead);
    EXPECT_EQ(codec.CanDecode(source.get()), c.accepted) << c.text;
  }
}

TEST_F(UUEncodeTest, ReadingBodyAndBlocks) {
  tUUEncode codec;
  auto source = Source("To: a\r\n\r\nHello\r\nbegin 644 f.txt\r\n#86)C\r\n`\r\nend\r\nbegin 644 g\r\n!80\r\nend\r\n");
  ASSERT_EQ(codec.SetDecodeSource(source.get()), 0);
  tMemDatasource body;
  EXPECT_EQ(codec.GetMessageBodyText(source.get(), &body, false), 0);
  EXPECT_EQ(Bytes(body), "Hello\r\n");
  ASSERT_EQ(codec.GetAttachmentNumber(), 2);
  char name[16] = "junk", other[8] = "junk";
  int size = -1;
  EXPECT_EQ(codec.GetAttachmentInfo(0, name, sizeof name, other, 8, other, other, other, other, other, &size, nullptr), 0);
  EXPECT_STREQ(name, "f.txt");
  EXPECT_STREQ(other, "");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(codec.GetAttachmentInfo(2, name, sizeof name, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
            1);
  EXPECT_EQ(codec.GetAttachmentInfo(0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr),
            1);
  const std::string decoded[] = {"abc", "a"};
  for (int n : {0, 1}) {
    tMemDatasource out;
    EXPECT_EQ(codec.Decode(source.get(), n, &out, &size, false), 0) << n;
    EXPECT_EQ(Bytes(out), decoded[n]) << n;
    EXPECT_EQ(size, static_cast<int>(decoded[n].size()));
  }
  tMemDatasource out;
  EXPECT_EQ(codec.Decode(source.get(), 2, &out, &size, false), 39);

  // The word "beginning" ends the body and starts the block; the real
  // "begin" line lies within 12 bytes of it and starts nothing new.
  auto word = Source("To: a\r\n\r\nthe beginning\r\nbegin 644 f.txt\r\n#86)C\r\nend\r\n");
  ASSERT_EQ(codec.SetDecodeSource(word.get()), 0);
  tMemDatasource cut;
  EXPECT_EQ(codec.GetMessageBodyText(word.get(), &cut, false), 0);
  EXPECT_EQ(Bytes(cut), "the ");
  ASSERT_EQ(codec.GetAttachmentNumber(), 1);
  EXPECT_EQ(codec.GetAttachmentInfo(0, name, sizeof name, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
            0);
  EXPECT_STREQ(name, "");
  tMemDatasource block;
  EXPECT_EQ(codec.Decode(word.get(), 0, &block, &size, false), 0);
  EXPECT_EQ(Bytes(block), "abc");
}

TEST_F(UUEncodeTest, BlockEdges) {
  struct Case {
    const char* what;
    std::string block;  // after "begin 644 f\r\n"
    int result;
    std::string decoded;
  };
  const Case cases[] = {
      {"grave accents read as 0", "!````\r\nend\r\n", 0, std::string(1, '\0')},
      {"blanks read as 0", "!    \r\nend\r\n", 0, std::string(1, '\0')},
      {"bare end", "#86)C\r\nend", 0, "abc"},
      {"no line after begin", "", 33, ""},
      {"data without end", "#86)C\r\n", 33, "abc"},
      // A blank line reads as 45 bytes.
      {"blank line inside", "#86)C\r\n\r\n`\r\nend\r\n", 0, ""},
  };
  for (const Case& c : cases) {
    tUUEncode codec;
    const std::string text = "To: a\r\n\r\nbegin 644 f\r\n" + c.block;
    auto source = Source(text + "\r\nend\r\n");
    ASSERT_EQ(codec.SetDecodeSource(source.get()), 0) << c.what;
    auto exact = Source(text);  // the block as given, end or no end
    tMemDatasource out;
    int size = 0;
    EXPECT_EQ(codec.Decode(exact.get(), 0, &out, &size, false), c.result) << c.what;
    if (std::string(c.what) == "blank line inside")
      EXPECT_EQ(size, 48) << c.what;
    else
      EXPECT_EQ(Bytes(out), c.decoded) << c.what;
  }
}

TEST_F(UUEncodeTest, SizesOfBlocksFoundByReading) {
  tUUEncode codec;
  // "begin 644 f\r\n" and one line of 80 bytes: the "end" line starts 93 bytes
  // in, so the block runs 100 bytes.
  auto source = Source("To: a\r\n\r\nbegin 644 f\r\nM" + std::string(77, 'x') + "\r\nend\r\n");
  ASSERT_EQ(codec.SetDecodeSource(source.get()), 0);
  EXPECT_EQ(codec.GetAttachmentSize(0), 75);
  EXPECT_EQ(codec.GetAttachmentSize(1), 0);
  // A block without its end makes the message no uuencoded message.
  auto open = Source("To: a\r\n\r\nbegin 644 a\r\n#86)C\r\nend\r\nbegin 644 b\r\n#86)C\r\n");
  EXPECT_EQ(codec.SetDecodeSource(open.get()), 1);
  EXPECT_EQ(codec.GetAttachmentNumber(), 1);
  // A "begin" inside a block (data characters may spell it) starts no block.
  auto inside = Source("To: a\r\n\r\nbegin 644 a\r\n&BEGIN 1\r\nend\r\nbegin 644 b\r\n#86)C\r\nend\r\n");
  ASSERT_EQ(codec.SetDecodeSource(inside.get()), 0);
  ASSERT_EQ(codec.GetAttachmentNumber(), 2);
  char name[8];
  codec.GetAttachmentInfo(1, name, sizeof name, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
  EXPECT_STREQ(name, "b");
  // So many blocks make no uuencoded message.
  std::string blocks = "To: a\r\n\r\n";
  for (int i = 0; i < kMaxUUBlocks; ++i) blocks += "begin 644 f\r\nend\r\n";
  auto most = Source(blocks);
  EXPECT_EQ(codec.SetDecodeSource(most.get()), 0);
  EXPECT_EQ(codec.GetAttachmentNumber(), kMaxUUBlocks);
  auto tooMany = Source(blocks + "begin 644 f\r\nend\r\n");
  EXPECT_EQ(codec.SetDecodeSource(tooMany.get()), 1);
  // Without an empty line the body is unknown.
  auto headless = Source("begin 644 a\r\n#86)C\r\nend\r\n");
  ASSERT_EQ(codec.SetDecodeSource(headless.get()), 0);
  tMemDatasource body;
  EXPECT_EQ(codec.GetMessageBodyText(headless.get(), &body, false), 1);
  EXPECT_EQ(codec.GetAttachmentNumber(), 0);
}

}  // namespace
