#include "vm/server/srvreports.h"

#include <cstring>

#include "lib_base/dblround.h"
#include "lib_base/hosthooks.h"
#include "lib_base/memacct.h"
#include "lib_base/memstream.h"
#include "lib_base/symtab.h"
#include "lib_base/threads.h"
#include "lib_base/vektr.h"
#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/server/initglbs.h"
#include "vm/values/instrvar.h"
#include "vm/env/rpomanager.h"
#include "vm/server/threadmonitor.h"
#include "vm/values/varlist.h"

std::atomic<unsigned> dplCounter{0};

namespace {

// 32 GiB in kilobytes: the capacity shown when the system gives no limit.
constexpr double kDefaultCapacityKb = 33554432.0;

// "\n----------- " + translated title + the section's closing run.
void Header(tString& report, const char* title, const char* closing) {
  report += "\n----------- ";
  report += vekTr(title);
  report += closing;
}

void Starred(tString& report, const char* text) {
  report += "*** ";
  report += vekTr(text);
  report += " ***\n";
}

// A text read from a stream, in a buffer of its own (the stream reuses its).
tString ReadText(TMemoryStream& in) {
  const tString& s = in.ReadVEKString(-1, false);
  return tString(s.Str(), 0, static_cast<unsigned long>(s.Len()));
}

void AppendTabbed(tString& report, const tString& text) {
  report += "\t";
  report += text;
}

void SessionSection(tString& report, int& sessions) {
  TMemoryStream users;
  sessions = _GetUsers(false, &users, true);
  if (sessions <= 0) return;
  Header(report, "Detailed Thread List", " ----------\n");
  users.Position(0);
  unsigned long long sum = 0;
  tString part;
  for (int i = 0; i < sessions; ++i) {
    const tString user = ReadText(users);
    const tString computer = ReadText(users);
    const unsigned id = users.ReadVEKHandleT(-1, false);
    const tString kindText = ReadText(users);
    const tString mainName = ReadText(users);
    const tString environment = ReadText(users);
    const tString login = ReadText(users);
    const tString connected = ReadText(users);
    const int instructions = users.ReadVEKInt(-1, false);
    const int perSecond = users.ReadVEKInt(-1, false);
    const tString remark = ReadText(users);
    const unsigned memory = users.ReadVEKUint(-1, false);
    const tString sid = ReadText(users);
    users.ReadVEKInt(-1, false);  // c-tree task id
    ReadText(users);              // thread kind
    ReadText(users);              // a further time
    sum += memory;
    report += part.sprintf("[%10u][%12.3f %s]", id, memory / 1024.0, vekTr("Kb").Str());
    AppendTabbed(report, user);
    AppendTabbed(report, computer);
    AppendTabbed(report, kindText);
    AppendTabbed(report, mainName);
    AppendTabbed(report, environment);
    // The login time ends in a line end of its own.
    AppendTabbed(report, login.Len() > 0 ? login.Copy(0, login.Len() - 1) : login);
    AppendTabbed(report, connected);
    report += part.sprintf("\t%d\t%d", instructions, perSecond);
    AppendTabbed(report, sid);
    report += "\t[";
    report += remark;
    report += "]\n";
  }
  report += "\n";
  report += part.sprintf("[%10s][%12.3f %s][%s: %-10d]\n", vekTr("TOTAL").Str(), sum / 1024.0, vekTr("Kb").Str(),
                         vekTr("Num").Str(), sessions);
}

void ProcessSection(tString& report, int sessions) {
  TMemoryStream processes;
  processes.BufferSize(128u * static_cast<unsigned>(sessions > 0 ? sessions : 0) + 128u, false);
  const int count = _GetProcesses(&processes);
  if (count <= 0) return;
  const unsigned number = ++dplCounter;
  tString part;
  Header(report, "Detailed Process List", part.sprintf(" ---- (*%u)\n", number).Str());
  processes.Position(0);
  unsigned long long sum = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned id = processes.ReadVEKUint(-1, false);
    const tString kind = ReadText(processes);
    ReadText(processes);  // user name
    ReadText(processes);  // computer name
    const tString className = ReadText(processes);
    const tString comment = ReadText(processes);
    const unsigned long long memory = static_cast<unsigned long long>(processes.ReadVEKInt64(-1, false));
    sum += memory;
    report += part.sprintf("[%10u][%12.3f %s]", id, memory / 1024.0, vekTr("Kb").Str());
    report += part.sprintf("[%15s]", kind.Str());
    report += part.sprintf("[%15s]", className.Str());
    report += "[";
    report += comment;
    report += "]\n";
  }
  report += "\n";
  report += part.sprintf("[%10s][%12.3f %s][%s: %-10d][%15s][%s]\n", vekTr("TOTAL").Str(), sum / 1024.0,
                         vekTr("Kb").Str(), vekTr("Num").Str(), count, "", "");
}

