// The log file of the built program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/bridge/bridge_process.h"

namespace {

using namespace testsupport;

// "[0x<hex>][dd-mm-YYYY HH:MM:SS.ffffff] - <message>": the message, or
// nullopt when the line has another form.
std::optional<std::string> messageOf(const std::string& line) {
  const std::string stamp = "[dd-dd-dddd dd:dd:dd.dddddd] - ";
  if (line.compare(0, 3, "[0x") != 0) return std::nullopt;
  size_t pos = 3;
  while (pos < line.size() && std::isxdigit(static_cast<unsigned char>(line[pos]))) ++pos;
  if (pos == 3 || pos >= line.size() || line[pos] != ']') return std::nullopt;
  ++pos;
  for (char expected : stamp) {
    if (pos >= line.size()) return std::nullopt;
    char c = line[pos++];
    if (expected == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != expected) return std::nullopt;
  }
  return line.substr(pos);
}

void runOnce(ChildProcess::Options options) {
  ChildProcess child(BRIDGE_BIN, std::move(options));
  child.CloseStdin();
  ASSERT_EQ(child.WaitExit(), 0);
}

TEST(BridgeLog, LinesInTheLogFormatAppendedAcrossRuns) {
  TempDir logs;
  runOnce(bridgeOptions(logs));
  runOnce(bridgeOptions(logs));
  std::string log = logOf(logs);
  std::vector<std::string> messages;
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string text = log.substr(pos, end - pos);
    auto message = messageOf(text);
    ASSERT_TRUE(message) << text;
    messages.push_back(*message);
    pos = end + 1;
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"Start NorelDebugBridge", "End NorelDebugBridge",
                                                "Start NorelDebugBridge", "End NorelDebugBridge"}));
  struct stat st{};
  ASSERT_EQ(stat((logs.path() + "/NorelDebugBridgeC_0.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(BridgeLog, FolderFromTmpWhenTmpdirIsUnset) {
  TempDir logs, unused;
  auto options = bridgeOptions(unused);
  options.env = {{"TMP", logs.path()}};
  options.unsetEnv = {"TMPDIR", "TEMP", "TEMPDIR"};
  runOnce(options);
  EXPECT_NE(logOf(logs).find("] - Start NorelDebugBridge\n"), std::string::npos);
}

TEST(BridgeLog, PlantedLinkIsNotFollowedAndTheBridgeStillWorks) {
  TempDir logs;
  std::string victim = logs.path() + "/victim";
  { std::ofstream(victim) << "precious\n"; }
  std::filesystem::create_symlink(victim, logs.path() + "/NorelDebugBridgeC_0.log");
  ChildProcess child(BRIDGE_BIN, bridgeOptions(logs));
  ASSERT_TRUE(child.WriteFrame(R"({"seq":1,"type":"request","command":"configurationDone"})"));
  EXPECT_TRUE(child.ReadFrame());
  child.CloseStdin();
  EXPECT_EQ(child.WaitExit(), 0);
  EXPECT_EQ(ReadFile(victim), "precious\n");
}

}  // namespace
