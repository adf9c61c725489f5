#include "vm/server/srvreports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/memstream.h"
#include "lib_base/threads.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "thread_helpers.h"
#include "vm/server/initglbs.h"
#include "vm/values/instrvar.h"
#include "vm/env/rpomanager.h"
#include "vm/values/varlist.h"

namespace {

using testsupport::TempDir;

const char kMemInfo[] =
    "MemTotal:       16315060 kB\n"
    "MemFree:         1033416 kB\n"
    "MemAvailable:    9000000 kB\n"
    "Buffers:          600000 kB\n"
    "Active:          7000000 kB\n"
    "Active(anon):    3000000 kB\n"
    "Inactive:        5000000 kB\n"
    "SwapTotal:       2097148 kB\n"
    "SwapFree:        2097148 kB\n";

// A session's application: it writes one monitor record.
class SessionApp : public tThreadApp {
 public:
  const char* clName() override { return "tSessionApp"; }
  bool getMonitorInfo(TMemoryStream* out, bool) override {
    out->WriteVEKString("ana", -1);
    out->WriteVEKString("desk-7", -1);
    out->WriteVEKHandleT(4242, -1);
    out->WriteVEKString("", -1);
    out->WriteVEKString("MAINMENU", -1);
    out->WriteVEKString("PROD", -1);
    out->WriteVEKString(login.c_str(), -1);
    out->WriteVEKString("00:10:00", -1);
    out->WriteVEKInt(1234, -1);
    out->WriteVEKInt(56, -1);
    out->WriteVEKString("night shift", -1);
    out->WriteVEKUint(memory, -1);
    out->WriteVEKString("S-1", -1);
    out->WriteVEKInt(9, -1);
    out->WriteVEKString("kind", -1);
    out->WriteVEKString("", -1);
    return true;
  }
  void SendUserMsg(tString&) override {}
  void ClearUserMsgList() override {}
  void DoAppKill() override {}
  void DoKill() override {}
  tString ComputerName() override { return tString("desk-7"); }
  tString UserName() override { return tString("ana"); }
  void Terminate(bool) override {}

  std::string login = "17/12/2026 09:00:00\n";
  unsigned memory = 2048;
};

class SessionThread : public FnThread {
 public:
  SessionThread(tThreadList* registry, SessionApp* app)
      : FnThread(registry, FnThread::UntilStopped, ttWThread), app(app) {
    SetMonitorEnabled(true);
  }
  tThreadApp* GetSockApp() override { return app; }
  SessionApp* app;
};

class FiguredMap : public tAppMap, public tAppMapStatus {
 public:
  bool GetApoInfo(const char*, long double*, eBuildType*, eBinaryType*, int*, int*, int*) override { return false; }
  bool ReadApo(const char*, int, void*) override { return false; }
  bool DeleteApo(const char*) override { return false; }
  void GetStatusFigures(tAppMapFigures& f) override {
    f.users = 3;
    f.memUsed = 3 * 1048576.0 / 2;
    f.apoFileName = "/srv/apo/default.rpo";
    f.symTabBytes = 1048576.0 / 4;
    f.codeCacheBytes = 2 * 1048576.0;
  }
};

// Appends rows [name, count, bytes] (or a malformed row) to an array.
void AddRow(tVarList* rows, const char* name, double bytes, int values = 3) {
  auto* row = new tVarList();
  *rows->newEle() = row;
  *row->newEle() = tString(name);
  if (values > 1) *row->newEle() = 1.0;
  if (values > 2) *row->newEle() = bytes;
  if (values > 3) *row->newEle() = 7.0;
}

void TableRows(tVarList* x, tVarList* a, unsigned long long& tables, unsigned long long& keysX,
               unsigned long long& keysA) {
  AddRow(x, "alpha", 1024);
  AddRow(x, "beta", 3072);
  AddRow(x, "*NumKeys", 100000);
  AddRow(x, "*GT_Total*", 10240);
  AddRow(x, "broken", 99999, 2);
  AddRow(x, "wide", 99999, 4);
  AddRow(a, "gamma", 2048);
  AddRow(a, "*GT_Total*", 55555);
  AddRow(a, "*NumTables", 0);
  tables = 2;
  keysX = 3;
  keysA = 1;
}

// A process whose /proc, /sys and /etc are a test tree.
class SrvReportsTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    SetLinuxInfoRoot(root.path().c_str());
  }
  void TearDown() override {
    SetLinuxInfoRoot(nullptr);
    glbs = nullptr;
  }
  // Checks that the parts appear in this order and returns where the last ends.
  static void InOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
      const size_t found = text.find(part, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: [" << part << "] in\n" << text;
      at = found + part.size();
    }
  }
  std::string Status(InitGlbs& init) {
    tString report;
    init.GetAVGService(report);
    return report.Str();
  }
  TempDir root;
};

