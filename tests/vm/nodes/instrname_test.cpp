#include "vm/nodes/instrname.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Name(int code, const char* before = "") {
  char buffer[64];
  strcpy(buffer, before);
  iName(static_cast<eInstructionType>(code), buffer);
  return buffer;
}

TEST(InstrNameTest, NamedCodesAreSpelledExactly) {
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {{0, "eNop"},
                        {2, "eStatList"},
                        {6, "eLocalDefs"},
                        {72, "eReturn"},
                        {106, "eExtended"},
                        {109, "ePrivateInterFunction"},
                        {115, "eCreateJsonObj"},
                        {121, "eConstRef"},
                        {400, "eStaticFunctionCall"},
                        {500, "eCreateTypeVarIdConst"},
                        {1000, "e4GLStatList"},
                        {1025, "e4GLSelect_Asterisco"},
                        {1047, "e4GLGr_on"},
                        {1104, "e4GLBlockStmt"},
                        {2073, "e4GLInstructionDelimeters"},
                        {2090, "e4GLLabel"},
                        {2091, "e4GLGoto"},
                        {2162, "e4GLWheneverCall"},
                        {3017, "e4GLsemiCol"},
                        {3019, "e4GLMinRep"}};
  for (const Case& c : cases) EXPECT_EQ(Name(c.code), c.name) << c.code;
  EXPECT_EQ(eStatList, 2);
  EXPECT_EQ(e4GLLabel, 2090);
}

TEST(InstrNameTest, ANameFollowsTheTextAlreadyThere) { EXPECT_EQ(Name(2, "node: "), "node: eStatList"); }

TEST(InstrNameTest, UnnamedCodesLeaveTheBuffer) {
  for (int code : {-1, 110, 114, 116, 119, 122, 399, 401, 501, 1103, 1105, 2163, 3020, 4009, 5000})
    EXPECT_EQ(Name(code, "kept"), "kept") << code;
}

// The listing of every name, as the built-in that returns them walks it.
TEST(InstrNameTest, ThereAre404NamesUpTo3999) {
  std::vector<std::string> names;
  size_t longest = 0;
  for (int code = 0; code < 4000; ++code) {
    std::string name = Name(code);
    if (name.empty()) continue;
    longest = std::max(longest, name.size());
    names.push_back(name);
  }
  ASSERT_EQ(names.size(), 404u);
  EXPECT_EQ(names.front(), "eNop");
  EXPECT_EQ(names.back(), "e4GLMinRep");
  EXPECT_EQ(longest, 29u);
}

}  // namespace
