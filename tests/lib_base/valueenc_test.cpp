// The value encoding is the byte format every stored and exchanged value
// shares: these tests pin its bytes in both byte orders and what readers do
// when the data is short or hostile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "lib_base/fileinfo.h"
#include "lib_base/memstream.h"
#include "lib_base/monitoruser.h"
#include "lib_base/stringlist.h"
#include "lib_base/symtab.h"
#include "lib_base/tbinarybuffer.h"
#include "lib_base/variant.h"
#include "test_hooks.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Content(const TMemoryStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }

void Load(TMemoryStream& s, const Bytes& bytes) {
  s.Clear();
  if (!bytes.empty()) s.Write(bytes.data(), static_cast<unsigned>(bytes.size()), -1);
  s.Position(0);
}

std::string Warning(const char* message) { return std::string("\n[WARN ][SERVER] ") + message; }

class ValueEncTest : public HookedTest {};

// ---- scalars ------------------------------------------------------------------

struct ScalarCase {
  const char* name;
  std::function<unsigned(TMemoryStream&, int)> write;
  std::function<long double(TMemoryStream&, int, bool)> read;
  long double value;
  Bytes little;  // the bytes with swapBytes clear
  const char* message;
};

#define ROW(Name, Type, v, msg, ...)                                                            \
  ScalarCase {                                                                                  \
    #Name, [](TMemoryStream& s, int at) { return s.WriteVEK##Name(static_cast<Type>(v), at); }, \
        [](TMemoryStream& s, int at, bool strict) -> long double { return s.ReadVEK##Name(at, strict); }, \
        static_cast<long double>(static_cast<Type>(v)), Bytes{__VA_ARGS__}, msg                 \
  }

const std::vector<ScalarCase>& ScalarCases() {
  static const std::vector<ScalarCase> cases = {
      ROW(Char, char, -2, "Invalid ReadVEKChar", 0xFE),
      ROW(Byte, unsigned char, 0xFE, "Invalid ReadVEKByte", 0xFE),
      ROW(Boolean, unsigned char, 7, "Invalid ReadVEKBoolean", 0x07),
      ROW(Dbgact, signed char, -3, "Invalid ReadVEKDbgact", 0xFD),
      ROW(Dbgenv, signed char, 5, "Invalid ReadVEKDbgenv", 0x05),
      ROW(Short, short, -2, "Invalid ReadVEKShort", 0xFE, 0xFF),
      ROW(int16, short, 0x1234, "Invalid ReadVEKint16", 0x34, 0x12),
      ROW(Uint16, unsigned short, 0xFFFE, "Invalid ReadVEKUint16", 0xFE, 0xFF),
      ROW(Word, unsigned short, 0x8001, "Invalid ReadVekWord", 0x01, 0x80),
      ROW(Msg, unsigned short, 0x0102, "Invalid ReadVEKMsg", 0x02, 0x01),
      ROW(HandleC, unsigned short, 0xFFFF, "Invalid ReadVEKHandleC", 0xFF, 0xFF),
      ROW(Coords, short, -32768, "Invalid ReadVEKCoords", 0x00, 0x80),
      ROW(KeyCode, short, 27, "Invalid ReadVEKkeyCode", 0x1B, 0x00),
      ROW(Int, int, 1, "Invalid ReadVEKInt", 0x01, 0x00, 0x00, 0x00),
      ROW(Uint, unsigned, 0xFFFFFFFEu, "Invalid ReadVEKUint", 0xFE, 0xFF, 0xFF, 0xFF),
      ROW(HandleT, unsigned, 0x80000000u, "Invalid ReadVEKHandleT", 0x00, 0x00, 0x00, 0x80),
      ROW(HandleW, unsigned, 0x01020304u, "Invalid ReadVEKHandleW", 0x04, 0x03, 0x02, 0x01),
      ROW(HandleF, int, -1, "Invalid ReadVEKHandleF", 0xFF, 0xFF, 0xFF, 0xFF),
      ROW(Color, int, 0x00FF8040, "Invalid ReadVEKColor", 0x40, 0x80, 0xFF, 0x00),
      ROW(Int64, long long, -2, "Invalid ReadVEKInt", 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF),
      ROW(Uint64, unsigned long long, 0x8000000000000001ull, "Invalid ReadVEKUint64", 0x01, 0, 0, 0, 0, 0, 0, 0x80),
      ROW(FileTime, long long, 0x0102030405060708ll, "Invalid ReadVekFileTime", 8, 7, 6, 5, 4, 3, 2, 1),
      ROW(Double, double, 1.0, "Invalid ReadVEKDouble", 0, 0, 0, 0, 0, 0, 0xF0, 0x3F),
      ROW(Datetime, long double, 45000.5L, "Invalid ReadVEKDatetime", 0, 0, 0, 0, 0x10, 0xF9, 0xE5, 0x40),
  };
  return cases;
}
#undef ROW

TEST_F(ValueEncTest, ScalarsAreByteExactInBothOrders) {
  for (const ScalarCase& c : ScalarCases()) {
    SCOPED_TRACE(c.name);
    const unsigned width = static_cast<unsigned>(c.little.size());
    for (int swap = 0; swap < 2; ++swap) {
      TMemoryStream s;
      s.swapBytes = static_cast<unsigned char>(swap);
      EXPECT_EQ(c.write(s, -1), width);
      Bytes expected = c.little;
      if (swap) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Content(s), expected) << "swap " << swap;
      EXPECT_EQ(s.Position(), width);

      s.Position(0);
      EXPECT_EQ(c.read(s, -1, true), c.value);
      EXPECT_EQ(s.Position(), width);

      // At an offset: written behind a 3-byte prefix, the cursor never moves.
      TMemoryStream at;
      at.swapBytes = static_cast<unsigned char>(swap);
      at.Write("xyz", 3, -1);
      at.Position(1);
      c.write(at, 3);
      EXPECT_EQ(at.Position(), 1u);
      EXPECT_EQ(Bytes(at.Data() + 3, at.Data() + at.Size()), expected);
      EXPECT_EQ(c.read(at, 3, true), c.value);
      EXPECT_EQ(at.Position(), 1u);
    }
  }
}