TEST_F(SrvReportsTest, MemoryLines) {
  const struct {
    const char* meminfo;  // null: no file
    const char* lines;
  } cases[] = {
      {kMemInfo,
       "MemTotal:       16315060 kB\t\tMemFree:         1033416 kB\t\t\n"
       "Active:          7000000 kB\t\tInactive:        5000000 kB\t\t\n"
       "SwapTotal:       2097148 kB\t\tSwapFree:        2097148 kB\t\t\n"},
      {"MemTotal: 1 kB\nMemFree: 2 kB\nHighTotal: 3 kB\n",
       "MemTotal: 1 kB\t\tMemFree: 2 kB\t\t\nHighTotal: 3 kB\t\t\n"},
      {"MemTotalX: 1 kB\n\nLowFree: 4 kB", "LowFree: 4 kB\t\t\n"},
      {"", ""},
      {nullptr, "*** Unable to obtain global memory info ***\n"},
  };
  for (const auto& c : cases) {
    TempDir tree;
    SetLinuxInfoRoot(tree.path().c_str());
    if (c.meminfo) tree.Write("proc/meminfo", c.meminfo);
    InitGlbs init;
    tString report("before\n");
    init.GetOSMemory(report);
    EXPECT_EQ(std::string(report.Str()), std::string("before\n") + c.lines);
  }
}

TEST_F(SrvReportsTest, OperatingSystemReport) {
  root.Write("etc/issue", "Distro 12 \\n \\l\n\n");
  root.Write("proc/version", "Linux version 6.1.0 (gcc)\n");
  root.Write("sys/devices/system/cpu/online", "0-1\n");
  root.Write("sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", "performance\n");
  root.Write("sys/devices/system/cpu/cpu1/cpufreq/scaling_governor", "ondemand\n");
  {
    InitGlbs init;
    tString report;
    init.GetOSDetails(report);
    EXPECT_EQ(std::string(report.Str()),
              "Distro 12 \\n \\l\t\t\n"
              "Linux version 6.1.0 (gcc)\n"
              "OS Power Scheme ....: cpu 0 (1/2): performance\n"
              "OS Power Scheme ....: cpu 1 (2/2): ondemand - 'performance' is recommended\n");
  }

  // Nothing of the system readable: two starred lines and the power-scheme line.
  SetLinuxInfoRoot((root / "none").c_str());
  InitGlbs bare;
  tString empty;
  bare.GetOSDetails(empty);
  EXPECT_EQ(std::string(empty.Str()),
            "*** Unable to obtain LINUX distribution information ***\n"
            "*** Unable to obtain LINUX version information ***\n"
            "OS Power Scheme ....: Unknown Scheme - 'performance' is recommended\n");
  // No manager at all.
  IPowerSchemesManager* kept = bare.pPowerSchemes;
  bare.pPowerSchemes = nullptr;
  tString without;
  bare.GetOSDetails(without);
  EXPECT_NE(std::string(without.Str()).find("*** Power schemes management unavailable for this OS version ***\n"),
            std::string::npos);
  bare.pPowerSchemes = kept;
}

TEST_F(SrvReportsTest, PowerSchemeRowsThroughInitGlbs) {
  root.Write("sys/devices/system/cpu/online", "4-6\n");
  for (int cpu = 4; cpu <= 6; ++cpu)
    root.Write("sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor", "powersave\n");
  InitGlbs init;
  tInstrVar value;
  tInstrVar* p = &value;
  EXPECT_EQ(init.GetPowerSchemeActiveInformation(p), 3);
  tVarList* rows = value.get_tVarList();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->Count(), 3);
  tVarList* last = rows->Get(2)->get_tVarList();
  EXPECT_STREQ(last->Get(0)->get_tString().Str(), "powersave");
  EXPECT_EQ(last->Get(1)->get_vekdouble(), 6.0);
  EXPECT_EQ(last->Get(2)->get_vekdouble(), 6.0);
}

