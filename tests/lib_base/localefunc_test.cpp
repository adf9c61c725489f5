#include "lib_base/localefunc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "test_hooks.h"

namespace {

class LocaleFuncTest : public HookedTest {};

std::string Convert(strEncoding from, strEncoding to, const std::string& in, const std::string& before = "") {
  tString out(before.c_str());
  tLocaleFuncs::convertCP(from, to, tString(in.c_str(), 0, static_cast<unsigned long>(in.size())), out);
  return std::string(out.Str(), static_cast<size_t>(out.Len()));
}

TEST_F(LocaleFuncTest, ConvertsBetweenTheCodePages) {
  const struct {
    strEncoding from;
    strEncoding to;
    std::string in;
    std::string out;
  } cases[] = {
      {encUtf8, encCp1252, "a\xC3\xA7\xC3\xA3o", "a\xE7\xE3o"},  // "ação": four bytes
      {encCp1252, encUtf8, "a\xE7\xE3o", "a\xC3\xA7\xC3\xA3o"},
      {encCp1252, encUtf8, "\x80\x80\x80", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},  // 3 bytes per euro sign
      {encCp1251, encUtf8, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {encUtf8, encCp1251, "\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},
      {encCp1251, encCp1252, "abc", "abc"},
      {static_cast<strEncoding>(9), encUtf8, "\xE9", "\xC3\xA9"},  // other values count as Windows-1252
      {encUtf8, encCp1252, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Convert(c.from, c.to, c.in), c.out) << c.in;
  }
  EXPECT_EQ(Convert(encCp1252, encUtf8, "\xE9", "pre-"), "pre-\xC3\xA9");  // appends
  EXPECT_TRUE(testhooks::Logs().empty());
  EXPECT_STREQ(tLocaleFuncs::EncCp1252, "cp1252");
  EXPECT_STREQ(tLocaleFuncs::EncCp1251, "cp1251");
  EXPECT_STREQ(tLocaleFuncs::EncUtf_8, "utf-8");
}

TEST_F(LocaleFuncTest, InvalidInputIsLoggedAndLeavesTheOutput) {
  EXPECT_EQ(Convert(encUtf8, encCp1252, "ok\xC3(rest", "kept"), "kept");
  const auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, "\n[WARN ][SERVER] Error: " + std::to_string(EILSEQ) +
                              ". Invalid conversion string (\xC3(rest) from utf-8 to cp1252.\n");
  testhooks::Clear();
  EXPECT_EQ(Convert(encUtf8, encCp1252, "\xE6\xBC\xA2", "kept"), "kept");  // no such character in cp1252
  EXPECT_EQ(testhooks::Logs().size(), 1u);
}

}  // namespace
