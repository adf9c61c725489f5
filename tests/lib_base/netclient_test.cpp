#include "lib_base/netclient.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(NetClient, ErrorTexts) {
  EXPECT_STREQ(GetSocketErrorString(0), "Operation completed successfully.");
  EXPECT_STREQ(GetSocketErrorString(24), "A client socket closure  caused a failure.");
  EXPECT_STREQ(GetSocketErrorString(67), "The RCPT command failed. The specified account does not exsist.");
  EXPECT_STREQ(GetSocketErrorString(118), "with this name is alredy existing.");
  EXPECT_STREQ(GetSocketErrorString(125), "Error opening the certificate file.");
  EXPECT_STREQ(GetSocketErrorString(126), "Error code (126) is unexpected.");
  EXPECT_STREQ(GetSocketErrorString(-2147483647 - 1), "Error code (-2147483648) is unexpected.");
  for (int code = 0; code < 126; ++code) EXPECT_GT(strlen(GetSocketErrorString(code)), 0u) << code;
}

TEST(NetClient, UnexpectedCodeTextsDoNotMixAcrossThreads) {
  const char* mine = GetSocketErrorString(500);
  std::string theirs;
  std::thread other([&] { theirs = GetSocketErrorString(600); });
  other.join();
  EXPECT_STREQ(mine, "Error code (500) is unexpected.");
  EXPECT_EQ(theirs, "Error code (600) is unexpected.");
}

TEST(NetClient, ListenerPorts) {
  tSocketPorts* ports = tSocketPorts::instance();
  EXPECT_EQ(tSocketPorts::instance(), ports);
  for (int kind = 0; kind <= 5; ++kind) {
    bool a = true;
    bool b = true;
    EXPECT_EQ(ports->getPort(kind, a, b), -1) << kind;
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
  }
}

}  // namespace
