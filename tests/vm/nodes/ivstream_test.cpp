#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib_base/threadid.h"
#include "stream_fixtures.h"
#include "tests/support/temp_dir.h"
#include "vm/nodes/blocks.h"
#include "vm/nodes/identifier.h"
#include "vm/env/program.h"

using testsupport::TempDir;

namespace {

class StreamTest : public HookedTest {};

class CodedNode : public tInstrVar {
 public:
  CodedNode(int code_, int line_) : tInstrVar(line_), code(code_) {}
  int eType() override { return code; }
  int code;
};

TEST_F(StreamTest, NodeHeaders) {
  const struct {
    const char* name;
    int lineBefore;  // the line of the node written first (code 0)
    int code;
    int line;
    Bytes header;
  } cases[] = {
      {"extended code with a new line", 11, 4004, 12, {0xEA, 0xA4, 0x0F, 0x00, 0x00, 0x0C, 0x00}},
      {"extended code on the same line", 12, 4004, 12, {0x6A, 0xA4, 0x0F, 0x00, 0x00}},
      {"short code with a new line", 0, 105, 300, {0xE9, 0x2C, 0x01}},
      {"short code on the same line", 0, 36, 0, {0x24}},
      {"the escape is never a short code", 0, 106, 0, {0x6A, 0x6A, 0x00, 0x00, 0x00}},
      {"a line beyond 16 bits", 0, 2, 70000, {0x82, 0x70, 0x11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tInstrVarStream stream;
    CodedNode before(0, c.lineBefore), node(c.code, c.line);
    stream.WriteSrcLine(&before);
    const unsigned start = stream.Position();
    stream.WriteSrcLine(&node);
    const Bytes all = StreamBytes(stream);
    EXPECT_EQ(Bytes(all.begin() + start, all.end()), c.header);
  }
  // The stored line of a line past 65535 never equals the node's: every node
  // on that line carries it again.
  tInstrVarStream stream;
  CodedNode a(2, 70000), b(2, 70000);
  stream.WriteSrcLine(&a);
  stream.WriteSrcLine(&b);
  EXPECT_EQ(StreamBytes(stream), (Bytes{0x82, 0x70, 0x11, 0x82, 0x70, 0x11}));
}

TEST_F(StreamTest, Logicals) {
  tInstrVarStream stream;
  stream.WriteVEKBoolean(1);
  stream.WriteVEKBoolean(0);
  stream.WriteVEKBoolean(7);
  EXPECT_EQ(StreamBytes(stream), (Bytes{'T', 'F', 'T'}));
  Fill(stream, {0x54, 0x46, 0x74, 0x00});
  EXPECT_EQ(stream.ReadVEKBoolean(), 1);
  EXPECT_EQ(stream.ReadVEKBoolean(), 0);
  EXPECT_EQ(stream.ReadVEKBoolean(), 0);
  EXPECT_EQ(stream.ReadVEKBoolean(), 0);
}

TEST_F(StreamTest, TextsAndSymbols) {
  tInstrVarStream stream;
  stream.WriteVEKString(tString("abc"));
  stream.WriteVEKString(tString());
  EXPECT_EQ(StreamBytes(stream), (Bytes{0x61, 0x62, 0x63, 0x00, 0x00}));

  tPublicEnv env;
  tInstrVarStream in(&env);
  Fill(in, Txt("abc") + Txt("Name") + Txt("Name") + Txt("free"));
  EXPECT_STREQ(in.ReadVEKString().Str(), "abc");
  const char* first = in.ReadVEKSymTab(nullptr, 0);
  const char* second = in.ReadVEKSymTab(nullptr, 0);
  EXPECT_STREQ(first, "Name");  // no case folding
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, env.symTab.getSymTabRef("Name", 0));
  tSymTab own;
  EXPECT_EQ(in.ReadVEKSymTab(&own, 1), own.getSymTabRef("FREE", 0));
}

// A stream that ends inside a record stops with the reader's message.
TEST_F(StreamTest, TruncatedDataIsRefused) {
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"no header", {}, "Invalid ReadVEKChar"},
      {"extended code cut", {0x6A, 0x01, 0x02}, "Invalid ReadVEKInt"},
      {"line cut", {0x82, 0x01}, "Invalid ReadVEKUint16"},
      {"count cut", {0x02, 0x01}, "Invalid ReadVEKUint16"},
      {"missing node", {0x02, 0x01, 0x00}, "Invalid ReadVEKChar"},
      {"missing flag", {0x48}, "Invalid ReadVEKBoolean"},
      {"text without its end", {0x1B, 'a', 'b'}, "Invalid String Len TMemoryStream::ReadVEKString"},
      {"text at the end", {0x1B}, "Invalid TMemoryStream::ReadVEKString"},
      {"number cut", {0x19, 'N', 0x00, 0x00}, "Invalid ReadVEKDouble"},
      {"parameters the data cannot hold",
       Bytes{0x43, 0x00} + Txt("F") + Bytes{'F'} + I32(1000000),
       "Invalid TMemoryStream::ReadVEKString"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tInstrVarStream stream;
    Fill(stream, c.bytes);
    EXPECT_EQ(Refusal([&] { std::unique_ptr<tStreamable> n(stream.ReadNode()); }), c.message);
    EXPECT_EQ(stream.loadDepth, 0);
  }
  EXPECT_NE(testhooks::AllLogText().find("[FATAL][SERVER]"), std::string::npos);
}

TEST_F(StreamTest, AProgramCutShortLeavesTheStreamClean) {
  tProgram program;
  program.SrcName("cut.prg");
  program.Add(new tReturn(5));
  const Bytes bytes = Record(program);
  tPublicEnv env;
  tInstrVarStream& stream = env.getInstrVarStream();
  for (size_t n = 0; n < bytes.size(); ++n) {
    Fill(stream, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    EXPECT_NE(Refusal([&] { std::unique_ptr<tStreamable> node(stream.ReadNode()); }), "") << n;
    EXPECT_EQ(stream.loadDepth, 0);
    EXPECT_EQ(stream.curProgram, nullptr);
    EXPECT_EQ(env.getProgramList().Count(), 0);
  }
}

// Nesting deeper than the stack can take is refused, not followed.
TEST_F(StreamTest, NestingIsBounded) {
  Bytes bytes;
  for (int i = 0; i < tInstrVarStream::kMaxLoadDepth; ++i) bytes = bytes + Bytes{0x48, 'T'};
  bytes = bytes + Bytes{0x48, 'F'};
  tInstrVarStream stream;
  Fill(stream, bytes);
  EXPECT_EQ(Refusal([&] { std::unique_ptr<tStreamable> n(stream.ReadNode()); }),
            "tInstrVarStream load stack depth limit exceeded");
  EXPECT_EQ(stream.loadDepth, 0);
}

TEST_F(StreamTest, DepthWarnings) {
  auto nested = [] {
    auto* outer = new tReturn();
    auto* middle = new tReturn();
    middle->value = new tReturn();
    outer->value = middle;
    return std::unique_ptr<tReturn>(outer);
  };
  auto tree = nested();
  const std::string thread = std::to_string(vekThreadId());
  // Each level keeps one save scope open while its children are written; the
  // header's own scope is the deepest, opened at depth 3.
  tInstrVarStream::iSMaxStreamStack = 3;
  tInstrVarStream out;
  tree->save(&out);
  EXPECT_EQ(testhooks::AllLogText(),
            "\n[WARN ][SERVER] [Thread " + thread + "] tInstrVarStream save stack depth limit reached 4\n");
  EXPECT_EQ(tInstrVarStream::iSMaxStreamStack, 4);
  EXPECT_EQ(out.saveDepth, 0);

  // Reading keeps two per level open: the reader's and the record's.
  testhooks::Clear();
  tInstrVarStream::iLMaxStreamStack = 6;
  tInstrVarStream in;
  Fill(in, StreamBytes(out));
  std::unique_ptr<tInstrVar> back(in.ReadInstrVar());
  EXPECT_EQ(testhooks::AllLogText(),
            "\n[WARN ][SERVER] [Thread " + thread + "] tInstrVarStream load stack depth limit reached 7\n");
  EXPECT_EQ(in.loadDepth, 0);
  tInstrVarStream::iSMaxStreamStack = 2048;
  tInstrVarStream::iLMaxStreamStack = 2048;
}

TEST_F(StreamTest, FillingFromAFile) {
  TempDir dir;
  const std::string prefixed = dir.Write("obj.bin", std::string("\x05\x00\x00\x00hello!", 10));
  tInstrVarStream stream;
  ASSERT_TRUE(stream.load(prefixed.c_str(), 1));
  EXPECT_EQ(StreamBytes(stream), (Bytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(stream.Position(), 0u);
  EXPECT_STREQ(stream.filePath.Str(), prefixed.c_str());
  ASSERT_FALSE(testhooks::Prints().empty());
  EXPECT_EQ(testhooks::Prints().back(), "File path: " + prefixed + "\n");

  ASSERT_TRUE(stream.load(prefixed.c_str(), 0));
  EXPECT_EQ(stream.DataLength(), 10u);

  const std::string overlong = dir.Write("long.bin", std::string("\x09\x00\x00\x00hi", 6));
  EXPECT_FALSE(stream.load(overlong.c_str(), 1));
  EXPECT_FALSE(stream.load((dir / "missing.bin").c_str(), 0));
  EXPECT_STREQ(stream.filePath.Str(), (dir / "missing.bin").c_str());
}

// A stream refilled with a shorter object reads nothing of the longer one.
TEST_F(StreamTest, FillingReplacesTheData) {
  tInstrVarStream stream;
  Fill(stream, {1, 2, 3, 4});
  stream.Position(2);
  stream.currentLine = 9;
  Fill(stream, {7});
  EXPECT_EQ(StreamBytes(stream), Bytes{7});
  EXPECT_EQ(stream.Position(), 0u);
  EXPECT_EQ(stream.currentLine, 0);
}

class RepositoryStreamTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    MemoryRepository::Install();
    MemoryRepository::Objects()["obj"] = Bytes{0x19, 'U'};
  }
  void TearDown() override { MemoryRepository::Remove(); }
};

TEST_F(RepositoryStreamTest, InformationOnlyLeavesTheStreamAlone) {
  tPublicEnv env;
  tInstrVarStream stream(&env);
  Fill(stream, {9, 9, 9});
  long double date = 0;
  int number = 0;
  eBuildType build = BUILD_NONE;
  eRpoType kind = eRpoNone;
  EXPECT_TRUE(stream.loadBtv("obj", date, number, 1, &build, &kind));
  EXPECT_EQ(date, 45000.5L);
  EXPECT_EQ(number, 77);
  EXPECT_EQ(build, 3);
  EXPECT_EQ(kind, eRpoCustom);
  EXPECT_EQ(env.rpoManager->lastLoadedKind, eRpoCustom);
  EXPECT_EQ(StreamBytes(stream), (Bytes{9, 9, 9}));

  EXPECT_FALSE(stream.loadBtv("none", date, number, 1, &build, &kind));
  EXPECT_EQ(build, BUILD_NONE);
  int looked = 0;
  stream.loadBtv("obj", nullptr, &looked);
  EXPECT_EQ(looked, 3);
  stream.loadBtv("none", nullptr, &looked);
  EXPECT_EQ(looked, -1);
  EXPECT_TRUE(stream.deleteBtv("obj"));
}

// The object's bytes are the whole data: the spare room after them is
// never read.
TEST_F(RepositoryStreamTest, ReadsStopAtTheObjectsEnd) {
  tPublicEnv env;
  tInstrVarStream stream(&env);
  stream.currentLine = 4;
  ASSERT_TRUE(stream.loadBtv("obj", nullptr, 0, nullptr));
  EXPECT_EQ(stream.DataLength(), 2u);
  EXPECT_GE(stream.Capacity(), 2u + 1024u);
  EXPECT_EQ(stream.currentLine, 0);
  std::unique_ptr<tInstrVar> node(stream.ReadInstrVar());
  EXPECT_EQ(node->eType(), 25);
  EXPECT_EQ(Refusal([&] { stream.ReadInstrVar(); }), "Invalid ReadVEKChar");
}

TEST_F(RepositoryStreamTest, NoManagerWhileTheEnvironmentIsDestroyed) {
  tPublicEnv env;
  env.deleting = 1;
  tInstrVarStream stream(&env);
  eBuildType build = static_cast<eBuildType>(5);
  EXPECT_FALSE(stream.loadBtv("obj", nullptr, 0, &build));
  EXPECT_EQ(build, BUILD_NONE);
  EXPECT_EQ(env.rpoManager, nullptr);
  // A load is refused with a warning, no assertion.
  testhooks::Clear();
  EXPECT_EQ(env.loadProgram("obj"), nullptr);
  EXPECT_NE(testhooks::AllLogText().find("] Cannot load program  obj on PublicEnv destructor."), std::string::npos)
      << testhooks::AllLogText();
  env.deleting = 0;
}

}  // namespace
