// The call profile, its report and instruction accounting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib_base/memacct.h"
#include "lib_base/quitexception.h"
#include "lib_base/threads.h"
#include "quiet_client.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/env/fcslist.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"

namespace {

TEST(ProfileTest, CallsAccumulatePerFunctionAndPerCallingPlace) {
  tFCSList list;
  list.FunctionCall("A.PRG", "F", 10, 0.5, "MAIN (A.PRG)", 0, 0);
  tFunctionCallStat* f = list.Find("F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->calls, 1);
  EXPECT_EQ(f->total, 0.5);
  EXPECT_EQ(f->longest, 0.5);
  list.FunctionCall("B.PRG", "F", 10, 1.5, "MAIN (A.PRG)", 0, 100);  // same place
  list.FunctionCall("A.PRG", "F", 11, 0.25, "MAIN (A.PRG)", 0, 0);   // another line
  list.FunctionCall("A.PRG", "F", 10, 0.25, "OTHER (A.PRG)", 0, 0);  // another caller
  list.FunctionCall("A.PRG", "F", 12, 0.25, nullptr, 0, 0);          // no caller
  EXPECT_EQ(f->calls, 5);
  EXPECT_EQ(std::string(f->program.Str()), "A.PRG") << "the program of the first call";
  EXPECT_DOUBLE_EQ(f->total, 2.75);
  EXPECT_EQ(f->longest, 1.5);
  EXPECT_EQ(f->memory, 100);
  std::vector<std::string> keys;
  for (int i = 0; i < f->places.Count(); ++i) keys.push_back(f->places[i]->key.Str());
  EXPECT_EQ(keys, (std::vector<std::string>{"#NULL#:12", "MAIN (A.PRG):10", "MAIN (A.PRG):11", "OTHER (A.PRG):10"}));
  tFunctionCallLineStat* shared = f->places[1];
  EXPECT_EQ(shared->calls, 2);
  EXPECT_DOUBLE_EQ(shared->total, 2.0);
  EXPECT_EQ(shared->longest, 1.5);
  EXPECT_EQ(list.counts[0], 5);
  EXPECT_DOUBLE_EQ(list.times[0], 2.75);
  // Kinds outside 0 to 3 touch no total; names stay in byte order.
  list.FunctionCall("Internal", "ALEN", 1, 1, "x", 9, 0);
  list.FunctionCall("Internal", "B", 1, 1, "x", 1, 0);
  EXPECT_EQ(list.counts[1], 1);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]->function.Str());
  EXPECT_EQ(names, (std::vector<std::string>{"ALEN", "B", "F"}));
  // A long caller is cut so that the key keeps to 254 characters.
  list.FunctionCall("A.PRG", "G", 123, 0, std::string(400, 'c').c_str(), 0, 0);
  EXPECT_EQ(list.Find("G")->places[0]->key.Len(), 254);
}

TEST(ProfileTest, AMemoryMarkNeedsMoreThan32KBOfGrowth) {
  tFCSList list;
  // The memory in use reads 0 here: the last mark decides.
  list.lastMark = -32768;
  list.FunctionCall("A.PRG", "F", 1, 0, "C", 0, 0);
  EXPECT_EQ(list.memoryMarks.Count(), 0);
  list.lastMark = -32769;
  list.FunctionCall("A.PRG", "F", 2, 0, nullptr, 0, 0);
  ASSERT_EQ(list.memoryMarks.Count(), 1);
  EXPECT_EQ(std::string(list.memoryMarks[0]->caller.Str()), "NULL");
  EXPECT_EQ(list.memoryMarks[0]->line, 2);
  EXPECT_EQ(list.lastMark, 0);
}