TEST_F(SrvReportsTest, FreeFunctionsBeforeAndAfterGlbs) {
  root.Write("proc/meminfo", "MemFree: 2 kB\n");
  ASSERT_EQ(glbs, nullptr);
  for (void (*report)(tString&) : {GetServerAvgInfo, GetServerOSInfo, GetServerMemoryInfo}) {
    tString text("x");
    report(text);
    EXPECT_STREQ(text.Str(), "x*** NOT AVAILABLE ***\n");
  }
  InitGlbs init;
  glbs = &init;
  tString text;
  GetServerMemoryInfo(text);
  EXPECT_STREQ(text.Str(), "MemFree: 2 kB\t\t\n");
  tString status;
  GetServerAvgInfo(status);
  EXPECT_NE(std::string(status.Str()).find("Total Thread Count"), std::string::npos);
  tString os;
  GetServerOSInfo(os);
  EXPECT_NE(std::string(os.Str()).find("OS Power Scheme ....: "), std::string::npos);
}

TEST_F(SrvReportsTest, StatusReportSectionsInOrder) {
  root.Write("proc/meminfo", kMemInfo);
  InitGlbs init;
  init.Ok(nullptr);
  FiguredMap map;
  tManagerRpo::allmaps.Add(&map);
  imapVList->Add("box", "12345");  // 5 + 3 + 224 bytes
  glbVList->Add("v1", "abc");
  glbVList->Add("v2", "");
  tcpVList->Add("c", "d");
  pGlbQManager->lines.AddString("queue ORDERS items 4");
  pGlbQManager->lines.AddString("");
  pGlbSManager->lines.AddString("stack UNDO items 1");
  LS_hashID->rows = TableRows;
  tMemoryMonitor monitor;
  monitor.started = true;
  init.pMemoryMonitor = &monitor;

  SessionApp app;
  SessionThread session(glbThreadList, &app);
  FnThread job(glbThreadList, FnThread::UntilStopped, ttJobThread);
  unsigned sessionId = 0, jobId = 0;
  ASSERT_TRUE(session.Resume(rmWaitStarted, sessionId));
  ASSERT_TRUE(job.Resume(rmWaitStarted, jobId));

  const unsigned before = dplCounter.load();
  const std::string report = Status(init);
  char sessionLine[128];
  snprintf(sessionLine, sizeof sessionLine, "[%10u][%12.3f Kb]", 4242u, 2.0);
  char processLine[256];
  snprintf(processLine, sizeof processLine, "[%10u][%12.3f Kb][%15s][%15s][]\n", jobId, 0.0, ThreadTypeStr(ttJobThread),
           "tWThreadBase");
  char header[64];
  snprintf(header, sizeof header, "\n----------- Detailed Process List ---- (*%u)\n", before + 1);
  char total[128];
  snprintf(total, sizeof total, "[%10s][%12.3f Kb][Num: %-10d]\n", "TOTAL", 2.0, 1);
  char processTotal[128];
  snprintf(processTotal, sizeof processTotal, "\n[%10s][%12.3f Kb][Num: %-10d][%15s][]\n", "TOTAL", 0.0, 1, "");
  InOrder(report, {"\n-------------- APO Map List ---------------\n",
                   "Users [03] MAP [1.50 MB.] APO [/srv/apo/default.rpo] SYM [0.25 MB.] CODECACHE [2.00 MB.]\n",
                   "\n----------- Total Thread Count ------------\n",
                   "Total Threads ... 2\n",
                   "\n----------- Detailed Thread List ----------\n",
                   std::string(sessionLine) +
                       "\tana\tdesk-7\t\tMAINMENU\tPROD\t17/12/2026 09:00:00\t00:10:00\t1234\t56\tS-1\t[night shift]\n",
                   std::string("\n") + total,
                   header,
                   processLine,
                   processTotal,
                   "\n----------- Global List Info --------------\n",
                   "                 IMAP Glb List ...        0.227 kB. Count 1\n",
                   "             Variable Glb List ...        0.444 kB. Count 2\n",
                   "              Session Glb List ...        0.000 kB. Count 0\n",
                   "SymTab List ... ",
                   "                  TCP Glb List ... Count 1\n",
                   "\n----------- Global Stack Info --------------\n",
                   "stack UNDO items 1\n",
                   "\n----------- Global Queue Info --------------\n",
                   "queue ORDERS items 4\n\n",
                   "\n----------- Global File Queue Info --------------\n",
                   "\n----------- Global Table and Hash Map Info --------------\n",
                   "                Global Table X ...        4.000 Kb.\tKeys X: 3\n",
                   "                Global Table A ...        2.000 Kb.\tKeys A: 1\n",
                   "        Total (X + A + extras) ...       16.000 Kb.\tNum Tables: 2\n",
                   "                 IntClass List ...        0.000 Kb. Count ",
                   "                  IntFunc List ...        0.000 Kb. Count ",
                   "                  APPMAP Array ...        0.000 Kb. Count 1\n",
                   "\n\n----------- SmartHeap Pools Info ----------\n\n",
                   "\n----------- OS Memory Summary -------------\n",
                   "MemTotal:       16315060 kB\t\t",
                   "\n----------- APP Memory Summary ------------\n",
                   "        Server Memory Capacity ...    32768.000 MB.\n",
                   "      Service Addressed Memory ...        0.000 MB.\n",
                   "       Service Resident Memory ...        0.000 MB.\n\n",
                   "\n (Turn on DebugThreadUsedMemory to see more detailed information of allocation)\n"});
  EXPECT_EQ(report.rfind("\n (Turn on"), report.size() - 81);
  EXPECT_EQ(report.find("Service Memory LIMIT"), std::string::npos);
  EXPECT_EQ(report.find("*** EMPTY ***"), std::string::npos);

  // The next report numbers its process list one higher.
  const std::string again = Status(init);
  snprintf(header, sizeof header, "\n----------- Detailed Process List ---- (*%u)\n", before + 2);
  EXPECT_NE(again.find(header), std::string::npos);

  session.Terminate(false);
  job.Terminate(false);
  session.done.Wait();
  job.done.Wait();
  tManagerRpo::allmaps.Destroy();
  init.pMemoryMonitor = nullptr;
  pGlbQManager->lines.ClearList();
  pGlbSManager->lines.ClearList();
}

