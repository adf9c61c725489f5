#include "lib_base/parsercmdline.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> Parse(std::vector<std::string> args, std::vector<std::string> keys) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ParserCommandLine parser(static_cast<int>(argv.size()), argv.data());
  std::map<std::string, std::string> found;
  for (const std::string& k : keys)
    if (parser.Find(k.c_str())) found[k] = parser.GetValue(k.c_str()).Str();
  return found;
}

TEST(ParserCommandLine, ReadingRules) {
  using Map = std::map<std::string, std::string>;
  const std::vector<std::string> keys = {"", "src", "Src", "verbose", "out", "file2", "myopt", "a", "b", "x"};
  const struct {
    std::vector<std::string> args;
    Map expected;
  } cases[] = {
      {{"-Src=C:/Work/a=b", "-Verbose"}, {{"src", "C:/Work/ab"}, {"verbose", ""}}},
      {{"/Out", "file1", "file2", "file3"}, {{"out", "file1"}, {"", "file3"}}},
      {{"-my-opt", "5"}, {{"myopt", "5"}}},
      {{"-a", "x", "-a", "y"}, {{"a", "y"}}},
      {{"-a", "", "z"}, {{"a", ""}, {"", "z"}}},
      {{"-a=1", "ignored", "kept"}, {{"a", "1"}, {"", "kept"}}},
      {{"-a", "--", "z"}, {{"a", ""}, {"", "z"}}},
      {{"-A=MiXed", "/b"}, {{"a", "MiXed"}, {"b", ""}}},
      {{"plain"}, {{"", "plain"}}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "] ";
    EXPECT_EQ(Parse(c.args, keys), c.expected) << label;
  }
}

TEST(ParserCommandLine, LookupsAreExact) {
  std::string a0 = "prog", a1 = "-Src=x";
  char* argv[] = {a0.data(), a1.data()};
  ParserCommandLine parser(2, argv);
  EXPECT_TRUE(parser.Find("src"));
  EXPECT_FALSE(parser.Find("Src"));
  EXPECT_STREQ(parser.GetValue(tString("src")).Str(), "x");
  EXPECT_STREQ(parser.GetValue("missing").Str(), "");
  ParserCommandLine none(1, argv);
  EXPECT_FALSE(none.Find(""));
}

}  // namespace
