// Memory and file data sources: windowed search, MIME fields, lines, seeks,
// open modes and copies. Most cases run over both kinds.
#include "lib_base/datasource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "test_hooks.h"

using testsupport::TempDir;
using testsupport::ReadFile;

namespace {

using Bytes = std::string;

class DatasourceTest : public HookedTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool IsFile() const { return GetParam(); }

  // A source holding the bytes, open for reading at position 0.
  std::unique_ptr<tDatasourceAbs> Make(const Bytes& bytes) {
    if (!IsFile()) {
      auto mem = std::make_unique<tMemDatasource>(bytes.data(), static_cast<unsigned>(bytes.size()), "mem");
      mem->Open(omtRead);
      return mem;
    }
    const std::string path = tmp.Write("src" + std::to_string(count++), bytes);
    auto file = std::make_unique<tFileDatasource>(path.c_str());
    EXPECT_EQ(file->Open(omtRead), 0);
    return file;
  }
  // An empty source open for writing.
  std::unique_ptr<tDatasourceAbs> MakeEmpty() {
    if (!IsFile()) return std::make_unique<tMemDatasource>();
    auto file = std::make_unique<tFileDatasource>((tmp / ("out" + std::to_string(count++))).c_str());
    EXPECT_EQ(file->Open(omtCreate), 0);
    return file;
  }
  // Every byte (a file source's position then ends after them).
  static Bytes All(tDatasourceAbs& ds) {
    Bytes all(ds.Size(), '\0');
    ds.Read(all.data(), static_cast<unsigned>(all.size()), 0);
    return all;
  }

  TempDir tmp;
  int count = 0;
};

class DatasourceKindTest : public HookedTest {};

