#include "remote/srvdebuggercmd.h"

#include <gtest/gtest.h>

namespace {

TEST(SrvDebuggerCmdTest, Placeholder) { tSrvDebuggerCmd session; }

}  // namespace