void ListSection(tString& report) {
  Header(report, "Global List Info", " --------------\n");
  tString part;
  const struct {
    tGlobalList* list;
    const char* label;
  } sized[] = {{imapVList, "IMAP Glb List"}, {glbVList, "Variable Glb List"}, {sessionVList, "Session Glb List"}};
  for (const auto& s : sized) {
    if (!s.list) continue;
    const unsigned bytes = s.list->ByteTotal();
    const unsigned count = static_cast<unsigned>(s.list->Count());
    report += part.sprintf("%30s ... %12.3f %s. %s %u\n", vekTr(s.label).Str(), bytes / 1024.0, vekTr("kB").Str(),
                           vekTr("Count").Str(), count);
  }
  if (symTab) {
    unsigned bytes, names, lookups;
    {
      tCSLocker hold(symTab->lock);
      bytes = symTab->storedBytes;
      names = static_cast<unsigned>(symTab->Count());
      lookups = symTab->lookups;
    }
    report += part.sprintf("%30s ... %12.3f %s. %s %u %s %u\n", vekTr("SymTab List").Str(), bytes / 1024.0,
                           vekTr("kB").Str(), vekTr("Count").Str(), names, vekTr("Hits").Str(), lookups);
  }
  if (tcpVList)
    report += part.sprintf("%30s ... %s %u\n", vekTr("TCP Glb List").Str(), vekTr("Count").Str(),
                           static_cast<unsigned>(tcpVList->Count()));
}

void ManagerSections(tString& report) {
  const struct {
    tGlbInstancesInfo* manager;
    const char* title;
  } managers[] = {{pGlbSManager, "Global Stack Info"},
                  {pGlbQManager, "Global Queue Info"},
                  {pGlbQFManager, "Global File Queue Info"}};
  for (const auto& m : managers) {
    if (!m.manager) continue;
    Header(report, m.title, " --------------\n");
    const tStringList lines = m.manager->GetAllInstancesInfoStr();
    for (int i = 0; i < lines.GetCount(); ++i) {
      report += lines.GetString(i);
      report += "\n";
    }
  }
}

// Bytes of the rows that are arrays of exactly three values, by their name:
// plain rows into `plain`, the row named exactly "*GT_Total*" into `extra`;
// every other summary row is passed over.
void SumRows(tVarList* rows, unsigned long long& plain, unsigned long long* extra) {
  for (int i = 0; i < rows->Count(); ++i) {
    tInstrVar* row = rows->Get(i);
    if (!row || row->Type() != 'A') continue;
    tVarList* values = row->get_tVarList();
    if (!values || values->Count() != 3) continue;
    const tString name = values->Get(0)->get_tString();
    const double number = values->Get(2)->get_vekdouble();
    const unsigned long long bytes = number > 0 ? static_cast<unsigned long long>(number) : 0;
    if (name.Str()[0] != '*')
      plain += bytes;
    else if (extra && strcmp(name.Str(), "*GT_Total*") == 0)
      *extra += bytes;
  }
}

