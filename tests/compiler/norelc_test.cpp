#include "compiler/driver/norelc.h"

#include <gtest/gtest.h>

#include "lib_base/parsercmdline.h"

namespace {

ParserCommandLine EmptyCommandLine() {
  char program[] = "norels.exe";
  char* argv[] = {program};
  return ParserCommandLine(1, argv);
}

TEST(NorelcTest, ServerTypeFromText) {
  struct Case {
    const char* text;
    int type;
  } cases[] = {{"NOREL", 13}, {"norel", 13}, {"NoReL", 13}, {"4GL", 14}, {"4gl", 14}, {"ADV", -1}, {"", -1}};
  ParserCommandLine args = EmptyCommandLine();
  for (const Case& c : cases) {
    tNorelc driver(&args);
    driver.setServerType(c.text);
    EXPECT_EQ(driver.serverType, c.type) << c.text;
  }
}

TEST(NorelcTest, BinPathEndsInOneSlash) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {{"", "/"}, {"/opt/bin", "/opt/bin/"}, {"/opt/bin/", "/opt/bin/"}};
  ParserCommandLine args = EmptyCommandLine();
  for (const Case& c : cases) {
    tNorelc driver(&args);
    driver.setBinPath(c.path);
    EXPECT_STREQ(driver.binPath.Str(), c.expected) << c.path;
  }
}

TEST(NorelcTest, DefaultsOfANewDriver) {
  ParserCommandLine args = EmptyCommandLine();
  tNorelc driver(&args);
  EXPECT_EQ(driver.serverType, 13);
  EXPECT_TRUE(driver.compileAction);
  EXPECT_EQ(driver.content, nullptr);
  ASSERT_EQ(driver.sourceExtensions.GetCount(), 11);
  EXPECT_STREQ(driver.sourceExtensions.GetString(0), ".gdw");
  EXPECT_STREQ(driver.sourceExtensions.GetString(10), ".per");
}

}  // namespace
