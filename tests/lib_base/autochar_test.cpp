#include "lib_base/autochar.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_hooks.h"

namespace {

TEST(AutoChar, RefusalsNameTheOwnersFileAndLine) {
  struct Case {
    const char* message;
    void (*call)(tAutoChar&);
  };
  const Case cases[] = {
      {"tAutoChar::setSize() ERROR - invalid size", [](tAutoChar& b) { b.setSize(0); }},
      {"tAutoChar::memcpy() ERROR - INVALID SIZE", [](tAutoChar& b) { b.memcpy("abcdefgh", 8); }},
      {"tAutoChar::memcpy() ERROR - INVALID SIZE", [](tAutoChar& b) { b.memcpy("a", -1); }},
      {"tAutoChar::memset() ERROR - INVALID SIZE", [](tAutoChar& b) { b.memset('x', 8); }},
      {"tAutoChar::strncpy() ERROR - INSUFICCIENT BUFFER", [](tAutoChar& b) { b.strncpy("abcdefghi", 9); }},
      {"tAutoChar::strcat() ERROR - INSUFICCIENT BUFFER", [](tAutoChar& b) { b.strcat("abcdefgh"); }},
      {"tAutoChar::operator[] ERROR - INDEX OUT OF BOUNDS", [](tAutoChar& b) { b[8]; }},
      {"tAutoChar::operator[] ERROR - INDEX OUT OF BOUNDS", [](tAutoChar& b) { b[-1]; }},
  };
  for (const Case& c : cases) {
    testhooks::Clear();
    tAutoChar buffer("owner.cpp", 77, 8);
    auto e = CatchAssert([&] { c.call(buffer); });
    ASSERT_TRUE(e) << c.message;
    EXPECT_STREQ(e->message, c.message);
    EXPECT_STREQ(e->file, "owner.cpp");
    EXPECT_EQ(e->line, 77u);
  }
}

TEST(AutoChar, UseWithinTheSize) {
  tAutoChar buffer("owner.cpp", 1, 8);
  buffer.memcpy("abcdefg", 7);
  buffer[7] = '\0';
  EXPECT_STREQ(buffer.data(), "abcdefg");
  buffer.strncpy("ab", 3);
  buffer.strcat("cdefg");
  EXPECT_STREQ(buffer.data(), "abcdefg");
  buffer.setSize(4);  // keeps the first 4 bytes
  EXPECT_EQ(buffer.getSize(), 4);
  EXPECT_EQ(std::memcmp(buffer.data(), "abcd", 4), 0);
  buffer.setSize(16);
  EXPECT_EQ(std::memcmp(buffer.data(), "abcd", 4), 0);
}

TEST(AutoChar, OverrunIsCaughtByTheGuards) {
  auto checked = CatchAssert([] {
    tAutoChar buffer("owner.cpp", 5, 4);
    buffer.data()[4] = 'x';  // into the trailing guard
    buffer.CheckBuffer();
  });
  ASSERT_TRUE(checked);
  EXPECT_STREQ(checked->message, "tAutoChar::CheckBuffer() ERROR - *** BUFFER OVERRUN ***");

  auto destroyed = CatchAssert([] {
    tAutoChar buffer("owner.cpp", 6, 4);
    buffer.data()[-1] = 'x';  // into the leading guard
  });
  ASSERT_TRUE(destroyed);
  EXPECT_STREQ(destroyed->message, "tAutoChar::CheckBuffer() ERROR - *** BUFFER OVERRUN ***");
  EXPECT_EQ(destroyed->line, 6u);
}

}  // namespace
