#include "lib_base/memstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_hooks.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Content(const TMemoryStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }

class StreamTest : public HookedTest {};

TEST_F(StreamTest, HeaderReserveAndOffsets) {
  TMemoryStream s(6);
  EXPECT_EQ(s.HeaderSize(), 6u);
  EXPECT_EQ(s.DataLength(), 0u);
  EXPECT_EQ(s.Size(), 6u);
  const char ten[] = "0123456789";
  EXPECT_EQ(s.Write(ten, 10, -1), 10u);
  EXPECT_EQ(s.Size(), 16u);
  EXPECT_EQ(s.Position(), 10u);

  const unsigned char length[4] = {16, 0, 0, 0};
  EXPECT_EQ(s.Write(length, 4, 0), 4u);  // fills the header; the cursor stays
  EXPECT_EQ(s.Position(), 10u);
  EXPECT_EQ(s.Size(), 16u);
  EXPECT_EQ(Content(s), Bytes({16, 0, 0, 0, 0, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));

  char back[4] = {};
  EXPECT_EQ(s.Read(back, 3, 8), 3u);  // absolute: header included
  EXPECT_EQ(std::string(back, 3), "234");
  EXPECT_EQ(s.Position(), 10u);
  EXPECT_EQ(s.Position(2), 2u);
  EXPECT_EQ(s.Read(back, 2, -1), 2u);
  EXPECT_EQ(std::string(back, 2), "23");
  EXPECT_EQ(s.Position(), 4u);
}

TEST_F(StreamTest, GrowthSteps) {
  struct Case {
    std::vector<unsigned> writes;  // sizes written one after another at the cursor
    unsigned capacity;
  };
  const Case cases[] = {
      {{1}, 1},     {{1, 1}, 256}, {{256, 1}, 512}, {{255}, 256},
      {{256}, 512}, {{300}, 512},  {{10}, 256},     {{1000, 1000}, 2048},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    EXPECT_EQ(s.Capacity(), 1u);
    std::string label;
    for (unsigned n : c.writes) {
      const std::vector<char> bytes(n, 'x');
      s.Write(bytes.data(), n, -1);
      label += std::to_string(n) + " ";
    }
    EXPECT_EQ(s.Capacity(), c.capacity) << label;
  }
  TMemoryStream exact;
  exact.Unlink(300, true);
  EXPECT_EQ(exact.Capacity(), 300u);
  exact.Unlink(100, false);  // never shrinks
  EXPECT_EQ(exact.Capacity(), 300u);
  auto e = CatchAssert([&] { exact.Unlink(0xAAAAAAAAu, false); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Memory Unlink Error!");
  EXPECT_EQ(exact.Capacity(), 300u);
}

TEST_F(StreamTest, ClearKeepsTheCapacity) {
  TMemoryStream s(4);
  const std::vector<char> bytes(4000, 'x');
  s.Write(bytes.data(), 4000, -1);
  EXPECT_EQ(s.Capacity(), 4096u);
  s.Clear();
  EXPECT_EQ(s.Capacity(), 4096u);
  EXPECT_EQ(s.Size(), 4u);
  EXPECT_EQ(s.Position(), 0u);
}

TEST_F(StreamTest, ReadAndWriteLimits) {
  TMemoryStream s;
  s.Write("0123456789", 10, -1);
  EXPECT_EQ(s.Position(1000), 10u);
  s.Position(7);
  char out[8] = {};
  EXPECT_EQ(s.Read(out, 8, -1), 3u);
  EXPECT_EQ(std::string(out, 3), "789");
  EXPECT_EQ(s.Read(out, 8, 10), 0u);
  EXPECT_EQ(s.Read(out, 8, 50), 0u);
  EXPECT_EQ(s.Read(out, 8, 8), 2u);
  EXPECT_EQ(s.Read(out, 8, -2), 0u);

  const auto cursor = s.Position();
  EXPECT_EQ(s.Write("WXYZ", 4, 20), 4u);
  EXPECT_EQ(s.Size(), 24u);
  EXPECT_EQ(s.Position(), cursor);
  const Bytes content = Content(s);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(content[static_cast<size_t>(i)], 0) << i;
  EXPECT_EQ(s.Write("x", 0, -1), 0u);
  EXPECT_EQ(s.Write("x", 1, -5), 0u);  // no offset lies before the buffer
  EXPECT_EQ(s.Size(), 24u);

  s.Position(2);
  s.Write(s.Data() + 4, 4, -1);  // overlapping source and destination
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Data()), 8), "01456767");
}

