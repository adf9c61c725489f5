#include "vm/server/powerschemes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/values/instrvar.h"
#include "vm/values/varlist.h"

namespace {

using namespace Halvor::Constants::PowerSchemes;

// A fake /sys tree that the manager reads instead of the real one.
class PowerSchemesTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    SetLinuxInfoRoot(dir.path().c_str());
  }
  void TearDown() override { SetLinuxInfoRoot(nullptr); }
  void Online(const std::string& text) { dir.Write("sys/devices/system/cpu/online", text); }
  void Governor(int cpu, const std::string& text) {
    dir.Write("sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor", text);
  }
  // Eight CPUs on performance, but cpu 3.
  void EightCpus(const std::string& cpu3) {
    Online("0-7\n");
    for (int cpu = 0; cpu < 8; ++cpu) Governor(cpu, cpu == 3 ? cpu3 : "performance\n");
  }
  testsupport::TempDir dir;
};

struct Row {
  std::string name;
  double id;
  double cpu;
};
std::vector<Row> Rows(PowerSchemesManager& m) {
  tInstrVar value;
  tInstrVar* p = &value;
  const int n = m.GetActiveInformation(p);
  std::vector<Row> rows;
  tVarList* list = value.get_tVarList();
  EXPECT_NE(list, nullptr);
  if (!list) return rows;
  EXPECT_EQ(list->Count(), n);
  for (int i = 0; i < list->Count(); ++i) {
    tVarList* row = list->Get(i)->get_tVarList();
    EXPECT_EQ(row->Count(), 3);
    rows.push_back({row->Get(0)->get_tString().Str(), row->Get(1)->get_vekdouble(), row->Get(2)->get_vekdouble()});
  }
  return rows;
}

TEST_F(PowerSchemesTest, OnlineRanges) {
  const struct {
    const char* online;
    std::vector<int> cpus;
  } cases[] = {
      {"0-7\n", {0, 1, 2, 3, 4, 5, 6, 7}},
      {"2-3", {2, 3}},
      {"0\n", {-1}},
      {"0-3,5-7\n", {-1}},
      {"", {-1}},
      {"0-99999999\n", {-1}},  // no machine has these: no range
      {"0-99999999999999999999\n", {-1}},
      {"5-2\n", {-1}},
  };
  for (const auto& c : cases) {
    Online(c.online);
    PowerSchemesManager m;
    std::vector<int> cpus;
    for (const Row& r : Rows(m)) cpus.push_back(static_cast<int>(r.cpu));
    EXPECT_EQ(cpus, c.cpus) << c.online;
  }
}

TEST_F(PowerSchemesTest, AllOnPerformance) {
  EightCpus("performance\n");
  PowerSchemesManager m;
  EXPECT_TRUE(m.IsOnTarget());
  const std::string text = m.GetActiveText("P: ").Str();
  EXPECT_EQ(text.find("is recommended"), std::string::npos);
  EXPECT_NE(text.find("P: cpu 7 (8/8): performance\n"), std::string::npos) << text;
  EXPECT_FALSE(m.IsOnTargetShownOnce());
  m.GetSuggestionText();
  EXPECT_TRUE(m.IsOnTargetShownOnce());
}

TEST_F(PowerSchemesTest, OneCpuOffTarget) {
  EightCpus("performance\n");
  PowerSchemesManager m;
  m.GetSuggestionText();
  EXPECT_TRUE(m.IsOnTargetShownOnce());
  Governor(3, "powersave\n");
  m.Update();
  EXPECT_FALSE(m.IsOnTarget());
  const std::string active = m.GetActiveText("OS: ").Str();
  EXPECT_NE(active.find("OS: cpu 2 (3/8): performance\nOS: cpu 3 (4/8): powersave - 'performance' is recommended\n"
                        "OS: cpu 4 (5/8): performance\n"),
            std::string::npos)
      << active;
  const std::string suggestion = m.GetSuggestionText().Str();
  EXPECT_NE(suggestion.find("The current power scheme in cpu 3 (4/8) is 'powersave' - 'performance' is recommended.\n"),
            std::string::npos)
      << suggestion;
  EXPECT_NE(suggestion.find("The current power scheme in cpu 2 (3/8) is 'performance'.\n"), std::string::npos);
  EXPECT_EQ(suggestion.substr(suggestion.size() - 1), ".");  // no line feed after the last
  EXPECT_FALSE(m.IsOnTargetShownOnce());
  const std::vector<Row> rows = Rows(m);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[3].name, "powersave");
  EXPECT_EQ(rows[3].id, PSID_POWERSAVE);
  EXPECT_EQ(rows[3].cpu, 3);
  EXPECT_EQ(rows[0].id, PSID_PERFORMANCE);
}