TEST_F(ValueEncTest, ScalarShortageRule) {
  for (const ScalarCase& c : ScalarCases()) {
    SCOPED_TRACE(c.name);
    const unsigned width = static_cast<unsigned>(c.little.size());
    TMemoryStream s;
    s.Write("ABCDEFGH", 8, -1);
    s.Position(8 - (width - 1));  // one byte short
    testhooks::Clear();
    EXPECT_EQ(c.read(s, -1, false), 0.0L);
    EXPECT_EQ(s.Position(), 8 - (width - 1));
    const auto logs = testhooks::Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].text, Warning(c.message));
    EXPECT_EQ(logs[0].level, 4);

    auto e = CatchAssert([&] { c.read(s, -1, true); });
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->message, c.message);
    EXPECT_EQ(s.Position(), 8 - (width - 1));

    // An explicit offset is never refused: the missing bytes are zero.
    testhooks::Clear();
    const long double atEnd = c.read(s, 7, true);
    EXPECT_TRUE(testhooks::Logs().empty());
    if (c.name != std::string("Double") && c.name != std::string("Datetime")) {
      EXPECT_EQ(static_cast<long long>(atEnd) & 0xFF, 'H');
    }
  }
}

TEST_F(ValueEncTest, PointerValueAndDatetimeRounding) {
  TMemoryStream s;
  int anchor = 0;
  s.WriteVEKInt64(static_cast<const void*>(&anchor), -1);
  s.Position(0);
  EXPECT_EQ(s.ReadVEKInt64(-1, true), reinterpret_cast<long long>(&anchor));

  // A calendar date-time survives the trip to the second.
  const long double when = EncodeDateTime(2024, 2, 29, 13, 45, 30, 0, 0, false);
  s.Clear();
  s.swapBytes = 1;
  s.WriteVEKDatetime(when, -1);
  s.Position(0);
  int year, month, day, hour, minute, second, millis;
  DecodeDateTime(s.ReadVEKDatetime(-1, true), year, month, day, hour, minute, second, millis, false);
  EXPECT_EQ(std::vector<int>({year, month, day, hour, minute, second}), std::vector<int>({2024, 2, 29, 13, 45, 30}));
  s.swapBytes = 0;

  // The extended day number travels as binary64.
  const long double precise = 45000.1L;
  s.Clear();
  s.WriteVEKDatetime(precise, -1);
  s.Position(0);
  EXPECT_EQ(s.ReadVEKDatetime(-1, true), static_cast<long double>(static_cast<double>(precise)));
}

