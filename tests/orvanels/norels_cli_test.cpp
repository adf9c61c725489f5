#include <gtest/gtest.h>

#include "tests/support/child_process.h"

using namespace testsupport;

TEST(NorelsCli, VersionPrintsNameAndVersion) {
  ChildProcess p(NORELS_BIN, std::vector<std::string>{"--version"});
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.ReadStdoutToEnd(), "DEZMO-LS 1.2.30\n");
}