TEST_F(SrvReportsTest, SessionFieldsAsGiven) {
  InitGlbs init;
  const struct {
    std::string login;
    unsigned memory;
    const char* shown;
  } cases[] = {
      {"", 0, "       0.000 Kb]\tana\tdesk-7\t\tMAINMENU\tPROD\t\t00:10:00\t"},
      {"x", 1536, "       1.500 Kb]\tana\tdesk-7\t\tMAINMENU\tPROD\t\t00:10:00\t"},
      {"09:00\n", 4294967295u, "4194303.999 Kb]\tana\tdesk-7\t\tMAINMENU\tPROD\t09:00\t00:10:00\t"},
  };
  for (const auto& c : cases) {
    SessionApp app;
    app.login = c.login;
    app.memory = c.memory;
    SessionThread session(glbThreadList, &app);
    unsigned id = 0;
    ASSERT_TRUE(session.Resume(rmWaitStarted, id));
    const std::string report = Status(init);
    EXPECT_NE(report.find(c.shown), std::string::npos) << c.login << "\n" << report;
    session.Terminate(false);
    session.done.Wait();
  }
}

TEST_F(SrvReportsTest, WhatIsMissingDropsItsSection) {
  InitGlbs init;
  const std::string report = Status(init);
  // No map, no session, no process, no monitor.
  InOrder(report, {"\n-------------- APO Map List ---------------\n*** EMPTY ***\n",
                   "\n----------- Total Thread Count ------------\n                 Total Threads ... 0\n"
                   "\n----------- Global List Info --------------\n"});
  EXPECT_EQ(report.find("Detailed"), std::string::npos);
  EXPECT_EQ(report.find("APP Memory Summary"), std::string::npos);

  // A registry that is stopping: the starred line and no thread lists.
  tThreadList* registry = glbThreadList;
  registry->clear();
  const std::string late = Status(init);
  EXPECT_NE(late.find("\n----------- Total Thread Count ------------\n*** GLOBAL THREAD LIST NOT AVAILABLE\n"
                      "\n----------- Global List Info"),
            std::string::npos)
      << late;
  glbThreadList = nullptr;
  tSymTab* names = symTab;
  symTab = nullptr;
  tGlobalList* tcp = tcpVList;
  tcpVList = nullptr;
  const std::string gone = Status(init);
  EXPECT_NE(gone.find("*** GLOBAL THREAD LIST NOT AVAILABLE\n"), std::string::npos);
  EXPECT_EQ(gone.find("SymTab List"), std::string::npos);
  EXPECT_EQ(gone.find("TCP Glb List"), std::string::npos);
  glbThreadList = registry;
  symTab = names;
  tcpVList = tcp;
}