TEST(ProfileTest, OrderingsByNameTimeAndCount) {
  tFCSList list;
  list.FunctionCall("P", "SLOW", 1, 2.0, "x", 0, 0);
  for (int i = 0; i < 10; ++i) list.FunctionCall("P", "BUSY", 1, 1.0, "x", 0, 0);
  list.FunctionCall("P", "ABC", 1, 0.5, "x", 0, 0);
  auto sorted = [&](int (*compare)(void*, void*, void*)) {
    std::vector<tFunctionCallStat*> items(list.Items(), list.Items() + list.Count());
    tFCSList::QuickSort(items.data(), 0, static_cast<int>(items.size()) - 1, nullptr, compare);
    std::vector<std::string> names;
    for (tFunctionCallStat* f : items) names.push_back(f->function.Str());
    return names;
  };
  EXPECT_EQ(sorted(tFCSList::Compare), (std::vector<std::string>{"ABC", "BUSY", "SLOW"}));
  EXPECT_EQ(sorted(tFCSList::CompareElapTime), (std::vector<std::string>{"SLOW", "BUSY", "ABC"}));
  EXPECT_EQ(sorted(tFCSList::CompareCallCnt).front(), "BUSY");
  std::vector<tFunctionCallStat*> holes{list[0], nullptr};
  EXPECT_TRUE(CatchAssert([&] { tFCSList::QuickSort(holes.data(), 0, 1, nullptr, tFCSList::Compare); }));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProfileTest, TheReportGoesToItsFileSortedAsAsked) {
  testsupport::TempDir folder;
  const std::string report = folder.path() + "/profile.txt";
  const struct {
    int sort;
    const char* title;
    const char* first;
  } cases[] = {
      {3, "\n--- CALLS DETAILED INFO ( SORT BY CALL COUNT ) ---\n\n", "BUSY"},
      {2, "\n--- CALLS DETAILED INFO ( SORT BY ELAPSED TIME ) ---\n\n", "SLOW"},
      {1, "\n--- CALLS DETAILED INFO ( SORT BY NAME ) ---\n\n", "BUSY"},
      {7, "\n--- CALLS DETAILED INFO ( NO SORT ) ---\n\n", "BUSY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    std::remove(report.c_str());
    const std::string ini = folder.path() + "/srv.ini";
    std::ofstream(ini) << "[ENV]\nLOGPROFILERPATH=" << report << "\nSORTPROFILER=" << c.sort << "\n";
    tPublicEnv app;
    app.serverName = "ENV";
    app.OpenIni(ini.c_str(), "ENV");
    app.setLogProfile(1);
    app.getFCSList().FunctionCall("P.PRG", "SLOW", 3, 2.0, "MAIN", 0, 0);
    for (int i = 0; i < 10; ++i) app.getFCSList().FunctionCall("P.PRG", "BUSY", 4, 1.0, "MAIN", 0, 0);
    app.ShowLogProfile("JOB", nullptr, nullptr);
    const std::string text = ReadAll(report);
    EXPECT_NE(text.find("\n--- BEGIN JOB PROFILER ( THREAD ["), std::string::npos);
    EXPECT_NE(text.find(c.title), std::string::npos) << text;
    const size_t title = text.find(c.title);
    EXPECT_EQ(text.find("\nCALL ", title), text.find(std::string("\nCALL ") + std::string(25 - strlen(c.first), ' ') + c.first, title));
    char line[200];
    snprintf(line, sizeof line, "\nCALL %25s (%15s) C %8i T %9.3f M %9.3f D %i\n", "BUSY", "P.PRG", 10, 10.0, 1.0, 0);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("\nTotal User APO Calls              11 Timer     12.000 s.\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Total Instrvar Calls"), std::string::npos);
    EXPECT_NE(text.find("\n--- END JOB PROFILER ---\n"), std::string::npos);
    // The list keeps its name order.
    EXPECT_EQ(std::string(app.getFCSList()[0]->function.Str()), "BUSY");
  }
}

TEST(InstructionTest, TheAdministratorsKillEndsEvenALoopStep) {
  const struct {
    bool connection;
    unsigned char light;
    const char* reason;
  } cases[] = {
      {true, 1, "Connection terminated by the administrator."},
      {false, 0, "Process terminated by the administrator."},
  };
  for (const auto& c : cases) {
    testhooks::Clear();
    tPublicEnv app;
    if (c.connection)
      app.killed = 1;
    else
      app.appKilled = 1;
    bool quit = false;
    try {
      app.CheckInstrCall(c.light);
    } catch (tQuitException* e) {
      delete e;
      quit = true;
    }
    EXPECT_TRUE(quit);
    EXPECT_TRUE(app.IsQuitting());
    std::string printed;
    for (const std::string& p : testhooks::Prints()) printed += p;
    EXPECT_NE(printed.find(c.reason), std::string::npos) << printed;
  }
  // Being deleted, nothing is checked.
  tPublicEnv gone;
  gone.killed = 1;
  gone.SetDeleting(1);
  gone.CheckInstrCall(0);
}