// ---- strings ------------------------------------------------------------------

TEST_F(ValueEncTest, StringsAndTheirTerminator) {
  TMemoryStream s;
  EXPECT_EQ(s.WriteVEKString("abc", -1), 1u);
  EXPECT_EQ(s.WriteVEKString(static_cast<const char*>(nullptr), -1), 1u);
  tString withNul("a\0b", 0, 3);
  s.WriteVEKString(withNul, -1);
  s.WriteVEKStringWithoutTerm(tString("zz"), -1);
  EXPECT_EQ(Content(s), Bytes({'a', 'b', 'c', 0, 0, 'a', 0, 'b', 0, 'z', 'z'}));

  s.Position(0);
  EXPECT_STREQ(s.ReadVEKString(-1, true).Str(), "abc");
  EXPECT_EQ(s.Position(), 4u);
  EXPECT_EQ(s.ReadVEKStringConst(-1, true).Len(), 0);
  EXPECT_EQ(s.Position(), 5u);
  // The embedded NUL ends the string on reading.
  EXPECT_STREQ(s.ReadVEKString(-1, true).Str(), "a");
  EXPECT_STREQ(s.ReadVEKString(-1, true).Str(), "b");
  EXPECT_EQ(s.Position(), 9u);

  // Unterminated: empty, no message, cursor unchanged (strict too).
  testhooks::Clear();
  EXPECT_EQ(s.ReadVEKString(-1, true).Len(), 0);
  EXPECT_EQ(s.Position(), 9u);
  EXPECT_TRUE(testhooks::Logs().empty());

  // At an offset, the cursor stays.
  EXPECT_STREQ(s.ReadVEKString(1, true).Str(), "bc");
  EXPECT_EQ(s.Position(), 9u);
  EXPECT_EQ(s.ReadVEKString(50, true).Len(), 0);

  // Nothing left at the cursor: the shortage rule.
  s.Position(11);
  EXPECT_EQ(s.ReadVEKString(-1, false).Len(), 0);
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid TMemoryStream::ReadVEKString"));
  auto e = CatchAssert([&] { s.ReadVEKString(-1, true); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid TMemoryStream::ReadVEKString");

  // A string written at an offset puts its NUL right after its bytes.
  TMemoryStream o;
  o.Write("------", 6, -1);
  o.WriteVEKString("hi", 2);
  EXPECT_EQ(Content(o), Bytes({'-', '-', 'h', 'i', 0, '-'}));
  EXPECT_EQ(o.Position(), 6u);
}

TEST_F(ValueEncTest, SymbolTableStrings) {
  tSymTab table;
  TMemoryStream s;
  s.WriteVEKString("name", -1);
  s.WriteVEKString("name", -1);
  s.WriteVEKString("low", -1);
  s.Write("xy", 2, -1);
  s.Position(0);
  const char* first = s.ReadVEKSymTab(&table, 0, true);
  EXPECT_STREQ(first, "name");
  EXPECT_EQ(s.ReadVEKSymTab(&table, 0, true), first);  // interned once
  EXPECT_STREQ(s.ReadVEKSymTab(&table, 1, true), "LOW");
  EXPECT_EQ(s.Position(), 14u);
  EXPECT_EQ(s.ReadVEKSymTab(&table, 0, true), nullptr);  // unterminated
  EXPECT_EQ(s.Position(), 14u);
  s.Position(16);
  EXPECT_EQ(s.ReadVEKSymTab(&table, 0, false), nullptr);
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid TMemoryStream::ReadVEKString"));
}

TEST_F(ValueEncTest, SmallStringsAndBuffers) {
  TMemoryStream s;
  const std::string longest(254, 'q');
  s.WriteSmallVEKString(longest.c_str(), -1);
  EXPECT_EQ(s.Size(), 255u);
  EXPECT_EQ(s.Data()[0], 0xFE);
  s.Position(0);
  EXPECT_EQ(std::string(s.ReadSmallVEKString(-1, true).Str()), longest);
  EXPECT_EQ(s.Position(), 255u);

  auto e = CatchAssert([&] { s.WriteSmallVEKString(std::string(255, 'q').c_str(), -1); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Incompatible string size.");
  e = CatchAssert([&] { s.WriteSmallVEKString(tString(std::string(300, 'q').c_str()), -1); });
  ASSERT_TRUE(e);
  EXPECT_EQ(s.Size(), 255u);

  // At an offset the bytes follow the length byte; a short tail reads what is there.
  TMemoryStream o;
  o.Write("....", 4, -1);
  o.WriteSmallVEKString(tString("abc"), 1);
  EXPECT_EQ(Content(o), Bytes({'.', 3, 'a', 'b', 'c'}));
  EXPECT_STREQ(o.ReadSmallVEKString(1, true).Str(), "abc");
  o.Write("\x09", 1, 1);  // claims 9 bytes, 3 are there
  o.Position(1);
  EXPECT_STREQ(o.ReadSmallVEKString(-1, true).Str(), "abc");
  EXPECT_EQ(o.Position(), 5u);
  testhooks::Clear();
  EXPECT_EQ(o.ReadSmallVEKString(-1, false).Len(), 0);
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid ReadVEKByte"));

  TMemoryStream b;
  const unsigned char raw[3] = {0, 1, 2};
  b.WriteSmallBuffer(raw, 3, -1);
  b.WriteSmallBuffer(raw, 0, -1);
  EXPECT_EQ(Content(b), Bytes({3, 0, 1, 2, 0}));
  b.Position(0);
  EXPECT_EQ(b.ReadSmallBufferSize(-1, true), 3);
  unsigned char back[8] = {};
  EXPECT_EQ(b.ReadSmallBufer(back, 3, -1, true), 3u);
  EXPECT_EQ(Bytes(back, back + 3), Bytes({0, 1, 2}));
  EXPECT_EQ(b.ReadSmallBufer(back, 3, 2, true), 3u);  // offset past the length byte
  EXPECT_EQ(Bytes(back, back + 3), Bytes({1, 2, 0}));
  EXPECT_EQ(b.ReadSmallBufferSize(-1, true), 0);
  EXPECT_EQ(b.ReadSmallBufer(back, 5, -1, true), 0u);
}

// ---- binary blocks ------------------------------------------------------------

TEST_F(ValueEncTest, BinaryBlocks) {
  for (int swap = 0; swap < 2; ++swap) {
    TMemoryStream s;
    s.swapBytes = static_cast<unsigned char>(swap);
    EXPECT_EQ(s.WriteVEKBin("\x01\x00\x02", 3, -1, false), 3u);
    EXPECT_EQ(Content(s), swap ? Bytes({0, 0, 0, 3, 1, 0, 2}) : Bytes({3, 0, 0, 0, 1, 0, 2}));
    s.Position(0);
    EXPECT_EQ(s.ReadVEKBinSize(-1, true), 3);
    EXPECT_EQ(s.Position(), 0u);
    unsigned char back[3] = {};
    EXPECT_EQ(s.ReadVEKBin(back, -1, true), 3);
    EXPECT_EQ(Bytes(back, back + 3), Bytes({1, 0, 2}));
    EXPECT_EQ(s.Position(), 7u);
  }

  TMemoryStream s;
  auto e = CatchAssert([&] { s.WriteVEKBin("x", -1, -1, false); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid negative buffer size on TMemoryStream::WriteVEKBin");
  EXPECT_EQ(s.Size(), 0u);

  // Presized: exactly the block and one spare (zero) byte.
  TMemoryStream p(2);
  p.WriteVEKBin("abcd", 4, -1, true);
  EXPECT_EQ(p.Size(), 2u + 4 + 5);
  EXPECT_EQ(p.Data()[p.Size() - 1], 0);

  // At an offset the bytes follow the length.
  TMemoryStream o;
  o.Write("##", 2, -1);
  o.WriteVEKBin("ab", 2, 2, false);
  EXPECT_EQ(Content(o), Bytes({'#', '#', 2, 0, 0, 0, 'a', 'b'}));
  char two[2] = {};
  EXPECT_EQ(o.ReadVEKBin(two, 2, true), 2);
  EXPECT_EQ(o.Position(), 2u);

  // A length beyond the data copies what is there; a negative one nothing.
  TMemoryStream t;
  Load(t, {50, 0, 0, 0, 'x', 'y'});
  char room[50] = {};
  EXPECT_EQ(t.ReadVEKBin(room, -1, true), 2);
  EXPECT_EQ(t.Position(), 6u);
  Load(t, {0xFE, 0xFF, 0xFF, 0xFF, 'x'});
  EXPECT_EQ(t.ReadVEKBin(room, -1, true), 0);

  // The size peek leaves the cursor alone, also when it is refused.
  testhooks::Clear();
  Load(t, {1, 2, 3});
  EXPECT_EQ(t.ReadVEKBinSize(-1, false), 0);
  EXPECT_EQ(t.Position(), 0u);
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid ReadVEKInt"));
}

TEST_F(ValueEncTest, BinaryBuffers) {
  tBinaryBuffer out;
  out.SetLen(5);
  memcpy(out.Data(), "\x01\x02\x03\x04\x05", 5);
  TMemoryStream s;
  s.WriteVEKBinaryBuffer(out, -1);
  tBinaryBuffer none;
  s.WriteVEKBinaryBuffer(none, -1);
  EXPECT_EQ(Content(s), Bytes({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0}));

  s.Position(0);
  tBinaryBuffer in;
  s.ReadVEKBinaryBuffer(in, -1, false);
  ASSERT_EQ(in.Len(), 6);
  EXPECT_EQ(Bytes(in.Data(), in.Data() + 6), Bytes({1, 2, 3, 4, 5, 0}));
  s.ReadVEKBinaryBuffer(in, -1, false);
  EXPECT_EQ(in.Len(), 1);
  EXPECT_EQ(s.Position(), s.DataLength());

  // The size is peeked strictly whatever the caller asks.
  auto e = CatchAssert([&] { s.ReadVEKBinaryBuffer(in, -1, false); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid ReadVEKInt");

  // A negative length gives an empty buffer; a huge one never allocates
  // beyond the bytes that are there.
  Load(s, {0xFB, 0xFF, 0xFF, 0xFF});
  s.ReadVEKBinaryBuffer(in, -1, false);
  EXPECT_EQ(in.Len(), 0);
  Load(s, {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
  s.ReadVEKBinaryBuffer(in, -1, false);
  ASSERT_EQ(in.Len(), 3);
  EXPECT_EQ(Bytes(in.Data(), in.Data() + 3), Bytes({'a', 'b', 0}));
}

// ---- string lists ---------------------------------------------------------------

TEST_F(ValueEncTest, StringLists) {
  tStringList list;
  list.AddString("one");
  list.AddString("");
  TMemoryStream s;
  s.swapBytes = 1;
  EXPECT_EQ(s.WriteVEKStringList(list, -1), 2u);
  EXPECT_EQ(Content(s), Bytes({0, 0, 0, 2, 'o', 'n', 'e', 0, 0}));
  s.Position(0);
  tStringList back;
  back.AddString("kept");
  s.ReadVEKStringList(back, -1, false);
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_STREQ(back.GetString(1), "one");
  EXPECT_STREQ(back.GetString(2), "");

  struct Bad {
    Bytes data;
    bool strict;
    const char* assertion;  // null: a logged warning and nothing read
  };
  const Bad bad[] = {
      {{1, 0, 0}, false, nullptr},                          // shortage before the count
      {{1, 0, 0}, true, "Invalid ReadStringList"},          //
      {{0, 0, 0, 0}, true, nullptr},                        // count 0: nothing further
      {{2, 0, 0, 0, 'a', 0}, false, "Invalid TMemoryStream::ReadVEKString"},  // strict inside
      {{0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, false, "Invalid ReadStringList"},  // unterminated
  };
  for (const Bad& b : bad) {
    testhooks::Clear();
    Load(s, b.data);
    s.swapBytes = 0;
    tStringList got;
    auto e = CatchAssert([&] { s.ReadVEKStringList(got, -1, b.strict); });
    if (b.assertion) {
      ASSERT_TRUE(e) << b.assertion;
      EXPECT_STREQ(e->message, b.assertion);
    } else {
      EXPECT_FALSE(e);
      EXPECT_EQ(got.GetCount(), 0);
    }
  }
  EXPECT_LE(s.Position(), s.DataLength());
}

// ---- variants -------------------------------------------------------------------

struct VariantCase {
  const char* name;
  std::function<void(tVariant&)> make;
  Bytes bytes;
};

TEST_F(ValueEncTest, VariantsByTypeLetter) {
  const VariantCase cases[] = {
      {"U", [](tVariant&) {}, {'U'}},
      {"C", [](tVariant& v) { v.ValueType('C'); *v.Str() = "ab"; }, {'C', 'a', 'b', 0}},
      {"C empty", [](tVariant& v) { v.ValueType('C'); }, {'C', 0}},
      {"I", [](tVariant& v) { v.ValueType('C'); *v.Str() = tString("a\0b", 0, 3); }, {'I', 3, 0, 0, 0, 'a', 0, 'b'}},
      {"L", [](tVariant& v) { v.ValueType('L'); v.Logical() = 1; }, {'L', 1}},
      {"N", [](tVariant& v) { v.ValueType('N'); v.Num() = 1.0; }, {'N', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"D", [](tVariant& v) { v.ValueType('D'); v.Date() = 2.0L; }, {'D', 0, 0, 0, 0, 0, 0, 0, 0x40}},
      {"A",
       [](tVariant& v) {
         v.ValueType('A');
         v.List()->Add(new tVariant("x"));
         tVariant* inner = new tVariant();
         inner->ValueType('A');
         v.List()->Add(inner);
       },
       {'A', 2, 0, 0, 0, 'C', 'x', 0, 'A', 0, 0, 0, 0}},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    tVariant v;
    c.make(v);
    TMemoryStream s;
    s.WriteVEKVariant(v, -1);
    EXPECT_EQ(Content(s), c.bytes);

    s.Position(0);
    tVariant back;
    back.ValueType('N');
    s.ReadVEKVariant(back, -1, true);
    EXPECT_EQ(s.Position(), s.DataLength());
    TMemoryStream again;
    again.WriteVEKVariant(back, -1);
    EXPECT_EQ(Content(again), c.bytes);  // what was read writes the same bytes
  }

  // "I" reads back as a "C" variant holding the NUL.
  TMemoryStream s;
  Load(s, {'I', 3, 0, 0, 0, 'a', 0, 'b'});
  tVariant v;
  s.ReadVEKVariant(v, -1, true);
  EXPECT_EQ(v.Type(), 'C');
  ASSERT_EQ(v.Str()->Len(), 3);
  EXPECT_EQ(std::string(v.Str()->Str(), 3), std::string("a\0b", 3));

  // Swapped: the payload's multi-byte values reverse, the letter does not.
  TMemoryStream w;
  w.swapBytes = 1;
  tVariant n;
  n.ValueType('N');
  n.Num() = 1.0;
  w.WriteVEKVariant(n, -1);
  EXPECT_EQ(Content(w), Bytes({'N', 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ValueEncTest, VariantShortageAndHostileData) {
  TMemoryStream s;
  tVariant v;
  v.ValueType('L');
  s.ReadVEKVariant(v, -1, false);
  EXPECT_EQ(v.Type(), 'L');  // unchanged
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid ReadVEKVariant"));
  auto e = CatchAssert([&] { s.ReadVEKVariant(v, -1, true); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid ReadVEKVariant");

  // A block length far beyond the data: only the bytes present are taken.
  Load(s, {'I', 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
  s.ReadVEKVariant(v, -1, false);
  EXPECT_EQ(v.Type(), 'C');
  EXPECT_EQ(std::string(v.Str()->Str(), v.Str()->Len()), "ab");
  Load(s, {'I', 0x00, 0x00, 0x00, 0x80});
  s.ReadVEKVariant(v, -1, false);
  EXPECT_EQ(v.Str()->Len(), 0);

  // A huge count with little data: the list ends where the data does.
  testhooks::Clear();
  Load(s, {'A', 0xFF, 0xFF, 0xFF, 0x7F, 'L', 1, 'U'});
  s.ReadVEKVariant(v, -1, false);
  ASSERT_EQ(v.Type(), 'A');
  EXPECT_EQ(v.List()->Count(), 2);
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid ReadVEKVariant"));
  e = CatchAssert([&] {
    s.Position(0);
    s.ReadVEKVariant(v, -1, true);
  });
  ASSERT_TRUE(e);

  // Deep nesting is refused instead of recursing without bound.
  Bytes deep;
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {'A', 1, 0, 0, 0});
  deep.push_back('U');
  Load(s, deep);
  testhooks::Clear();
  s.ReadVEKVariant(v, -1, false);
  EXPECT_NE(testhooks::AllLogText().find("Invalid ReadVEKVariant"), std::string::npos);
  Load(s, deep);
  e = CatchAssert([&] { s.ReadVEKVariant(v, -1, true); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid ReadVEKVariant");
}

TEST_F(ValueEncTest, VariantLists) {
  tVariantList list;
  list.Add(new tVariant("a"));
  list.Add(new tVariant());
  TMemoryStream s;
  EXPECT_EQ(s.WriteVEKVariantList(list, -1), 2);
  EXPECT_EQ(Content(s), Bytes({2, 0, 0, 0, 'C', 'a', 0, 'U'}));
  s.Position(0);
  tVariantList back;
  back.Add(new tVariant("kept"));
  EXPECT_EQ(s.ReadVEKVariantList(back, 99, true), 3);  // the offset is not used
  EXPECT_EQ(back[1]->Type(), 'C');
  EXPECT_EQ(back[2]->Type(), 'U');

  Load(s, {0xFE, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(s.ReadVEKVariantList(back, -1, true), -2);  // a count below 1 ends it
  EXPECT_EQ(back.Count(), 3);
  Load(s, {1, 0});
  EXPECT_EQ(s.ReadVEKVariantList(back, -1, false), 0);
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid ReadVEKInt"));
}

// ---- file lists -------------------------------------------------------------------

tFileInfo* Entry(const char* name, int size, int64_t time, unsigned short attrib) {
  tFileInfo* f = new tFileInfo();
  f->setName(name);
  f->setSize(size);
  f->setTime(time);
  f->setAttrib(attrib);
  return f;
}

TEST_F(ValueEncTest, FileLists) {
  tFileList empty;
  TMemoryStream s;
  EXPECT_EQ(s.WriteVEKFileList(empty, -1), 1u);
  EXPECT_EQ(Content(s), Bytes({0}));

  tFileList list;
  list.Add(Entry("a.txt", 10, 1700000000, 0x20));
  list.Add(Entry("", 1, 1, 1));  // cannot be carried: the empty name ends the list
  list.Add(Entry("d", -1, -5, 0x8010));
  for (int swap = 0; swap < 2; ++swap) {
    TMemoryStream w;
    w.swapBytes = static_cast<unsigned char>(swap);
    w.Write("z", 1, -1);
    w.WriteVEKFileList(list, 0);  // always at the cursor
    const Bytes size = swap ? Bytes({0, 0, 0, 10}) : Bytes({10, 0, 0, 0});
    const Bytes attrib = swap ? Bytes({0, 0, 0, 0x20}) : Bytes({0x20, 0, 0, 0});
    const Bytes minus = Bytes({0xFF, 0xFF, 0xFF, 0xFF});
    const Bytes dirAttrib = swap ? Bytes({0, 0, 0x80, 0x10}) : Bytes({0x10, 0x80, 0, 0});
    Bytes expected = {'z', 'a', '.', 't', 'x', 't', 0};
    expected.insert(expected.end(), size.begin(), size.end());
    for (char c : std::string("1700000000")) expected.push_back(static_cast<unsigned char>(c));
    expected.push_back(0);
    expected.insert(expected.end(), attrib.begin(), attrib.end());
    expected.insert(expected.end(), {'d', 0});
    expected.insert(expected.end(), minus.begin(), minus.end());
    expected.insert(expected.end(), {'-', '5', 0});
    expected.insert(expected.end(), dirAttrib.begin(), dirAttrib.end());
    expected.push_back(0);
    EXPECT_EQ(Content(w), expected) << "swap " << swap;

    tFileList back;
    back.Add(Entry("old", 0, 0, 0));  // the reader empties the list first
    w.Position(1);
    w.ReadVEKFileList(back, -1, true);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_STREQ(back[0]->getName().Str(), "a.txt");
    EXPECT_EQ(back[0]->getSize(), 10);
    EXPECT_EQ(back[0]->getTime(), 1700000000);
    EXPECT_EQ(back[0]->getAttrib(), 0x20);
    EXPECT_STREQ(back[1]->getName().Str(), "d");
    EXPECT_EQ(back[1]->getSize(), -1);
    EXPECT_EQ(back[1]->getTime(), -5);
    EXPECT_EQ(back[1]->getAttrib(), 0x8010);
    EXPECT_EQ(w.Position(), w.DataLength());
  }

  // Attribute bits beyond 16 are dropped; a cut-short entry follows the shortage rule.
  TMemoryStream r;
  Load(r, {'f', 0, 1, 0, 0, 0, '9', 0, 0x45, 0x23, 0x01, 0x00, 0});
  tFileList got;
  r.ReadVEKFileList(got, -1, true);
  ASSERT_EQ(got.Count(), 1);
  EXPECT_EQ(got[0]->getAttrib(), 0x2345);
  EXPECT_EQ(got[0]->getTime(), 9);
  Load(r, {'f', 0, 1, 0});
  auto e = CatchAssert([&] { r.ReadVEKFileList(got, -1, true); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid ReadVEKInt");
  testhooks::Clear();
  Load(r, {'f', 0, 1, 0});
  r.ReadVEKFileList(got, -1, false);
  EXPECT_EQ(got.Count(), 1);  // the entry with what could be read
  EXPECT_NE(testhooks::AllLogText().find("Invalid ReadVEKInt"), std::string::npos);
}

// ---- monitor user records ---------------------------------------------------------

void WriteRecord(TMemoryStream& s, const char* user, unsigned thread, int count) {
  s.WriteVEKString(user, -1);
  s.WriteVEKString("pc", -1);
  s.WriteVEKHandleT(thread, -1);
  s.WriteVEKString("", -1);
  s.WriteVEKString("MAIN", -1);
  s.WriteVEKString("env", -1);
  s.WriteVEKString("10:00", -1);
  s.WriteVEKString("00:05", -1);
  s.WriteVEKInt(count, -1);
  s.WriteVEKInt(count / 2, -1);
  s.WriteVEKString("remark", -1);
  s.WriteVEKInt(4096, -1);
  s.WriteVEKString("sid1", -1);
  s.WriteVEKInt(-1, -1);
  s.WriteVEKString("web", -1);
  s.WriteVEKString("", -1);
}

TEST_F(ValueEncTest, MonitorUserLists) {
  TMemoryStream s;
  s.swapBytes = 1;
  s.WriteVEKInt(2, -1);
  WriteRecord(s, "ann", 7, 100);
  WriteRecord(s, "bob", 8, 50);
  s.Position(0);
  tMonitorUserInfoList list;
  s.ReadVEKMonitorUserInfoList(list, -1, true);
  ASSERT_EQ(list.Count(), 2);
  const tMonitorUserInfo& a = *list[0];
  EXPECT_STREQ(a.userName.Str(), "ann");
  EXPECT_STREQ(a.computerName.Str(), "pc");
  EXPECT_EQ(a.threadId, 7u);
  EXPECT_STREQ(a.server.Str(), "");
  EXPECT_STREQ(a.mainName.Str(), "MAIN");
  EXPECT_STREQ(a.environment.Str(), "env");
  EXPECT_STREQ(a.loginTime.Str(), "10:00");
  EXPECT_STREQ(a.elapsedTime.Str(), "00:05");
  EXPECT_EQ(a.instrCount, 100);
  EXPECT_EQ(a.instrPerSec, 50);
  EXPECT_STREQ(a.remark.Str(), "remark");
  EXPECT_EQ(a.memUsed, 4096);
  EXPECT_STREQ(a.sid.Str(), "sid1");
  EXPECT_EQ(a.ctreeTaskId, -1);
  EXPECT_STREQ(a.clientType.Str(), "web");
  EXPECT_STREQ(a.durationText.Str(), "");
  EXPECT_STREQ(list[1]->userName.Str(), "bob");
  EXPECT_EQ(s.Position(), s.DataLength());

  // Shortage before the count, count 0, and a count the data cannot hold.
  s.swapBytes = 0;
  Load(s, {1, 0, 0});
  tMonitorUserInfoList none;
  s.ReadVEKMonitorUserInfoList(none, -1, false);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(testhooks::AllLogText(), Warning("Invalid tMonitorUserInfoList"));
  auto e = CatchAssert([&] { s.ReadVEKMonitorUserInfoList(none, -1, true); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid tMonitorUserInfoList");
  Load(s, {0, 0, 0, 0, 'x'});
  s.ReadVEKMonitorUserInfoList(none, -1, true);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(s.Position(), 4u);

  Load(s, {0xFF, 0xFF, 0xFF, 0x7F});
  s.ReadVEKMonitorUserInfoList(none, -1, false);
  EXPECT_EQ(none.Count(), 1);  // one empty record, then the data is known spent
  e = CatchAssert([&] {
    s.Position(0);
    s.ReadVEKMonitorUserInfoList(none, -1, true);
  });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Invalid TMemoryStream::ReadVEKString");
}

}  // namespace
