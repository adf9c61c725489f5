#include "orvanels/index_file.h"

#include <gtest/gtest.h>

#include "log_capture.h"

namespace {

const AbsolutePath kPath("/w/a.gdw");

IndexFile Sample() {
  IndexFile file(AbsolutePath("/elsewhere/x.gdw"));
  file.language = LanguageId::Norel;
  file.includes = {{3, "/w/inc/a.ch"}, {-1, "\xff name \"quoted\""}};
  file.dependencies = {"/w/inc/a.ch", ""};
  file.inactiveRanges = {Range(Position(1, 0), Position(4, 2)), Range(Position(-32768, 32767), Position(-1, -1))};
  file.fileContents = "not written";
  return file;
}

TEST(IndexFile, SerializeWritesTheVersionLineAndTheMembers) {
  IndexFile file = Sample();
  EXPECT_EQ(Serialize(SerializeFormat::Json, file),
            "16\n{\"language\":5,\"includes\":[{\"line\":3,\"resolvedPath\":\"/w/inc/a.ch\"},"
            "{\"line\":-1,\"resolvedPath\":\"\xff name \\\"quoted\\\"\"}],"
            "\"dependencies\":[\"/w/inc/a.ch\",\"\"],"
            "\"inactiveRanges\":[[1,0,4,2],[-32768,32767,-1,-1]],\"types\":[],\"funcs\":[],\"vars\":[]}");
}

TEST(IndexFile, DeserializeReadsBackWhatSerializeWrote) {
  IndexFile file = Sample();
  std::unique_ptr<IndexFile> read = Deserialize(SerializeFormat::Json, kPath, Serialize(SerializeFormat::Json, file),
                                                std::string("text\0of it", 10), 16);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->path, kPath);
  EXPECT_EQ(read->fileContents, std::string("text\0of it", 10));
  EXPECT_EQ(read->language, file.language);
  ASSERT_EQ(read->includes.size(), 2u);
  EXPECT_EQ(read->includes[1].line, -1);
  EXPECT_EQ(read->includes[1].resolvedPath, file.includes[1].resolvedPath);
  EXPECT_EQ(read->dependencies, file.dependencies);
  EXPECT_EQ(read->inactiveRanges, file.inactiveRanges);

  // Without an expected version the first line is not looked at.
  EXPECT_TRUE(Deserialize(SerializeFormat::Json, kPath, "whatever\n{}", "", std::nullopt));
  EXPECT_TRUE(Deserialize(SerializeFormat::Json, kPath, "16\n{}", "", 16));
}

TEST(IndexFile, DeserializeRejectsWhatIsNotAnIndexOfTheVersion) {
  struct Case {
    std::string text;
    std::string logged = {};  // the member path and the reason, when logged
  } cases[] = {
      {""},
      {"16"},
      {"{\"language\":5}"},
      {"15\n{}"},
      {"x16\n{}"},
      {"16 \n{}"},
      {"016x\n{}"},
      {"99999999999999999999\n{}"},
      {"16\n"},
      {"16\n{\"language\":5"},
      {"16\n{} {}"},
      {"16\nnot json"},
      {"16\n[]", " .\nobject"},
      {"16\nnull", " .\nobject"},
      {"16\n{\"language\":9}", " /language.\nLanguageId"},
      {"16\n{\"language\":\"norel\"}", " /language.\nint"},
      {"16\n{\"includes\":[{\"line\":\"x\"}]}", " /includes/0/line.\nint"},
      {"16\n{\"includes\":{}}", " /includes.\narray"},
      {"16\n{\"dependencies\":[1]}", " /dependencies/0.\nstd::string"},
      {"16\n{\"inactiveRanges\":[[1,2,3]]}", " /inactiveRanges/0.\nRange"},
      {"16\n{\"inactiveRanges\":[[1,2,3,32768]]}", " /inactiveRanges/0.\nRange"},
      {"16\n{\"inactiveRanges\":[[1,2,3,4.5]]}", " /inactiveRanges/0/0.\nint"},
      {"16\n" + std::string(100000, '[') + std::string(100000, ']'), " .\nobject"},
      {"16\n{\"dependencies\":" + std::string(100000, '[')},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(Deserialize(SerializeFormat::Json, kPath, c.text, "", 16)) << c.text.substr(0, 40);
    std::string expected = c.logged.empty() ? "" : "'/w/a.gdw': failed to deserialize" + c.logged + "\n";
    EXPECT_EQ(log.Text(), expected) << c.text.substr(0, 40);
  }
}

}  // namespace