TEST_F(PowerSchemesTest, GovernorFileContents) {
  const struct {
    const char* text;  // null: no file
    const char* name;
    int id;
  } cases[] = {
      {"schedutil\n", "schedutil", PSID_SCHEDUTIL},
      {"ondemand\tmore\n", "ondemand", PSID_ONDEMAND},
      {"conservative\r\n", "conservative", PSID_CONSERVATIVE},
      {"userspace", "userspace", PSID_USERSPACE},
      {"\n", "", PSID_UNKNOWN},
      {"Performance\n", "Performance", PSID_UNKNOWN},  // names are exact
      {"   ", "Unknown Scheme", PSID_UNKNOWN},
      {nullptr, "Unknown Scheme", PSID_UNKNOWN},
  };
  for (const auto& c : cases) {
    testsupport::TempDir tree;
    SetLinuxInfoRoot(tree.path().c_str());
    tree.Write("sys/devices/system/cpu/online", "0-1\n");
    tree.Write("sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", "performance\n");
    if (c.text) tree.Write("sys/devices/system/cpu/cpu1/cpufreq/scaling_governor", c.text);
    PowerSchemesManager m;
    const std::vector<Row> rows = Rows(m);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, c.name) << c.name;
    EXPECT_EQ(rows[1].id, c.id) << c.name;
  }
}

TEST_F(PowerSchemesTest, NoSysfsAtAll) {
  SetLinuxInfoRoot((dir / "nothing").c_str());
  PowerSchemesManager m;
  // The first single reading leaves the target empty until the next refresh.
  EXPECT_EQ(m.GetActiveText("x").Len(), 0);
  m.Update();
  EXPECT_EQ(m.GetActiveText("OS Power Scheme ....: ").Str(),
            std::string("OS Power Scheme ....: Unknown Scheme - 'performance' is recommended\n"));
  EXPECT_EQ(m.GetSuggestionText().Str(),
            std::string("The current power scheme is 'Unknown Scheme' - 'performance' is recommended."));
  const std::vector<Row> rows = Rows(m);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cpu, -1);
  EXPECT_EQ(rows[0].id, PSID_UNKNOWN);
  EXPECT_EQ(m.GetActiveText(nullptr).Str(), std::string("Unknown Scheme - 'performance' is recommended\n"));
}

TEST_F(PowerSchemesTest, UpdateFollowsTheOnlineCpus) {
  Online("0\n");
  Governor(0, "performance\n");
  Governor(1, "powersave\n");
  PowerSchemesManager m;
  EXPECT_EQ(Rows(m).size(), 1u);
  Online("0-1\n");
  EXPECT_EQ(Rows(m).size(), 1u);  // readers do not refresh
  m.Update();
  EXPECT_EQ(Rows(m).size(), 2u);
  const std::string text = m.GetActiveText("").Str();
  EXPECT_EQ(text, "cpu 0 (1/2): performance\ncpu 1 (2/2): powersave - 'performance' is recommended\n");
}

TEST_F(PowerSchemesTest, LinuxInfoReads) {
  tString text("kept");
  EXPECT_FALSE(GetLinuxInfo("/proc/missing", text));
  EXPECT_STREQ(text.Str(), "kept");
  dir.Write("etc/issue", std::string("  Distro 1\n\\l \n  \0hidden", 24));
  EXPECT_TRUE(GetLinuxInfo("/etc/issue", text));
  EXPECT_STREQ(text.Str(), "kept  Distro 1\n\\l \n");  // spaces trimmed at both ends of the whole text
  tString empty;
  dir.Write("etc/empty", "");
  EXPECT_TRUE(GetLinuxInfo("/etc/empty", empty));
  EXPECT_EQ(empty.Len(), 0);
  // A file that is not small is read only up to the limit.
  dir.Write("proc/huge", std::string(kLinuxInfoLimit + 5000, 'z'));
  tString huge;
  EXPECT_TRUE(GetLinuxInfo("/proc/huge", huge));
  EXPECT_EQ(huge.Len(), kLinuxInfoLimit);
}

TEST_F(PowerSchemesTest, ReadersDuringUpdates) {
  EightCpus("powersave\n");
  PowerSchemesManager m;
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i)
    readers.emplace_back([&] {
      while (!stop) {
        tString text = m.GetActiveText("x");
        EXPECT_NE(text.Len(), 0);
        m.GetSuggestionText();
        m.IsOnTarget();
        Rows(m);
      }
    });
  for (int round = 0; round < 200; ++round) {
    Online(round % 2 ? "0-7\n" : "0-3\n");
    m.Update();
  }
  stop = true;
  for (std::thread& t : readers) t.join();
}

}  // namespace
