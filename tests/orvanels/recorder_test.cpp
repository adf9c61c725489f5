#include "orvanels/recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "log_capture.h"
#include "orvanels/lsp.h"
#include "orvanels/utils.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

std::string Read(const std::string& path) { return ReadContent(AbsolutePath(path)).value_or("<unreadable>"); }

// Turns recording off again: a base whose files cannot be made leaves it off.
void StopRecording() {
  LogCapture quiet;
  EnableRecording("/nonexistent-folder/x");
}

}  // namespace

TEST(Recorder, WritesBothRecordsByteExact) {
  TempDir tree;
  std::string base = (tree / "x");
  EnableRecording(base);
  RecordInput("{}");
  RecordInput("{\"a\":\"\xC3\xA9\"}");
  RecordOutput("Content-Length: 2\r\n\r\n{}");
  RecordOutput("Content-Length: 4\r\n\r\nnull");
  StopRecording();

  EXPECT_EQ(Read(base + "_in.log"), "Content-Length: 2\n{}\nContent-Length: 10\n{\"a\":\"\xC3\xA9\"}\n");
  EXPECT_EQ(Read(base + "_out.log"), "Content-Length: 2\r\n\r\n{}\n\nContent-Length: 4\r\n\r\nnull\n\n");
}

TEST(Recorder, FramingFeedsTheInputRecord) {
  TempDir tree;
  EnableRecording((tree / "y"));
  std::string stream = "Content-Length: 2\r\nContent-Type: x\r\n\r\n{}";
  size_t pos = 0;
  ReadJsonRpcContentFrom([&]() -> std::optional<char> {
    if (pos == stream.size()) return std::nullopt;
    return stream[pos++];
  });
  StopRecording();
  EXPECT_EQ(Read((tree / "y_in.log")), "Content-Length: 2\n{}\n");
}

TEST(Recorder, MasksCredentials) {
  TempDir tree;
  EnableRecording((tree / "s"));
  RecordInput(R"({"params":{"user":"ana","password":"hunter2"}})");
  std::string body = R"({"result":{"authToken":"abc123","ok":true}})";
  RecordOutput("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  StopRecording();

  std::string in = R"({"params":{"user":"ana","password":"********"}})";
  EXPECT_EQ(Read((tree / "s_in.log")), "Content-Length: " + std::to_string(in.size()) + "\n" + in + "\n");
  std::string out = R"({"result":{"authToken":"********","ok":true}})";
  EXPECT_EQ(Read((tree / "s_out.log")), "Content-Length: " + std::to_string(out.size()) + "\r\n\r\n" + out + "\n\n");
}

TEST(Recorder, UnwritableBaseLogsBothNamesAndRecordsNothing) {
  LogCapture log;
  EnableRecording("/nonexistent-folder/r");
  RecordInput("{}");
  RecordOutput("x");
  EXPECT_EQ(log.Text(),
            "record: cannot write to /nonexistent-folder/r_in.log\n"
            "record: cannot write to /nonexistent-folder/r_out.log\n");
}

TEST(Recorder, EmptyBaseIsNorel) {
  TempDir tree;
  auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tree.path());
  EnableRecording("");
  RecordInput("1");
  StopRecording();
  std::filesystem::current_path(saved);
  EXPECT_EQ(Read((tree / "norel_in.log")), "Content-Length: 1\n1\n");
  EXPECT_EQ(Read((tree / "norel_out.log")), "");
}

TEST(Recorder, RecordsAreOwnerOnlyAndNeitherALinkNorAnotherOwnersFileIsWritten) {
  TempDir tree;
  // An existing file of our own is truncated and made owner-only too.
  std::string own = tree.Write("own_out.log", "old\n");
  chmod(own.c_str(), 0644);
  EnableRecording((tree / "own"));
  RecordOutput("x");
  StopRecording();
  for (const char* name : {"own_in.log", "own_out.log"}) {
    struct stat st {};
    ASSERT_EQ(lstat((tree / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  EXPECT_EQ(Read(own), "x\n\n");

  std::string target = tree.Write("target", "keep");
  std::filesystem::create_symlink(target, tree / "link_out.log");
  {
    LogCapture log;
    EnableRecording((tree / "link"));
    RecordInput("{}");
    RecordOutput("x");
    EXPECT_EQ(log.Text(), "record: cannot write to " + (tree / "link") + "_out.log\n");
  }
  EXPECT_EQ(Read(target), "keep");
  EXPECT_EQ(Read((tree / "link_in.log")), "");

  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another owner";
  std::string theirs = tree.Write("theirs_in.log", "theirs");
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  {
    LogCapture log;
    EnableRecording((tree / "theirs"));
    RecordInput("{}");
    EXPECT_EQ(log.Text(), "record: cannot write to " + (tree / "theirs") + "_in.log\n");
  }
  EXPECT_EQ(Read(theirs), "theirs");
}