INSTANTIATE_TEST_SUITE_P(Kinds, DatasourceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_P(DatasourceTest, Find) {
  const Bytes tenth = "0123456789abc-tail";
  const Bytes straddle = Bytes(4093, '.') + "XYZ" + Bytes(100, '.');  // begins inside the first window's last 3 bytes
  struct Case {
    Bytes data;
    const char* pattern;
    int start;
    bool caseSensitive;
    int limit;
    int expected;
  };
  const Case cases[] = {
      {"aab", "B", 0, false, 0, 2},
      {"aab", "B", 0, true, 0, -1},
      {"aab", "", 0, false, 0, -1},
      {"aab", "a", 1, true, 0, 1},
      {"aab", "a", 4, true, 0, -1},  // start beyond the data
      {tenth, "abc", 0, true, 13, 10},
      {tenth, "abc", 0, true, 12, -1},
      {tenth, "abcde", 0, true, 4, -1},
      {straddle, "XYZ", 0, true, 0, 4093},
      {straddle, "xyz", 100, false, 0, 4093},
      {straddle, "XYZ", 4000, true, 96, 4093},  // the match ends where the limit does
      {straddle, "XYZ", 4000, true, 95, -1},
      {straddle, "XYZ", 10, true, 4086, 4093},  // found in a second, shorter window
      {straddle, "XYZ", 10, true, 4085, -1},
      {Bytes(9000, 'q') + "END", "END", 0, true, 0, 9000},  // the third window
      {Bytes("a\0bc", 4), "bc", 0, true, 0, 2},
      {Bytes("a\0bc", 4), "ab", 0, true, 0, -1},  // a match never spans a NUL
      {Bytes("xx\0BC", 5), "bc", 0, false, 0, 3},
  };
  for (const Case& c : cases) {
    auto ds = Make(c.data);
    EXPECT_EQ(ds->Find(c.pattern, c.start, c.caseSensitive, c.limit), c.expected) << c.pattern << " limit " << c.limit;
    EXPECT_EQ(ds->Find64(c.pattern, c.start, c.caseSensitive, c.limit), c.expected) << c.pattern;
  }
  auto ds = Make(Bytes(5000, 'a'));
  EXPECT_EQ(ds->Find(Bytes(4096, 'a').c_str(), 0, true, 0), -1);  // longer than a window
  EXPECT_EQ(ds->Find(Bytes(4095, 'a').c_str(), 0, true, 0), 0);
  EXPECT_TRUE(CatchAssert([&] { ds->Find("a", 0, true, -1); }));
  EXPECT_EQ(ds->Find64("a", 3, true, -1), 3);  // a negative limit is none here
}

TEST_P(DatasourceTest, MimeFields) {
  auto second = Make("From: x\r\nsubject: y\r\n");
  EXPECT_EQ(second->FindMIMEField("Subject", 0, 0), 9);
  EXPECT_EQ(second->FindMIMEField("From", 0, 0), 0);  // only as the very first line
  EXPECT_EQ(second->FindMIMEField("To", 0, 0), -1);
  auto inner = Make("X-Subject: q\r\n");
  EXPECT_EQ(inner->FindMIMEField("Subject", 0, 0), -1);
}

TEST_P(DatasourceTest, ReadLine) {
  char buf[100];
  auto crlf = Make("ab\r\ncd");
  EXPECT_EQ(crlf->ReadLine(buf, sizeof buf, true), 4);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(crlf->Position(), 4u);
  EXPECT_EQ(crlf->ReadLine(buf, sizeof buf, true), 2);
  EXPECT_STREQ(buf, "cd");
  EXPECT_EQ(crlf->ReadLine(buf, sizeof buf, true), 0);

  auto kept = Make("ab\r\ncd");
  EXPECT_EQ(kept->ReadLine(buf, sizeof buf, false), 4);
  EXPECT_STREQ(buf, "ab\r\n");

  auto lone = Make("a\rb\r\n");
  EXPECT_EQ(lone->ReadLine(buf, sizeof buf, true), 2);
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(lone->ReadLine64(buf, sizeof buf, true), 3);
  EXPECT_STREQ(buf, "b");

  auto lf = Make("x\ny\n\nz");
  EXPECT_EQ(lf->ReadLine(buf, sizeof buf, false), 2);
  EXPECT_STREQ(buf, "x\n");
  EXPECT_EQ(lf->ReadLine(buf, sizeof buf, true), 2);
  EXPECT_EQ(lf->ReadLine(buf, sizeof buf, true), 1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(lf->ReadLine(buf, sizeof buf, true), 1);
  EXPECT_STREQ(buf, "z");

  auto longLine = Make("abcdefgh\n");
  char small[4];
  EXPECT_EQ(longLine->ReadLine(small, sizeof small, true), 3);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(longLine->ReadLine(small, 1, true), 0);  // no room
  EXPECT_EQ(longLine->ReadLine(nullptr, 10, true), -1);
}

TEST_P(DatasourceTest, WriteLine) {
  struct Case {
    const char* text;
    Bytes written;
  };
  const Case cases[] = {{"x", "x\r\n"}, {"x\r\n", "x\r\n"}, {"x\n", "x\n"}, {"", "\r\n"}};
  for (const Case& c : cases) {
    auto ds = MakeEmpty();
    EXPECT_EQ(ds->WriteLine(c.text), 0) << c.text;  // appending at the end
    EXPECT_EQ(All(*ds), c.written);
  }
  auto over = Make("abcdef");
  if (IsFile()) {
    static_cast<tFileDatasource&>(*over).Open(omtAppend);
    over->SeekFromBeginning(0);
  }
  EXPECT_EQ(over->WriteLine("xy"), 2);
  EXPECT_EQ(All(*over), "xy\r\nef");  // written over, not inserted
  EXPECT_EQ(over->WriteLine(nullptr), -1);
}

TEST_P(DatasourceTest, Seeks) {
  auto ds = Make("0123456789");
  EXPECT_EQ(ds->Size(), 10u);
  EXPECT_EQ(ds->ValidSeek(4, soFromBeginning), 4);
  EXPECT_EQ(ds->ValidSeek(2, soFromCurrent), 6);
  EXPECT_EQ(ds->ValidSeek(-1, soFromEnd), 9);
  EXPECT_EQ(ds->ValidSeek(11, soFromBeginning), -1);
  EXPECT_EQ(ds->ValidSeek(-10, soFromCurrent), -1);
  EXPECT_EQ(ds->Position(), 9u);  // nothing moved
  EXPECT_EQ(ds->ValidSeek(3, 7), IsFile() ? 0 : -1);

  ds->Position(5u);
  if (IsFile()) {
    EXPECT_EQ(ds->SeekFromEnd(-2), 5);  // the previous position
    EXPECT_EQ(ds->Position(), 8u);
    EXPECT_EQ(ds->SeekFromCurrent(-3), 8);
    EXPECT_EQ(ds->SeekFromBeginning(2), 5);
    EXPECT_EQ(ds->Position(), 2u);
  } else {
    EXPECT_EQ(ds->SeekFromEnd(-2), 8);  // the new position, clamped to the data
    EXPECT_EQ(ds->SeekFromEnd(1), 10);
    EXPECT_EQ(ds->SeekFromEnd(-20), 10);
    EXPECT_EQ(ds->SeekFromBeginning(20), 10);
    EXPECT_EQ(ds->SeekFromBeginning(-1), 10);
    EXPECT_EQ(ds->SeekFromBeginning(3), 3);
    EXPECT_EQ(ds->SeekFromCurrent(-5), 10);
    EXPECT_EQ(ds->SeekFromCurrent(-4), 6);
    EXPECT_EQ(ds->Position(20u), 10u);
  }
  char two[2];
  EXPECT_EQ(ds->Read(two, 2, 0), 2u);
  EXPECT_EQ(Bytes(two, 2), "01");
}

TEST_P(DatasourceTest, CopyData) {
  auto src = Make("source bytes");
  auto dst = MakeEmpty();
  dst->Write("head:", 5, -1);
  dst->CopyData(*src);
  EXPECT_EQ(src->Position(), 0u);
  EXPECT_EQ(dst->Position(), 0u);
  EXPECT_EQ(All(*dst), "head:source bytes");

  TMemoryStream stream(4);
  stream.Write("HDR!", 4, 0);
  stream.Write("payload", 7, -1);
  stream.Position(3);
  auto target = MakeEmpty();
  target->Write("old", 3, -1);
  target->CopyData(stream);
  EXPECT_EQ(target->Position(), 0u);
  // Memory sources take the stream's data in place of their own.
  EXPECT_EQ(All(*target), IsFile() ? "oldpayload" : "payload");
  EXPECT_EQ(stream.Position(), IsFile() ? 0u : 3u);
}

TEST_F(DatasourceKindTest, MemorySourceModesAndClone) {
  tMemDatasource ds("abc", 3, "name");
  EXPECT_EQ(ds.Position(), 3u);
  EXPECT_EQ(ds.mode, omtClosed);
  EXPECT_EQ(ds.Open(omtRead), 0);
  EXPECT_EQ(ds.Position(), 0u);
  EXPECT_EQ(ds.Open(omtAppend), 0);
  EXPECT_EQ(ds.Position(), 3u);
  EXPECT_EQ(ds.mode, omtAppend);

  std::unique_ptr<tDatasourceAbs> copy(ds.clone("ignored"));
  auto& mem = static_cast<tMemDatasource&>(*copy);
  EXPECT_STREQ(mem.Name(), "name");
  EXPECT_EQ(mem.Size(), 3u);
  EXPECT_EQ(ds.Position(), 3u);
  ds.Open(omtCreate);
  EXPECT_EQ(ds.Size(), 0u);
  EXPECT_EQ(mem.Size(), 3u);
  EXPECT_EQ(ds.Close(), 0);
  EXPECT_EQ(ds.mode, omtClosed);

  ds.Size(5000u);
  EXPECT_GE(ds.Capacity(), 5000u);
  const std::string longName(kMaxPathBuffer + 5, 'n');
  tMemDatasource named(nullptr, 0, longName.c_str());
  EXPECT_EQ(strlen(named.Name()), static_cast<size_t>(kMaxPathBuffer - 1));
}

TEST_F(DatasourceKindTest, FileSourceModesAndClone) {
  TempDir tmp, tmpdir;
  tFileDatasource missing((tmp / "missing").c_str());
  EXPECT_EQ(missing.Open(omtRead), 1);
  EXPECT_EQ(missing.Open(omtAppend), 1);
  EXPECT_EQ(missing.Open(9), 1);
  EXPECT_EQ(missing.Handle(), -1);
  EXPECT_EQ(missing.mode, omtClosed);
  char buf[4];
  EXPECT_EQ(static_cast<int>(missing.Read(buf, 4, -1)), -1);  // closed: reads fail
  EXPECT_EQ(missing.Write("x", 1, -1), 0u);
  EXPECT_EQ(missing.Find("x", 0, true, 0), -1);

  const std::string path = tmp / "f";
  tFileDatasource file(path.c_str());
  ASSERT_EQ(file.Open(omtCreate), 0);
  EXPECT_EQ(file.mode, omtCreate);
  file.WriteLine("one");
  ASSERT_EQ(file.Open(omtAppend), 0);
  file.WriteLine("two");
  file.Close();
  EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n");

  file.Open(omtRead);
  file.SeekFromBeginning(4);
  std::unique_ptr<tDatasourceAbs> named(file.clone((tmp / "copy").c_str()));
  ASSERT_TRUE(named);
  EXPECT_EQ(ReadFile(tmp / "copy"), "one\r\ntwo\r\n");
  EXPECT_EQ(file.Position(), 0u);
  EXPECT_EQ(static_cast<tFileDatasource&>(*named).Handle(), -1);  // returned closed

  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", tmpdir.path().c_str(), 1);
  std::unique_ptr<tDatasourceAbs> temp(file.clone(nullptr));
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  ASSERT_TRUE(temp);
  const std::filesystem::path made(static_cast<tFileDatasource&>(*temp).Name());
  EXPECT_EQ(made.parent_path().string(), tmpdir.path());
  EXPECT_EQ(made.filename().string().rfind("QB_", 0), 0u);
  EXPECT_EQ(ReadFile(made.string()), "one\r\ntwo\r\n");

  EXPECT_EQ(file.clone((tmp / "nodir/x").c_str()), nullptr);
}

}  // namespace