TEST(InstructionTest, TheThreadMemoryLimitEndsAndTheWarningStepsUp) {
  constexpr unsigned long long kMiB = 1048576;
  {
    testhooks::Clear();
    tPublicEnv app;
    app.getThreadMemLimit() = 2 * kMiB;
    app.peakMemory = 3 * kMiB;
    app.CheckInstrCall(1);  // a loop step checks no memory
    bool quit = false;
    try {
      app.CheckInstrCall(0);
    } catch (tQuitException* e) {
      delete e;
      quit = true;
    }
    EXPECT_TRUE(quit);
    std::string printed;
    for (const std::string& p : testhooks::Prints()) printed += p;
    EXPECT_NE(printed.find("Thread Memory Limit EXCEEDED   2.00 MB ( 3145728 Bytes )"), std::string::npos) << printed;
  }
  for (unsigned long long step : {10 * kMiB, 0ULL}) {
    testhooks::Clear();
    tPublicEnv app;
    app.getThreadMemWarning() = 100 * kMiB;
    app.settings.threadMemStep = step;
    app.peakMemory = static_cast<long long>(101 * kMiB);
    app.CheckInstrCall(0);
    EXPECT_EQ(app.getThreadMemWarning(), step ? 110 * kMiB : 0);
    app.CheckInstrCall(0);  // 101 MiB is below the next level
    size_t warnings = 0;
    for (const std::string& p : testhooks::Prints())
      if (p.find("WARNING - THREAD MEMORY UP TO 100.00 MB ( 105906176 Bytes )") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_FALSE(app.IsQuitting()) << "a warning does not end the application";
  }
  // No limit never ends it.
  tPublicEnv app;
  app.peakMemory = 1LL << 40;
  app.CheckInstrCall(0);
}

TEST(InstructionTest, AServerShuttingDownEndsTheApplicationOnce) {
  tThreadList registry;
  registry.clear();
  tThreadList* saved = glbThreadList;
  glbThreadList = &registry;
  testhooks::Clear();
  tPublicEnv app;
  int quits = 0;
  for (int step = 0; step < 2; ++step) {
    try {
      app.CheckInstrCall(1);
    } catch (tQuitException* e) {
      delete e;
      ++quits;
    }
  }
  glbThreadList = saved;
  EXPECT_EQ(quits, 2) << "every step ends while the server shuts down";
  EXPECT_TRUE(app.IsQuitting());
  // Reported once: the second step finds the application already quitting.
  size_t reports = 0;
  for (const std::string& p : testhooks::Prints())
    if (p.find("Application Server is Shutting Down.") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1u);
}

// A session of its own thread whose connection counts its traffic.
class ThreadApp : public tPublicEnv {
 public:
  int ThreadType() override { return 1; }
  unsigned long ThreadStackSize() override { return 262144; }
};

class CountingSession : public QuietClient {
 public:
  tConnection* Connection() override { return connected ? &connection : nullptr; }
  tConnection connection;
  bool connected = true;
};

TEST(ProfileTest, TheHeaderNamesTheDatabaseMemoryAndConnectionWhenKnown) {
  testsupport::TempDir folder;
  const std::string report = folder.path() + "/profile.txt";
  const std::string ini = folder.path() + "/srv.ini";
  std::ofstream(ini) << "[ENV]\nLOGPROFILERPATH=" << report << "\n";
  CountingSession session;
  session.connection.iosIn = 3;
  session.connection.bytesIn = 300;
  session.connection.peakBytesIn = 200;
  session.connection.iosOut = 4;
  session.connection.bytesOut = 4000;
  session.connection.peakBytesOut = 1500;
  const bool accounting = vekGetMemUsedActived();
  const struct {
    bool full;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full ? "everything known" : "nothing known");
    std::remove(report.c_str());
    ThreadApp threaded;
    tPublicEnv plain;
    tPublicEnv& app = c.full ? static_cast<tPublicEnv&>(threaded) : plain;
    app.serverName = "ENV";
    app.OpenIni(ini.c_str(), "ENV");
    app.setLogProfile(1);
    vekSetMemUsedActived(c.full);
    if (c.full) {
      app.dbThread = "7";
      app.dbVersion = "3.1";
      app.dbArch = "x64";
      app.dbSo = "libdb.so";
      app.peakMemory = 123456;
    }
    session.connected = c.full;
    app.ShowLogProfile("JOB", &session, "[extra]\n");
    vekSetMemUsedActived(accounting);
    const std::string text = ReadAll(report);
    const struct {
      const char* line;
      bool shown;
    } lines[] = {
        {"[extra]\n[program: ", true},
        {"]\n[dbthread: 7]\n[dbversion: 3.1]\n[dbarch: x64]\n[dbso: libdb.so]\n[remark: ", c.full},
        {"[dbapibuild: ", false},
        {"[dbthread: ", c.full},
        {"[memory: ", c.full},
        {"]\n[peak memory: 123456 bytes]\n[stack: 262144 bytes]\n", c.full},
        {"\n\n[conn_ios_in: 3]\n[conn_bytes_in: 300]\n[conn_peakbytes_in: 200]\n[conn_ios_out: 4]\n"
         "[conn_bytes_out: 4000]\n[conn_peakbytes_out: 1500]\n\n\n---",
         c.full},
        {"[conn_ios_in: ", c.full},
    };
    for (const auto& l : lines) EXPECT_EQ(text.find(l.line) != std::string::npos, l.shown) << l.line << "\n" << text;
  }
}

}  // namespace
