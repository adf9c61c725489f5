#include "lib_base/stringz.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lib_base/threadid.h"
#include "test_hooks.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string S(const tString& s) { return std::string(s.Str(), static_cast<size_t>(s.Len())); }

class StringTest : public HookedTest {
 protected:
  void TearDown() override { glbUsedEncodingVar = 0; }
};

// ---- construction ---------------------------------------------------------------------

TEST_F(StringTest, Construction) {
  tString nines(5, '9');
  EXPECT_EQ(S(nines), "9999");
  EXPECT_EQ(nines.Capacity(), 8);

  tString empty(0, 0);
  EXPECT_TRUE(empty.IsNullRef());
  tString accents(3, '\xE9');
  EXPECT_EQ(S(accents), "\xE9\xE9");

  tString blank(0, 'x');
  EXPECT_TRUE(blank.IsNullRef());
  EXPECT_EQ(blank.Len(), 0);
  EXPECT_STREQ(blank.Str(), "");

  tString room(6, 0);
  EXPECT_EQ(room.Len(), 0);
  EXPECT_EQ(room.Capacity(), 9);

  tString cut("abcdef", 4);  // a buffer size: 3 characters
  EXPECT_EQ(S(cut), "abc");
  EXPECT_EQ(cut.Capacity(), 8);
  tString whole("abc", 10);
  EXPECT_EQ(S(whole), "abc");
  tString nullSized(nullptr, 5);
  EXPECT_EQ(nullSized.Len(), 0);
  EXPECT_EQ(nullSized.Capacity(), 6);

  tString part("abcdef", 0, 3ul);
  EXPECT_EQ(S(part), "abc");
  EXPECT_EQ(part.Capacity(), 5);
  tString all("abcdef");
  EXPECT_EQ(S(all), "abcdef");
  tString none(static_cast<const char*>(nullptr), 0, 0ul);
  EXPECT_TRUE(none.IsNullRef());
}

// ---- sharing and copy on write --------------------------------------------------------

TEST_F(StringTest, CopiesShareUntilOneWrites) {
  tString first("hello");
  tString second(first);
  EXPECT_EQ(first.Str(), second.Str());
  EXPECT_EQ(first.RefCount(), 2);

  second.Concat("!");
  EXPECT_EQ(S(first), "hello");
  EXPECT_EQ(S(second), "hello!");
  EXPECT_NE(first.Str(), second.Str());
  EXPECT_EQ(first.RefCount(), 1);
  EXPECT_EQ(second.RefCount(), 1);

  tString third;
  third = first;
  EXPECT_EQ(first.RefCount(), 2);
  third = second;  // drops first's buffer, shares second's
  EXPECT_EQ(first.RefCount(), 1);
  EXPECT_EQ(second.RefCount(), 2);
  {
    tString scoped(second);
    EXPECT_EQ(second.RefCount(), 3);
  }
  EXPECT_EQ(second.RefCount(), 2);
}

TEST_F(StringTest, EditsOnASharedBufferLeaveTheOtherCopyAlone) {
  struct Case {
    const char* name;
    void (*edit)(tString&);
    const char* result;
  };
  const Case cases[] = {
      {"Remove", [](tString& s) { s.Remove(1, 2); }, "adef"},
      {"Insert", [](tString& s) { s.Insert(1, "XY"); }, "aXYbcdef"},
      {"Replace", [](tString& s) { s.Replace("cd", "--"); }, "ab--ef"},
      {"ReplaceChar", [](tString& s) { s.Replace('a', 'z'); }, "zbcdef"},
      {"Upper", [](tString& s) { s.Upper(); }, "ABCDEF"},
      {"Move", [](tString& s) { s.Move(0, "Q"); }, "Qbcdef"},
      {"GetSubStr", [](tString& s) { s.GetSubStr(s, 2, 2); }, "cd"},
      {"RTrim", [](tString& s) { s.Remove(6, 0); s.RTrim(); }, "abcdef"},
      {"AppendChar", [](tString& s) { s += 'g'; }, "abcdefg"},
  };
  for (const Case& c : cases) {
    tString original("abcdef");
    tString copy(original);
    c.edit(copy);
    EXPECT_EQ(S(copy), c.result) << c.name;
    EXPECT_EQ(S(original), "abcdef") << c.name;
  }
}