void GlobalTableSection(tString& report) {
  if (!LS_hashID) return;
  Header(report, "Global Table and Hash Map Info", " --------------\n");
  tInstrVar x, a;
  auto* rowsX = new tVarList();
  auto* rowsA = new tVarList();
  x = rowsX;
  a = rowsA;
  unsigned long long tables = 0, keysX = 0, keysA = 0;
  LS_hashID->printAll(rowsX, rowsA, 0, tables, keysX, keysA);
  unsigned long long bytesX = 0, bytesA = 0, extras = 0;
  SumRows(rowsX, bytesX, &extras);
  SumRows(rowsA, bytesA, nullptr);
  const unsigned long long total = bytesX + bytesA + extras;
  const char* kb = "Kb";
  tString part;
  const struct {
    const char* label;
    unsigned long long bytes;
    const char* keysLabel;
    unsigned long long keys;
  } lines[] = {{"Global Table X", bytesX, "Keys X", keysX},
               {"Global Table A", bytesA, "Keys A", keysA},
               {"Total (X + A + extras)", total, "Num Tables", tables}};
  for (const auto& l : lines)
    report += part.sprintf("%30s ... %12.3f %s.\t%s: %llu\n", vekTr(l.label).Str(), l.bytes / 1024.0, vekTr(kb).Str(),
                           vekTr(l.keysLabel).Str(), l.keys);
}

void RegistryLines(tString& report) {
  tString part;
  if (glbIntClassLst)
    report += part.sprintf("%30s ... %12.3f Kb. Count %u\n", "IntClass List", 0.0,
                           static_cast<unsigned>(glbIntClassLst->Count()));
  if (glbIntFuncLst)
    report += part.sprintf("%30s ... %12.3f Kb. Count %u\n", "IntFunc List", 0.0,
                           static_cast<unsigned>(glbIntFuncLst->Count()));
  unsigned maps;
  {
    tCSLocker hold(tManagerRpo::allmaps.lock);
    maps = static_cast<unsigned>(tManagerRpo::allmaps.Count());
  }
  report += part.sprintf("%30s ... %12.3f Kb. Count %u\n", "APPMAP Array", 0.0, maps);
}

void AppMemorySection(tString& report, tMemoryMonitor* monitor) {
  if (!glbThreadList || glbThreadList->Clearing() || !monitor || !monitor->started || monitor->ended) return;
  const double limit = GetOSMemoryLimit();
  const double server = monitor->GetServerLimit();
  const double addressed = GetVMAMemoryInfo();
  const double resident = GetAPPMemoryInfo();
  const double capacity = limit != 0 ? limit : kDefaultCapacityKb;
  Header(report, "APP Memory Summary", " ------------\n");
  tString part;
  auto line = [&](const char* label, double kilobytes) {
    report += part.sprintf("%30s ... %12.3f %s.\n", vekTr(label).Str(), kilobytes / 1024.0, vekTr("MB").Str());
  };
  line("Server Memory Capacity", capacity);
  if (server != 0 && xbround(capacity) != xbround(server)) line("Service Memory LIMIT", server);
  line("Service Addressed Memory", addressed);
  line("Service Resident Memory", resident);
  report += "\n";
}

}  // namespace

bool getAllMapsInfo(tString& report) {
  tCSLocker hold(tManagerRpo::allmaps.lock);
  tString part;
  for (int i = 0; i < tManagerRpo::allmaps.Count(); ++i) {
    tAppMapFigures figures;
    if (auto* status = dynamic_cast<tAppMapStatus*>(tManagerRpo::allmaps[i])) status->GetStatusFigures(figures);
    report += part.sprintf("%s [%02i] %s [%3.2f %s.] %s [", vekTr("Users").Str(), figures.users, vekTr("MAP").Str(),
                           figures.memUsed / 1048576.0, vekTr("MB").Str(), vekTr("APO").Str());
    report += figures.apoFileName;
    report += "]";
    report += part.sprintf(" SYM [%4.2f MB.]", figures.symTabBytes / 1048576.0);
    report += part.sprintf(" CODECACHE [%4.2f MB.]", figures.codeCacheBytes / 1048576.0);
    report += "\n";
  }
  return tManagerRpo::allmaps.Count() > 0;
}

