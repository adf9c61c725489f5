// The source copy: line ends, the line limit, time stamps, and which file a
// copy may be written to.
#include "compiler/preprocessor/sourcecopy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "entry_fixture.h"

namespace {

class SourceCopyTest : public EntryFixture {
 protected:
  // The text form: true and the copy, or false and the failure message.
  bool CopyText(const std::string& source, std::string& result) {
    unsigned char dialog = 0;
    std::string copy, failure;
    const bool ok = qbpre::AdjustCRLF_and_CreateTemp(files, "src.prg", nullptr, dialog, &source, &copy, &failure);
    result = ok ? copy : failure;
    return ok;
  }
  tDiskManLocal files{"", ""};
};

TEST_F(SourceCopyTest, LineEndsBecomeCrLf) {
  struct Case {
    const char* source;
    const char* copy;
  };
  const Case cases[] = {
      {"a\nb", "a\r\nb\r\n"},
      {"a\r\rb", "a\r\n\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"", ""},
      {"\n", "\r\n"},
      {"x\x01\xff\ty", "x\x01\xff\ty\r\n"},  // every other byte passes unchanged
  };
  for (const Case& c : cases) {
    std::string copy;
    EXPECT_TRUE(CopyText(c.source, copy)) << c.source;
    EXPECT_EQ(copy, c.copy) << c.source;
  }
}

TEST_F(SourceCopyTest, LineLimit) {
  std::string copy;
  EXPECT_TRUE(CopyText(std::string(qbpre::kMaxCopyLine, 'x'), copy));
  EXPECT_EQ(copy.size(), qbpre::kMaxCopyLine + 2);
  EXPECT_FALSE(CopyText(std::string(qbpre::kMaxCopyLine + 1, 'x') + "\n", copy));
  EXPECT_EQ(copy, "NOREL Preprocessor: source line TOO BIG - file src.prg line 0\n");
  EXPECT_EQ(testhooks::Prints().back(), copy);
  EXPECT_FALSE(CopyText("a\r\nb\r\n" + std::string(qbpre::kMaxCopyLine + 1, 'x'), copy));
  EXPECT_EQ(copy, "NOREL Preprocessor: source line TOO BIG - file src.prg line 2\n");
}

TEST_F(SourceCopyTest, TimeStampsAreOneStamp) {
  std::string copy;
  ASSERT_TRUE(CopyText("a := __COMPTIMESTAMP__\nb := __COMPTIMESTAMP__", copy));
  std::smatch m;
  ASSERT_TRUE(std::regex_match(copy, m, std::regex("a := (\"\\d{8} \\d\\d:\\d\\d:\\d\\d\")\r\nb := (.*)\r\n"))) << copy;
  EXPECT_EQ(m[1], m[2]);
}

TEST_F(SourceCopyTest, FileForm) {
  Write("a.prg", "x\ny");
  Write("tmp.prg", "");
  unsigned char dialog = 0;
  std::string failure;
  EXPECT_TRUE(qbpre::AdjustCRLF_and_CreateTemp(files, Path("a.prg").c_str(), Path("tmp.prg").c_str(), dialog, nullptr,
                                               nullptr, &failure));
  EXPECT_EQ(Read("tmp.prg"), "x\r\ny\r\n");
  EXPECT_EQ(Read("a.prg"), "x\ny");

  // A line too long: the complete lines stay in the temporary.
  Write("long.prg", "ok\n" + std::string(5000, 'x'));
  EXPECT_FALSE(qbpre::AdjustCRLF_and_CreateTemp(files, Path("long.prg").c_str(), Path("tmp.prg").c_str(), dialog,
                                                nullptr, nullptr, &failure));
  EXPECT_EQ(Read("tmp.prg"), "ok\r\n");

  EXPECT_FALSE(qbpre::AdjustCRLF_and_CreateTemp(files, Path("none.prg").c_str(), Path("tmp.prg").c_str(), dialog,
                                                nullptr, nullptr, &failure));
  EXPECT_EQ(failure, "NOREL Preprocessor: Cannot copy " + Path("none.prg") + " to " + Path("tmp.prg") + "...\n");
}

// "The same file" is decided on the file, not on the spelling of its name.
TEST_F(SourceCopyTest, NeverOverTheSource) {
  Write("a.prg", "keep\n");
  Write("A.PRG", "another file\n");
  symlink(Path("a.prg").c_str(), Path("link.prg").c_str());
  unsigned char dialog = 0;
  std::string failure;
  const std::string folder = std::filesystem::path(Dir()).filename().string();
  for (const std::string& temp : {Path("link.prg"), Path("./a.prg"), Dir() + "/../" + folder + "/a.prg"}) {
    EXPECT_FALSE(qbpre::AdjustCRLF_and_CreateTemp(files, Path("a.prg").c_str(), temp.c_str(), dialog, nullptr,
                                                  nullptr, &failure))
        << temp;
    EXPECT_EQ(failure, "NOREL Preprocessor:  " + Path("a.prg") + " and " + temp + " are the same file....\n");
  }
  EXPECT_EQ(Read("a.prg"), "keep\n");
  EXPECT_TRUE(qbpre::AdjustCRLF_and_CreateTemp(files, Path("a.prg").c_str(), Path("A.PRG").c_str(), dialog, nullptr,
                                               nullptr, &failure));
  EXPECT_EQ(Read("A.PRG"), "keep\r\n");
}

}  // namespace