TEST_F(SrvReportsTest, ApplicationMemoryLimitLine) {
  const struct {
    bool started;
    bool ended;
    double serverLimit;
    const char* limitLine;  // null: no LIMIT line; "": no section
  } cases[] = {
      {true, false, 0, nullptr},
      {true, false, 33554432, nullptr},
      {true, false, 1048576, "          Service Memory LIMIT ...     1024.000 MB.\n"},
      {false, false, 1048576, ""},
      {true, true, 1048576, ""},
  };
  for (const auto& c : cases) {
    InitGlbs init;
    tMemoryMonitor monitor;
    monitor.started = c.started;
    monitor.ended = c.ended;
    monitor.serverLimit = c.serverLimit;
    init.pMemoryMonitor = &monitor;
    const std::string report = Status(init);
    const bool section = report.find("APP Memory Summary") != std::string::npos;
    EXPECT_EQ(section, !(c.limitLine && !*c.limitLine)) << c.serverLimit;
    if (c.limitLine && *c.limitLine)
      InOrder(report, {"Server Memory Capacity ...    32768.000 MB.\n", c.limitLine, "Service Addressed Memory"});
    else
      EXPECT_EQ(report.find("Service Memory LIMIT"), std::string::npos) << c.serverLimit;
    init.pMemoryMonitor = nullptr;
  }
}

TEST_F(SrvReportsTest, ThePoolHeaderFollowsTheIniKey) {
  TempDir ini;
  const std::string path = ini.Write("server.ini", "[General]\nShowSmartheapPoolInfo=0\n");
  InitGlbs init;
  init.Init(path.c_str(), nullptr);
  EXPECT_EQ(Status(init).find("SmartHeap"), std::string::npos);
}

TEST_F(SrvReportsTest, ShutdownPrintsTheStatusReportUnlessOneApplicationRuns) {
  for (bool oneApplication : {false, true}) {
    testhooks::Clear();
    lGLB_AppCLRun = oneApplication;
    { InitGlbs init; }
    lGLB_AppCLRun = false;
    bool printed = false;
    for (const std::string& p : testhooks::Prints())
      printed |= p.find("\n----------- Total Thread Count ------------\n") != std::string::npos;
    EXPECT_EQ(printed, !oneApplication);
  }
}

TEST_F(SrvReportsTest, ReportsOnSeveralThreadsDuringUpdates) {
  root.Write("proc/meminfo", kMemInfo);
  root.Write("sys/devices/system/cpu/online", "0-3\n");
  for (int cpu = 0; cpu < 4; ++cpu)
    root.Write("sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor", "powersave\n");
  InitGlbs init;
  glbs = &init;
  std::atomic<bool> stop{false};
  std::vector<std::thread> askers;
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&, i] {
      while (!stop) {
        tString text;
        if (i % 2)
          GetServerAvgInfo(text);
        else
          GetServerOSInfo(text);
        EXPECT_NE(text.Len(), 0);
        tInstrVar value;
        tInstrVar* p = &value;
        init.GetPowerSchemeActiveInformation(p);
      }
    });
  for (int round = 0; round < 100; ++round) init.pPowerSchemes->Update();
  stop = true;
  for (std::thread& t : askers) t.join();
}

}  // namespace