// ---- growth ---------------------------------------------------------------------------------

TEST_F(StringTest, GrowthIsExact) {
  tString s;
  std::vector<int> capacities;
  for (char c = 'a'; c <= 'g'; ++c) {
    s += c;
    capacities.push_back(s.Capacity());
  }
  // Unlink(length + 2) gives capacity length + 3: a resize every second character.
  EXPECT_EQ(capacities, (std::vector<int>{3, 3, 5, 5, 7, 7, 9}));

  tString t("abc");
  EXPECT_EQ(t.Capacity(), 5);
  t.Unlink(10);
  EXPECT_EQ(t.Capacity(), 11);
  EXPECT_EQ(S(t), "abc");
  t.Unlink(4);
  EXPECT_EQ(t.Capacity(), 11);

  tString u("abc");
  u.Concat("defgh");
  EXPECT_EQ(u.Capacity(), 10);  // Unlink(3 + 5 + 1)
}

TEST_F(StringTest, SizeOverflow) {
  tString s("abc");
  auto e = CatchAssert([&] { s.Unlink(static_cast<int>(glbMaxStringSize)); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "String size overflow!");
  EXPECT_STREQ(e->file, "../../lib_base/stringz.hpp");
  EXPECT_EQ(S(s), "abc");
  EXPECT_TRUE(CatchAssert([&] { s.Unlink(-2); }));
  EXPECT_FALSE(CatchAssert([&] { s.Unlink(-1); }));
}

// ---- formatting -------------------------------------------------------------------------------

TEST_F(StringTest, SprintfLimit) {
  tString s;
  const std::string fits(10239, 'x');
  s.sprintf("%s", fits.c_str());
  EXPECT_EQ(s.Len(), 10239);

  const std::string tooLong(10240, 'x');
  tString t("kept");
  auto e = CatchAssert([&] { t.sprintf("%s", tooLong.c_str()); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Insufficient Buffer on tString::sprintf()");
  EXPECT_STREQ(e->file, "stringz.cpp");
  EXPECT_EQ(S(t), "kept");

  tString self("ab");
  self.sprintf("%s-%s", self.Str(), self.Str());
  EXPECT_EQ(S(self), "ab-ab");
}

TEST_F(StringTest, AssignNumbers) {
  struct Case {
    double value;
    const char* text;
  };
  const Case doubles[] = {{0.5, "0.5"}, {100.0, "100"}, {1234567.0, "1.23457e+06"}, {-2.25, "-2.25"}};
  for (const Case& c : doubles) {
    tString s;
    s.assign(c.value);
    EXPECT_EQ(S(s), c.text);
    EXPECT_EQ(s.Len(), static_cast<int>(strlen(c.text)));
  }
  tString i;
  i.assign(-2147483647 - 1);
  EXPECT_EQ(S(i), "-2147483648");
  EXPECT_EQ(S(itostrz(-5)), "-5");
  EXPECT_EQ(S(uitostrz(4294967295u)), "4294967295");
  EXPECT_EQ(S(itostrz64(-9000000000L)), "-9000000000");
}

TEST_F(StringTest, AssignText) {
  tString s("abc");
  s = "";
  EXPECT_TRUE(s.IsNullRef());
  s = "xyz";
  EXPECT_EQ(S(s), "xyz");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsNullRef());
  s = "longer text";
  s = s.Str() + 7;  // a tail of its own text
  EXPECT_EQ(S(s), "text");
}

// ---- reading and range errors -----------------------------------------------------------------

TEST_F(StringTest, RangeErrors) {
  struct Case {
    const char* message;
    void (*call)(tString&);
  };
  const Case cases[] = {
      {"string index out of bounds", [](tString& s) { s[3]; }},
      {"string index out of bounds", [](tString& s) { s[-1]; }},
      {"invalid apos on tString::Copy()", [](tString& s) { s.Copy(-1); }},
      {"invalid nb on tString::Copy()", [](tString& s) { s.Copy(4); }},
      {"invalid apos on tString::Copy()", [](tString& s) { s.Copy(-1, 1); }},
      {"invalid len on tString::Copy()", [](tString& s) { s.Copy(0, -1); }},
      {"invalid pos on tString::GetSubStr()", [](tString& s) { s.GetSubStr(tString("x"), -1, 1); }},
      {"invalid len on tString::GetSubStr()", [](tString& s) { s.GetSubStr(tString("x"), 0, -1); }},
      {"Invalid String Size on tString::Remove()", [](tString& s) { s.Remove(0, -1); }},
  };
  for (const Case& c : cases) {
    tString s("abc");
    auto e = CatchAssert([&] { c.call(s); });
    ASSERT_TRUE(e) << c.message;
    EXPECT_STREQ(e->message, c.message);
    EXPECT_EQ(S(s), "abc") << c.message;
  }
}

TEST_F(StringTest, Reading) {
  tString s("abc");
  EXPECT_EQ(s[0], 'a');
  s.Unlink(s.Len() + 1);
  s[1] = 'X';
  EXPECT_EQ(S(s), "aXc");

  EXPECT_EQ(s.Copy(3).Len(), 0);
  EXPECT_EQ(S(s.Copy(1)), "Xc");
  EXPECT_EQ(s.Copy(1).Capacity(), 6);
  EXPECT_EQ(S(s.Copy(1, 10)), "Xc");
  EXPECT_EQ(S(s.Copy(0, 2)), "aX");
  EXPECT_EQ(s.Copy(5, 2).Len(), 0);

  EXPECT_EQ(tString("  42abc").atoi(), 42);
  EXPECT_TRUE(tString("").IsEmptyString());
  EXPECT_TRUE(tString("   ").IsEmptyString());
  EXPECT_FALSE(tString(" \t ").IsEmptyString());
  EXPECT_FALSE(tString(" a ").IsEmptyString());

  EXPECT_EQ(S(tString("ab") + "cd"), "abcd");
  EXPECT_EQ(S(tString("ab") + tString("")), "ab");
}

// ---- editing rules -------------------------------------------------------------------------------

TEST_F(StringTest, Remove) {
  struct Case {
    const char* text;
    int pos;
    int n;
    const char* result;
  };
  const Case cases[] = {
      {"abcdef", 2, 0, "ab"},   {"abcdef", 2, 2, "abef"}, {"abc", 9, 1, "abc"},  {"abc", -1, 1, "abc"},
      {"abcdef", 2, 4, "ab"},   {"abcdef", 2, 9, "ab"},   {"abcdef", 0, 5, "f"}, {"abc", 3, 1, "abc"},
      {"abcdef", 5, 2000000000, "abcde"},
  };
  for (const Case& c : cases) {
    tString s(c.text);
    s.Remove(c.pos, c.n);
    EXPECT_EQ(S(s), c.result) << c.text << " " << c.pos << " " << c.n;
  }
}

TEST_F(StringTest, Insert) {
  struct Case {
    const char* text;
    int pos;
    const char* insert;
    const char* result;
  };
  const Case cases[] = {
      {"abc", 3, "X", "abcX"}, {"abc", 4, "X", "abc"}, {"abc", 0, "XY", "XYabc"},
      {"abc", -1, "X", "abc"}, {"abc", 1, "", "abc"},  {"", 0, "X", "X"},
  };
  for (const Case& c : cases) {
    tString s(c.text);
    s.Insert(c.pos, c.insert);
    EXPECT_EQ(S(s), c.result) << c.text << " at " << c.pos;
    tString t(c.text);
    t.Insert(c.pos, tString(c.insert));
    EXPECT_EQ(S(t), c.result) << c.text << " at " << c.pos;
  }
  tString n("abc");
  n.Insert(1, "XYZ", 2);
  EXPECT_EQ(S(n), "aXYbc");
}

TEST_F(StringTest, Replace) {
  struct Case {
    const char* text;
    const char* find;
    const char* repl;
    const char* result;
  };
  const Case cases[] = {
      {"aXa", "a", "bb", "bbXbb"},       {"zzzabb", "ab", "xa", "zzzxab"}, {"aaaa", "aa", "a", "aa"},
      {"abcabc", "bc", "", "aa"},        {"abc", "x", "yy", "abc"},        {"aaa", "a", "aa", "aaaaaa"},
      {"hello world", "o", "0", "hell0 w0rld"},
  };
  for (const Case& c : cases) {
    tString s(c.text);
    s.Replace(c.find, c.repl);
    EXPECT_EQ(S(s), c.result) << c.text << " " << c.find << "->" << c.repl;
    tString t(c.text);
    t.Replace(tString(c.find), tString(c.repl));
    EXPECT_EQ(S(t), c.result);
  }
}

TEST_F(StringTest, ReplaceWithEmptyFindLogsAndChangesNothing) {
  tString s("abc");
  s.Replace("", "x");
  EXPECT_EQ(S(s), "abc");
  auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, "\n[FATAL][SERVER] Invalid find string size");
  s.Replace(nullptr, "x");
  EXPECT_EQ(testhooks::Logs().size(), 1u);
}

TEST_F(StringTest, ReplaceFirst) {
  struct Case {
    const char* text;
    const char* find;
    const char* repl;
    const char* result;
  };
  const Case cases[] = {
      {"abcabc", "bc", "X", "aXabc"},
      {"abc", "z", "X", "abc"},
      {"", "a", "X", ""},
      {"abc", "", "X", "X"},  // an empty find matches at 0, and Remove(0, 0) cuts everything
  };
  for (const Case& c : cases) {
    tString s(c.text);
    s.ReplaceFirst(tString(c.find), tString(c.repl));
    EXPECT_EQ(S(s), c.result) << c.text;
  }
}

TEST_F(StringTest, Trim) {
  struct Case {
    const char* text;
    const char* trim;
    const char* rtrim;
    const char* ltrim;
  };
  const Case cases[] = {
      {"  a b  ", "a b", "  a b", "a b  "},
      {"    ", "", "", ""},
      {"", "", "", ""},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
  };
  for (const Case& c : cases) {
    tString t(c.text), r(c.text), l(c.text);
    t.Trim();
    r.RTrim();
    l.LTrim();
    EXPECT_EQ(S(t), c.trim) << "[" << c.text << "]";
    EXPECT_EQ(S(r), c.rtrim) << "[" << c.text << "]";
    EXPECT_EQ(S(l), c.ltrim) << "[" << c.text << "]";
  }
}

TEST_F(StringTest, MoveFillAndGetSubStr) {
  tString s(10, 0);  // capacity 13
  s.FillChar('x', 5);
  EXPECT_EQ(S(s), "xxxxx");
  s.Move(1, "AB");
  EXPECT_EQ(S(s), "xABxx");
  s.Move(4, "QRS");  // past the length: the length does not change
  EXPECT_EQ(S(s), "xABxQ");
  s.Move(11, "ABCD");  // one character fits before the last byte
  EXPECT_EQ(s.Len(), 5);
  EXPECT_EQ(s.Str()[11], 'A');
  s.Move(13, "A");
  s.Move(-1, "A");
  EXPECT_EQ(S(s), "xABxQ");

  s.FillChar('-');
  EXPECT_EQ(S(s), "------------");
  s.FillChar('y', 13);  // not below the capacity: nothing
  EXPECT_EQ(S(s), "------------");
  s.FillChar(0, 3);
  EXPECT_EQ(s.Len(), 0);

  tString w("ab");
  w.FillWith_S('-', 3);
  EXPECT_EQ(S(w), "ab---");
  tString v("ab");
  v.FillWith('+', 4);  // no room promised: grows instead of writing past the end
  EXPECT_EQ(S(v), "ab++++");
  tString room(10, 0);
  room.Concat("ab");
  const char* before = room.Str();
  room.FillWith('.', 3);
  EXPECT_EQ(S(room), "ab...");
  EXPECT_EQ(room.Str(), before);

  tString sub;
  sub.GetSubStr(tString("abcdef"), 2, 3);
  EXPECT_EQ(S(sub), "cde");
  sub.GetSubStr(tString("abcdef"), 4, 10);
  EXPECT_EQ(S(sub), "ef");
}

TEST_F(StringTest, OwnTextAsArgument) {
  tString s("abc");
  s.Concat(s);
  EXPECT_EQ(S(s), "abcabc");
  s.Insert(1, s);
  EXPECT_EQ(S(s), "aabcabcbcabc");

  // A private buffer with no spare room: growing moves it, the argument must not dangle.
  tString t("xyz");
  t.Unlink(t.Len() + 1);
  t.Concat(t.Str() + 1);
  EXPECT_EQ(S(t), "xyzyz");
  t.Insert(0, t.Str(), 2);
  EXPECT_EQ(S(t), "xyxyzyz");
  t.Replace(t.Str() + 5, "--");
  EXPECT_EQ(S(t), "xyx----");
}

TEST_F(StringTest, NextWord) {
  struct Case {
    const char* text;
    const char* separators;
    const char* word;
  };
  const Case cases[] = {
      {"  abc def", " ", "  abc"},  // blanks that are separators stay before the word
      {"..abc.def", ".", "abc"},    // other separators before the word are skipped
      {"abc def", ".", "abc def"},  // a blank that is no separator is part of the word
      {"abc", "", "abc"},
      {"", " ", ""},
      {" name(x)", " .,()", " name"},
  };
  for (const Case& c : cases) {
    tString w;
    EXPECT_EQ(&w.nextWord(c.text, c.separators), &w);
    EXPECT_EQ(S(w), c.word) << "[" << c.text << "]";
  }
}

// ---- case maps -------------------------------------------------------------------------------------

TEST_F(StringTest, CaseMaps) {
  struct Case {
    int encoding;
    bool upper;
    unsigned char in;
    unsigned char out;
  };
  const Case cases[] = {
      {0, true, 'a', 'A'},     {0, true, 0xE9, 0xC9},   {0, true, 0xFF, 0x9F},   {0, true, 0xF7, 0xF7},
      {0, true, 0xDF, 0xDF},   {0, true, 0x9A, 0x8A},   {0, false, 0xC9, 0xE9},  {0, false, 0xD7, 0xD7},
      {0, false, 0x9F, 0xFF},  {0, false, 0x8C, 0x9C},  {1, true, 0xE0, 0xC0},   {1, true, 0xFF, 0xDF},
      {1, true, 0x83, 0x81},   {1, true, 0xBC, 0xA3},   {1, false, 0xA5, 0xB4},  {1, false, 0xC0, 0xE0},
      {2, true, 0xE0, 0xE0},   {2, true, 'a', 'a'},     {2, false, 'A', 'A'},
  };
  for (const Case& c : cases) {
    glbUsedEncodingVar = c.encoding;
    const char text[2] = {static_cast<char>(c.in), 0};
    tString s(text);
    if (c.upper)
      s.UpperCP();
    else
      s.LowerCP();
    EXPECT_EQ(static_cast<unsigned char>(s.Str()[0]), c.out)
        << "cp " << c.encoding << (c.upper ? " upper " : " lower ") << static_cast<int>(c.in);
  }
  glbUsedEncodingVar = 0;
  tString ascii("a\xE9Z");
  ascii.Upper();
  EXPECT_EQ(S(ascii), "A\xE9Z");
  ascii.Lower();
  EXPECT_EQ(S(ascii), "a\xE9z");
}

// ---- constant strings ------------------------------------------------------------------------------

class ConstStringTest : public StringTest {
 protected:
  void SetUp() override {
    StringTest::SetUp();
    text = tStrRef::Alloc(8, 0, 5, "Const");
  }
  void TearDown() override {
    EXPECT_STREQ(text->text(), "Const");  // the shared constant text is never written
    EXPECT_EQ(text->count, 1);           // nor counted
    tStrRef::Free(text);
    StringTest::TearDown();
  }
  tStrRef* text = nullptr;
};

TEST_F(ConstStringTest, AWriteIsReportedAndKeepsTheText) {
  struct Case {
    const char* name;
    void (*edit)(tString&);
    const char* result;
  };
  const Case cases[] = {
      {"Concat", [](tString& s) { s.Concat("ant"); }, "Constant"},
      {"AppendChar", [](tString& s) { s += '!'; }, "Const!"},
      {"Remove", [](tString& s) { s.Remove(1, 2); }, "Cst"},
      {"Insert", [](tString& s) { s.Insert(0, ">"); }, ">Const"},
      {"Lower", [](tString& s) { s.Lower(); }, "const"},
      {"Upper", [](tString& s) { s.Upper(); }, "CONST"},
      {"Replace", [](tString& s) { s.Replace("on", "ON"); }, "CONst"},
      {"FillWith_S", [](tString& s) { s.FillWith_S('.', 2); }, "Const.."},
      {"Assign", [](tString& s) { s = "new"; }, "new"},
  };
  for (const Case& c : cases) {
    testhooks::Clear();
    tString s;
    s.SetConstRef(*text);
    EXPECT_TRUE(s.IsConst());
    c.edit(s);
    EXPECT_EQ(S(s), c.result) << c.name;
    EXPECT_FALSE(s.IsConst()) << c.name;
    auto logs = testhooks::Logs();
    ASSERT_GE(logs.size(), 1u) << c.name;
    EXPECT_THAT(logs[0].text, StartsWith("\n[FATAL][SERVER] Cannot update a constant string [stringz.cpp:")) << c.name;
  }
}

TEST_F(ConstStringTest, CopiesAndAssignmentsDoNotCountIt) {
  tString s;
  s.SetConstRef(*text);
  tString copy(s);  // a constant source is copied, not shared
  EXPECT_EQ(S(copy), "Const");
  EXPECT_NE(copy.Str(), s.Str());
  tString assigned("x");
  assigned = s;
  EXPECT_EQ(S(assigned), "Const");
  EXPECT_NE(assigned.Str(), s.Str());
  s = tString("other");  // assignment over a constant: no report
  EXPECT_EQ(S(s), "other");
  EXPECT_TRUE(testhooks::Logs().empty());
}

TEST_F(StringTest, DamagedCountIsReportedOnAssignment) {
  tString damaged("abc");
  tStrRef* buffer = damaged.Ref();
  buffer->count = 0;
  damaged = tString("q");
  auto prints = testhooks::Prints();
  ASSERT_EQ(prints.size(), 1u);
  char expected[64];
  snprintf(expected, sizeof expected, "[%u] %llx abc\n", vekThreadId(),
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(buffer)));
  EXPECT_EQ(prints[0], expected);
  EXPECT_EQ(S(damaged), "q");
  tStrRef::Free(buffer);  // a damaged buffer is left alone
}

}  // namespace
