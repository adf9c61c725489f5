// Programs compiled by the engine test host, stored by a build of a real
// repository and read back through a fresh application's repository set,
// both in this process and in a process of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/engine_host.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ChildProcess;
using testsupport::TempDir;
using namespace std::chrono_literals;

// "/" stands for a line break.
std::string Lines(const std::string& text) { return SourceLines(text, '/'); }

std::string Number(double n) { return std::to_string(n); }

// What a process of its own prints for the stored program's function.
std::string RunInChild(const std::string& ini, const std::string& program, const std::string& function,
                       const std::vector<double>& args) {
  std::vector<std::string> argv{"--stored", ini, "ENV", program, function};
  for (double a : args) argv.push_back(Number(a));
  ChildProcess child(ENGINE_HOST_BIN, argv);
  std::string out = child.ReadStdoutToEnd(20000ms);
  const auto status = child.WaitExit(20000ms);
  EXPECT_EQ(status, 0) << program << ": " << child.Stderr();
  return out;
}

class RepositoryHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.MakeDir("src");
    // A new file name per test: the server's parsed INI files are kept by name.
    ini = dir.Write("server.ini", "[ENV]\nSOURCEPATH=" + (dir / "src") + "\nRPOPREFIX=app\nRPOCUSTOM=" +
                                      (dir / "custom.rpo") + "\nRPOYELK=" + (dir / "yelk.rpo") + "\n");
  }
  TempDir dir;
  std::string ini;
};

TEST_F(RepositoryHostTest, AStoredProgramRunsInAFreshProcessWithTheCompiledResult) {
  const struct {
    const char* program;
    const char* source;
    const char* function;
    std::vector<double> args;
  } cases[] = {
      {"calc.gdw", "FUNCTION U_CALC(n)/LOCAL i, s := 0/FOR i := 1 TO n/s += i * i/NEXT/RETURN s", "U_CALC", {4}},
      {"flow.gdw",
       "FUNCTION U_FLOW(n)/LOCAL k := 0/WHILE k < n/k += 3/END/DO CASE/CASE k < 0/RETURN -1/CASE k == 0/RETURN 0/"
       "OTHERWISE/RETURN k * 2/ENDCASE",
       "U_FLOW", {10}},
      {"guard.gdw", "FUNCTION U_GUARD()/BEGIN SEQUENCE/BREAK(5)/RECOVER USING e/RETURN e + 1/END SEQUENCE/RETURN 0",
       "U_GUARD", {}},
      {"fails.gdw", "FUNCTION U_FAILS()/LOCAL n := 1/n += \"x\"/RETURN n", "U_FAILS", {}},
  };
  std::vector<std::string> compiled;
  for (const auto& c : cases) compiled.push_back(EngineHost().Run(Lines(c.source), c.program, c.function, c.args));
  {
    EngineHost store(EngineHost::Repository{ini, "ENV"});
    // Each build adds its program to what the earlier builds stored, and the
    // program read back in this process runs as compiled.
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      EXPECT_EQ(store.Run(Lines(c.source), c.program, c.function, c.args), compiled[i]) << c.program;
    }
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(RunInChild(ini, c.program, c.function, c.args), compiled[i] + "\n") << c.program;
  }
  EXPECT_EQ(RunInChild(ini, "nothere.gdw", "U_CALC", {}), "load failed: not stored\n");
}

TEST_F(RepositoryHostTest, ARefusedBuildLeavesThePreviousProgramInForce) {
  EngineHost store(EngineHost::Repository{ini, "ENV"});
  ASSERT_EQ(store.Run(Lines("FUNCTION U_ONE()/RETURN 1"), "one.gdw", "U_ONE"), "1");
  // Another source may not define the same function: its build is refused
  // and stores nothing.
  EXPECT_EQ(store.Run(Lines("/FUNCTION U_ONE()/RETURN 2"), "two.gdw", "U_ONE"),
            "build failed: Duplicated function U_ONE() on two.gdw line:2. found in one.gdw\n");
  EXPECT_EQ(RunInChild(ini, "one.gdw", "U_ONE", {}), "1\n");
  EXPECT_EQ(RunInChild(ini, "two.gdw", "U_ONE", {}), "load failed: not stored\n");
  // A recompile of the first source replaces it.
  EXPECT_EQ(store.Run(Lines("FUNCTION U_ONE()/RETURN 3"), "one.gdw", "U_ONE"), "3");
  EXPECT_EQ(RunInChild(ini, "one.gdw", "U_ONE", {}), "3\n");
}

}  // namespace
