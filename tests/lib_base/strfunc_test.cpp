#include "lib_base/strfunc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "test_hooks.h"

namespace {

class StrFuncsTest : public HookedTest {};

TEST_F(StrFuncsTest, LineEnds) {
  struct Case {
    const char* text;
    const char* result;
    bool hadLineEnd;
  };
  const Case cases[] = {
      {"ab\r\n", "ab", true}, {"ab\n\n", "ab", true}, {"ab\n", "ab", true}, {"ab", "ab", false},
      {"\n", "", true},       {"", "", false},        {"a\n\n\n", "a\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tStrFuncs::IsWithCRLF(c.text), c.hadLineEnd) << c.text;
    char buffer[16];
    strcpy(buffer, c.text);
    tStrFuncs::RemoveCRLF(buffer);
    EXPECT_STREQ(buffer, c.result);
  }
  tStrFuncs::RemoveCRLF(nullptr);
  EXPECT_FALSE(tStrFuncs::IsWithCRLF(nullptr));
}

TEST_F(StrFuncsTest, ParseString) {
  struct Case {
    const char* text;
    const char* separators;
    int index;
    int size;
    int result;
    const char* field;
  };
  const Case cases[] = {
      {"a;;b", ";", 1, 10, 0, "b"},      {"a;;b", ";", 2, 10, 1, ""},     {"abcdef", ";", 0, 6, 1, ""},
      {"abcdef", ";", 0, 7, 0, "abcdef"}, {";x,y", ";,", 1, 10, 0, "y"},  {"a;b", "", 0, 10, 1, ""},
      {"", ";", 0, 10, 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[16] = "junk";
    EXPECT_EQ(tStrFuncs::ParseString(c.text, c.separators, c.index, buffer, c.size), c.result) << c.text;
    EXPECT_STREQ(buffer, c.field) << c.text;
  }
  int value = 0;
  EXPECT_EQ(tStrFuncs::ParseString("10;-42;x", ";", 1, &value), 0);
  EXPECT_EQ(value, -42);
  EXPECT_EQ(tStrFuncs::ParseString("10", ";", 3, &value), 1);
  EXPECT_EQ(value, -42);
}

TEST_F(StrFuncsTest, RemoveSpaces) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {{"  x  ", "x"}, {"   ", ""}, {"a b", "a b"}, {" a", "a"}, {"", ""}};
  for (const Case& c : cases) {
    char buffer[16];
    strcpy(buffer, c.text);
    tStrFuncs::RemoveSpaces(buffer);
    EXPECT_STREQ(buffer, c.result);
  }
}

TEST_F(StrFuncsTest, ConvertUTF8) {
  struct Case {
    const char* text;
    short status;
    const char* utf8;  // null: no result
  };
  const Case cases[] = {
      {"A\xE7\xE3o", 1, "A\xC3\xA7\xC3\xA3o"},
      {"plain", 0, nullptr},
      {"", 0, nullptr},
      {"\x80", 1, "\xE2\x82\xAC"},
      {"\x99", 1, "\xE2\x84\xA2"},
      {"\x83\x9F", 1, "\xC6\x92\xC5\xB8"},
      {"\xA0\xBF\xC0\xFF", 1, "\xC2\xA0\xC2\xBF\xC3\x80\xC3\xBF"},
  };
  for (const Case& c : cases) {
    short status = 99;
    std::unique_ptr<char[]> result(tStrFuncs::ConvertUTF8(c.text, &status));
    EXPECT_EQ(status, c.status) << c.text;
    if (c.utf8)
      EXPECT_STREQ(result.get(), c.utf8);
    else
      EXPECT_EQ(result, nullptr);
  }
  EXPECT_TRUE(testhooks::Prints().empty());
}

TEST_F(StrFuncsTest, UndefinedCp1252BytesStopTheConversion) {
  for (int code : {129, 141, 143, 144, 157}) {
    testhooks::Clear();
    const char text[] = {'a', static_cast<char>(code), 'b', 0};
    short status = 0;
    EXPECT_EQ(tStrFuncs::ConvertUTF8(text, &status), nullptr);
    EXPECT_EQ(status, -1);
    auto prints = testhooks::Prints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0],
              "*** Warning - ASCII " + std::to_string(code) + " - Invalid conversion from cp1252 to utf-8\n");
    EXPECT_EQ(prints[1], "*** Warning - Invalid conversion from cp1252 to utf-8\n");
  }
}

}  // namespace