TEST_F(StreamTest, BufferSize) {
  TMemoryStream s(2);
  s.Write("abcdef", 6, -1);
  s.BufferSize(5, false);
  EXPECT_EQ(s.Size(), 5u);
  EXPECT_EQ(s.Position(), 3u);  // clamped to the data length
  s.BufferSize(700, true);
  EXPECT_EQ(s.Capacity(), 700u);
  EXPECT_EQ(s.Size(), 700u);
  s.BufferSize(0, false);  // the header stays
  EXPECT_EQ(s.Size(), 2u);
  EXPECT_EQ(s.DataLength(), 0u);
}

TEST_F(StreamTest, UintEncodingAndShortage) {
  TMemoryStream s;
  s.WriteVEKUint(1, -1);
  s.swapBytes = 1;
  s.WriteVEKUint(1, -1);
  EXPECT_EQ(Content(s), Bytes({1, 0, 0, 0, 0, 0, 0, 1}));
  s.Position(4);
  EXPECT_EQ(s.ReadVEKUint(-1, true), 1u);
  s.swapBytes = 0;
  EXPECT_EQ(s.ReadVEKUint(0, true), 1u);

  s.Position(5);  // 3 bytes left
  EXPECT_EQ(s.ReadVEKUint(-1, false), 0u);
  EXPECT_EQ(s.Position(), 5u);
  auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, "\n[WARN ][SERVER] Invalid ReadVEKUint");
  EXPECT_EQ(logs[0].level, 4);

  auto e = CatchAssert([&] { s.ReadVEKUint(-1, true); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid ReadVEKUint");
  EXPECT_EQ(s.Position(), 5u);
  // At an offset nothing is refused: missing bytes read as zero.
  EXPECT_EQ(s.ReadVEKUint(6, true), 0x0100u);
}

TEST_F(StreamTest, EmbeddedStreams) {
  TMemoryStream inner(4);
  inner.Write("HEAD", 4, 0);
  inner.Write("abcdef", 6, -1);

  TMemoryStream outer;
  EXPECT_EQ(outer.WriteStream(&inner), 10u);
  EXPECT_EQ(Content(outer), Bytes({10, 0, 0, 0, 'H', 'E', 'A', 'D', 'a', 'b', 'c', 'd', 'e', 'f'}));
  outer.WriteStream(nullptr);
  EXPECT_EQ(outer.Size(), 18u);

  outer.Position(0);
  TMemoryStream copy(4);
  outer.ReadStream(&copy, true);
  EXPECT_EQ(copy.Size(), 10u);
  EXPECT_EQ(Content(copy), Content(inner));
  EXPECT_EQ(copy.DataLength(), 6u);
  EXPECT_EQ(outer.Position(), 14u);

  TMemoryStream empty;
  outer.ReadStream(&empty, true);
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_EQ(outer.Position(), 18u);

  // Without a destination only the length is consumed.
  outer.Position(0);
  outer.ReadStream(nullptr, true);
  EXPECT_EQ(outer.Position(), 4u);
}

TEST_F(StreamTest, EmbeddedStreamCutShort) {
  TMemoryStream outer;
  outer.WriteVEKUint(100, -1);
  outer.Write("xyz", 3, -1);
  outer.Position(0);
  TMemoryStream copy;
  outer.ReadStream(&copy, true);
  EXPECT_EQ(copy.Size(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Data()), 3), "xyz");
  EXPECT_EQ(outer.Position(), 7u);

  // Fewer bytes than the destination's header: it keeps a whole (zeroed) header.
  outer.Position(0);
  TMemoryStream framed(6);
  outer.ReadStream(&framed, true);
  EXPECT_EQ(framed.Size(), 6u);
  EXPECT_EQ(framed.DataLength(), 0u);
  EXPECT_EQ(Content(framed), Bytes({'x', 'y', 'z', 0, 0, 0}));
}

TEST_F(StreamTest, Scrambling) {
  unsigned char data[] = "some payload bytes";
  const Bytes original(data, data + sizeof data);
  const unsigned char key[] = {0x5A, 0x13, 0xFF};
  TMemoryStream::doCrp(key, 3, 0, data, sizeof data);
  EXPECT_NE(Bytes(data, data + sizeof data), original);
  EXPECT_EQ(data[0], 's' ^ 0x5A);
  EXPECT_EQ(data[4], ' ' ^ 0x13);
  TMemoryStream::doCrp(key, 3, 1, data, sizeof data);
  EXPECT_EQ(Bytes(data, data + sizeof data), original);
  TMemoryStream::doCrp(key, 0, 0, data, sizeof data);
  EXPECT_EQ(Bytes(data, data + sizeof data), original);
}

}  // namespace