void InitGlbs::GetOSMemory(tString& report) {
  tString text;
  if (!GetLinuxInfo("/proc/meminfo", text)) {
    Starred(report, "Unable to obtain global memory info");
    return;
  }
  static const char* const kKeys[] = {"MemTotal:", "MemFree:",  "Active:",  "Inactive:",  "HighTotal:",
                                      "HighFree:", "LowTotal:", "LowFree:", "SwapTotal:", "SwapFree:"};
  int kept = 0;
  const char* line = text.Str();
  while (*line) {
    const char* end = strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : strlen(line);
    for (const char* key : kKeys) {
      const size_t n = strlen(key);
      if (length >= n && strncmp(line, key, n) == 0) {
        report.Concat(line, static_cast<int>(length));
        report += "\t\t";
        if (++kept % 2 == 0) report += "\n";
        break;
      }
    }
    if (!end) break;
    line = end + 1;
  }
  if (kept % 2 == 1) report += "\n";
}

void InitGlbs::GetOSDetails(tString& report) {
  tString issue;
  if (GetLinuxInfo("/etc/issue", issue)) {
    issue.Replace('\n', '\t');
    report += issue;
    report += "\n";
  } else {
    Starred(report, "Unable to obtain LINUX distribution information");
  }
  tString version;
  if (GetLinuxInfo("/proc/version", version))
    report += version;
  else
    Starred(report, "Unable to obtain LINUX version information");

  const tString prefix = vekTr("OS Power Scheme") + " ....: ";
  tString taken;
  if (pPowerSchemes && pPowerSchemes->IsAvailable()) {
    pPowerSchemes->Update();
    taken = pPowerSchemes->GetActiveText(prefix.Str());
  } else {
    taken = "*** ";
    taken += vekTr("Power schemes management unavailable for this");
    taken += " ";
    taken += vekTr("OS version");
    taken += " ***\n";
  }
  if (taken.Len() > 0) report += taken;
}

int InitGlbs::GetPowerSchemeActiveInformation(tInstrVar*& value) {
  return pPowerSchemes ? pPowerSchemes->GetActiveInformation(value) : 0;
}

void InitGlbs::GetAVGService(tString& report) {
  report += "\n-------------- ";
  report += vekTr("APO");
  report += " ";
  report += vekTr("Map List");
  report += " ---------------\n";
  if (!getAllMapsInfo(report)) Starred(report, "EMPTY");

  Header(report, "Total Thread Count", " ------------\n");
  if (!glbThreadList || glbThreadList->Clearing()) {
    report += "*** ";
    report += vekTr("GLOBAL THREAD LIST NOT AVAILABLE");
    report += "\n";
  } else {
    glbThreadList->ThreadCountType(report);
  }

  int sessions = 0;
  SessionSection(report, sessions);
  ProcessSection(report, sessions);
  ListSection(report);
  ManagerSections(report);
  GlobalTableSection(report);
  RegistryLines(report);

  if (ReadBool("General", "ShowSmartheapPoolInfo", true)) {
    report += "\n";
    report += "\n----------- ";
    report += vekTr("SmartHeap");
    report += " ";
    report += vekTr("Pools Info");
    report += " ----------\n";
    report += "\n";
  }

  Header(report, "OS Memory Summary", " -------------\n");
  GetOSMemory(report);
  AppMemorySection(report, pMemoryMonitor);

  if (!vekGetMemUsedActived()) {
    report += "\n (";
    report += vekTr("Turn on");
    report += " ";
    report += vekTr("DebugThreadUsedMemory");
    report += " ";
    report += vekTr("to see more detailed information of allocation");
    report += ")\n";
  }
}

void GetServerAvgInfo(tString& report) {
  if (glbs)
    glbs->GetAVGService(report);
  else
    Starred(report, "NOT AVAILABLE");
}

void GetServerOSInfo(tString& report) {
  if (glbs)
    glbs->GetOSDetails(report);
  else
    Starred(report, "NOT AVAILABLE");
}

void GetServerMemoryInfo(tString& report) {
  if (glbs)
    glbs->GetOSMemory(report);
  else
    Starred(report, "NOT AVAILABLE");
}
