// The console line, the SQL replay, the operations log and appending to a
// file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lib_base/threadid.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/env/publicenv.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Printed() {
  std::string all;
  for (const std::string& p : testhooks::Prints()) all += p;
  return all;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { testhooks::Clear(); }
  void UseIni(const std::string& text) {
    const std::string path = folder.path() + "/srv.ini";
    std::ofstream(path) << text;
    app.serverName = "ENV";
    app.OpenIni(path.c_str(), "ENV");
  }
  std::string Prefix() { return "[Thread " + std::to_string(vekThreadId()) + "] "; }

  testsupport::TempDir folder;
  tPublicEnv app;
};

TEST_F(LogTest, TheConsoleLineFollowsTheConsoleLogSettings) {
  const std::string file = folder.path() + "/console.log";
  const struct {
    const char* mode;  // G_OutputConsoleLog, null when absent
    bool withFile;
    bool consoleLog;
    bool printed, filed;
  } cases[] = {
      {nullptr, true, false, true, false},
      {"1", true, false, false, true},
      {"1", true, true, true, true},
      {"1", false, false, false, false},
      {"1", false, true, true, false},
      // Standard output is the language server's channel: the console hook
      // takes the line.
      {"0", true, false, true, false},
      {"2", true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode ? c.mode : "absent") + (c.withFile ? " file" : "") + (c.consoleLog ? " log" : ""));
    testhooks::Clear();
    std::remove(file.c_str());
    tPublicEnv env;
    const std::string ini = folder.path() + "/c.ini";
    std::ofstream(ini) << "[GENERAL]\nConsoleLog=" << (c.consoleLog ? 1 : 0) << "\n";
    env.OpenIni(ini.c_str(), nullptr);
    if (c.mode) env.get4GLExternalEnvList().Set("g_outputconsolelog", c.mode);
    env.get4GLExternalEnvList().Set("sOutputConsoleLog", c.withFile ? file.c_str() : "");
    env.Conout("hello");
    EXPECT_EQ(Printed() == Prefix() + "hello", c.printed) << Printed();
    EXPECT_EQ(ReadAll(file) == "hello", c.filed);
  }
}

TEST_F(LogTest, TheDebugLineAndItsLevel) {
  app.ConsoleDebug("step");
  char expected[64];
  snprintf(expected, sizeof expected, "[Thread %5u] step\n", vekThreadId());
  EXPECT_EQ(Printed(), expected);
  UseIni("[GENERAL]\nConsoleDebugLevel=2\n");
  EXPECT_EQ(app.GetConsoleDebugLevel(), 2);
  tPublicEnv other;
  const std::string path = folder.path() + "/d.ini";
  std::ofstream(path) << "[GENERAL]\nConsoleDebugLevel=2\n[ENV]\nConsoleDebugLevel=5\n";
  other.serverName = "ENV";
  other.OpenIni(path.c_str(), "ENV");
  EXPECT_EQ(other.GetConsoleDebugLevel(), 5);
}

TEST_F(LogTest, TheSqlReplayKeepsUpTo524000Characters) {
  const std::string file = folder.path() + "/replay.sql";
  app.SetFGLSQLReplay(1);
  app.get4GLExternalEnvList().Set("sOutputSQLReplay", file.c_str());
  app.SQLReplay(std::string(523990, 's').c_str(), 0);
  app.SQLReplay("0123456789", 0);  // exactly 524,000: kept
  EXPECT_EQ(app.sqlReplayBuffer.Len(), 524000);
  EXPECT_TRUE(testhooks::Prints().empty());
  app.SQLReplay("x", 0);  // one more: written
  EXPECT_EQ(app.sqlReplayBuffer.Len(), 0);
  EXPECT_NE(Printed().find("\n" + std::string(100, 's')), std::string::npos);
  EXPECT_EQ(ReadAll(file).size() > 524001, true);
  // A flush with an empty buffer writes nothing.
  testhooks::Clear();
  std::remove(file.c_str());
  app.SQLReplay("", 1);
  EXPECT_TRUE(testhooks::Prints().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  // Off, nothing is kept.
  app.SetFGLSQLReplay(0);
  app.SQLReplay("select 1", 0);
  EXPECT_EQ(app.sqlReplayBuffer.Len(), 0);
}

// An application whose computer name the client gave.
class Client : public tPublicEnv {
 public:
  const char* ComputerName() override { return computer.c_str(); }
  unsigned ThreadID() override { return 12; }
  std::string computer;
};

TEST_F(LogTest, TheOperationsLogNameKeepsToItsFolder) {
  Client env;
  const struct {
    const char* computer;
    const char* name;
  } cases[] = {
      {"desk01", "QBLOG12desk01.txt"},
      {"../../etc/x", "QBLOG12etcx.txt"},
      {"a\\b/c", "QBLOG12abc.txt"},
      {"..", "QBLOG12.txt"},
  };
  for (const auto& c : cases) {
    env.computer = c.computer;
    EXPECT_EQ(std::string(env.OperationsLogName().Str()), c.name) << c.computer;
  }
}

TEST_F(LogTest, TheOperationsLogIsRecreatedFrom10000000Bytes) {
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  for (size_t size : {9999999u, 10000000u}) {
    testhooks::Clear();
    Client env;
    env.computer = "pc";
    {
      std::ofstream out("QBLOG12pc.txt", std::ios::binary);
      out << std::string(size, 'o');
    }
    env.logAvailable = 1;
    env.OpenLogOperationsFile();
    EXPECT_GE(env.getLogOpHandle(), 0);
    const bool recreated = size >= 10000000;
    EXPECT_EQ(Printed().find("Log File will be created again - QBLOG12pc.txt") != std::string::npos, recreated);
    EXPECT_NE(Printed().find("Operations Log is enabled\n"), std::string::npos);
    env.CloseLogOperationsFile();
    EXPECT_EQ(std::filesystem::file_size("QBLOG12pc.txt"), recreated ? 0u : size);
  }
  ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST_F(LogTest, AppendingToAFile) {
  const std::string file = folder.path() + "/out.txt";
  app.printineof(tString(file.c_str()), tString("one"));
  app.printineof(tString(file.c_str()), tString("two"));
  EXPECT_EQ(ReadAll(file), "onetwo");
  app.printineof(tString((folder.path() + "/missing/dir/x.txt").c_str()), tString("lost"));
  EXPECT_NE(testhooks::AllLogText().find("\n[ERROR][SERVER] Cannot create file "), std::string::npos);
}

}  // namespace
