// The call profile's report and instruction accounting: where a running
// application notices a server shutdown, an administrator's kill and its
// thread memory limit.
#include <sys/time.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "lib_base/datetime.h"
#include "lib_base/memacct.h"
#include "lib_base/quitexception.h"
#include "lib_base/threadid.h"
#include "lib_base/threads.h"
#include "lib_base/tinifile.h"
#include "lib_base/vektr.h"
#include "vm/env/datefrmt.h"
#include "vm/server/initglbs.h"
#include "vm/env/program.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/server/serverlog.h"

void tPublicEnv::InternalFunctionCall(double milliseconds, const char* name, int line, long memoryDelta) {
  tString from;
  if (tStackNode* innermost = callStack->Innermost()) innermost->getFrom(from);
  if (from.Len() == 0) from = "#UNKNOW_F#";
  if (line == 0) line = static_cast<int>(runningFnLine);
  fcsList.FunctionCall("Internal", name, line, milliseconds / 1000.0, from.Str(), 1, memoryDelta);
}

tString& tPublicEnv::LoginTime(tString& out) {
  char buffer[100] = {};
  const time_t login = static_cast<time_t>(startTime);
  ctime_r(&login, buffer);
  out = buffer;
  return out;
}

void tPublicEnv::CheckInstrCall(unsigned char light) {
  if (IsDeleting()) return;
  ++instructions;
  ++stepsSinceSample;
  const char* reason = nullptr;
  if (glbThreadList && glbThreadList->Clearing())
    reason = "Application Server is Shutting Down.";
  else if (killed)
    reason = "Connection terminated by the administrator.";
  else if (appKilled)
    reason = "Process terminated by the administrator.";
  if (reason) {
    if (!IsQuitting()) showException(vekTr(reason).Str(), 3, getRunningSourceLine(), remoteType() == -1 ? 1 : 0);
    quitting = 1;
    throw new tQuitException();
  }
  if (light) return;
  if (vekGetMemUsedActived()) {
    const long long used = vekgetusedmem();
    if (used > peakMemory) peakMemory = used;
  }
  const unsigned long long peak = static_cast<unsigned long long>(peakMemory);
  if (settings.threadMemLimit != 0 && peak > settings.threadMemLimit) {
    tString text;
    text.sprintf("Thread Memory Limit EXCEEDED %6.2f MB ( %lld Bytes )",
                 static_cast<double>(settings.threadMemLimit) / 1048576.0, static_cast<long long>(peak));
    showException(text.Str(), 2, getRunningSourceLine(), 0);
    quitting = 1;
    throw new tQuitException();
  }
  if (settings.threadMemWarning != 0 && peak > settings.threadMemWarning) {
    tString text;
    text.sprintf("WARNING - THREAD MEMORY UP TO %6.2f MB ( %lld Bytes )",
                 static_cast<double>(settings.threadMemWarning) / 1048576.0, static_cast<long long>(peak));
    showException(text.Str(), 0, getRunningSourceLine(), 0);
    settings.threadMemWarning = settings.threadMemStep != 0 ? settings.threadMemWarning + settings.threadMemStep : 0;
  }
  if (userMsgPending) {
    userMsgPending = 0;
    ProcessUserMsg();
  }
}

int tPublicEnv::GetInstrCountPerSec() {
  timeval now;
  gettimeofday(&now, nullptr);
  const double seconds = static_cast<double>(now.tv_sec - lastSample.tv_sec) +
                         static_cast<double>(now.tv_usec - lastSample.tv_usec) / 1e6;
  lastSample = now;
  if (seconds > 0 && stepsSinceSample != 0) {
    totalSteps += stepsSinceSample;
    instrRate = static_cast<int>(stepsSinceSample / seconds);
    stepsSinceSample = 0;
  } else {
    instrRate = 0;
  }
  return instrRate;
}

namespace {

const char* LocalFilesKind(int kind) {
  static const char* const names[] = {"ADS", "ADSSERVER", "CTREE", "CTREESERVER", "SQLITE", "SQLITECLI"};
  return kind >= 0 && kind <= 5 ? names[kind] : "";
}

}  // namespace

void tPublicEnv::ShowLogProfile(const char* title, tProtocolAbs* protocol, const char* extra) {
  if (!logProfile && fcsList.Count() == 0) return;
  if (csProfiler) csProfiler->Enter();
  struct Release {
    ~Release() {
      if (csProfiler) csProfiler->Exit();
    }
  } release;
  tString path;
  int sort = 1;
  if (ini) {
    ini->ReadString(EnvServer(), "LOGPROFILERPATH", "", path);
    sort = ini->ReadInteger(EnvServer(), "SORTPROFILER", 1);
  }
  auto write = [&](const tString& block) {
    if (path.Len() > 0)
      printineof(path, block);
    else
      Conout(block.Str());
  };
  tString block, line;
  line.sprintf("\n--- BEGIN %s PROFILER ( THREAD [%u] ) ----------------------\n", title ? title : "", ThreadID());
  block += line;
  if (extra) block += extra;
  block += "[program: ";
  if (auto* program = dynamic_cast<tProgram*>(mainProgram)) block += program->srcName;
  block += "]\n[user: ";
  block += UserName();
  block += "]\n[computer: ";
  block += ComputerName();
  block += "]\n[environment: ";
  block += EnvServer();
  block += "]\n[rivud: ";
  tString rivud;
  if (ini) ini->ReadString(EnvServer(), "RIVUD", "", rivud);
  block += rivud;
  block += "]\n[localfiles: ";
  block += LocalFilesKind(LocalFiles());
  block += "]\n[begin: ";
  tString login;
  LoginTime(login);
  if (login.Len() > 0) login = tString(login.Str(), static_cast<unsigned char>(0), static_cast<unsigned long>(login.Len() - 1));
  block += login;
  block += "]\n[spent: ";
  const long spent = static_cast<long>(time(nullptr)) - startTime;
  line.sprintf("%02d:%02d:%02d", static_cast<int>(spent / 3600), static_cast<int>(spent / 60 % 60),
               static_cast<int>(spent % 60));
  block += line;
  block += "]\n[build: ";
  block += GetQBBuild();
  block += "]\n";
  line.sprintf("[thread: %u]\n", vekThreadId());
  block += line;
  const struct {
    const char* label;
    const tString& text;
  } dbLines[] = {{"[dbthread: ", dbThread}, {"[dbversion: ", dbVersion}, {"[dbapibuild: ", dbApiBuild},
                 {"[dbarch: ", dbArch},     {"[dbso: ", dbSo}};
  for (const auto& db : dbLines) {
    if (db.text.Len() == 0) continue;
    block += db.label;
    block += db.text;
    block += "]\n";
  }
  tString remark;
  GetRemark(remark);
  line.sprintf("[remark: %s]\n", remark.Str());
  block += line;
  if (vekGetMemUsedActived()) {
    line.sprintf("[memory: %lld bytes]\n", static_cast<long long>(vekgetusedmem()));
    block += line;
    if (ThreadType() != -1) {
      line.sprintf("[peak memory: %lld bytes]\n", peakMemory);
      block += line;
      line.sprintf("[stack: %lld bytes]\n", static_cast<long long>(ThreadStackSize()));
      block += line;
    }
  }
  if (tConnection* connection = protocol ? protocol->Connection() : nullptr) {
    line.sprintf("\n[conn_ios_in: %i]\n[conn_bytes_in: %i]\n[conn_peakbytes_in: %i]\n", connection->iosIn,
                 connection->bytesIn, connection->peakBytesIn);
    block += line;
    line.sprintf("[conn_ios_out: %i]\n[conn_bytes_out: %i]\n[conn_peakbytes_out: %i]\n", connection->iosOut,
                 connection->bytesOut, connection->peakBytesOut);
    block += line;
  }
  block += "\n";
  GetExtraInfo(block, nullptr);
  write(block);

  block = tString();
  line.sprintf("\nTotal Internal Calls %15u Timer %10.3f s.\n", fcsList.counts[1], fcsList.times[1]);
  block += line;
  line.sprintf("Total ClMethod Calls %15u Timer %10.3f s.\n", fcsList.counts[2], fcsList.times[2]);
  block += line;
  line.sprintf("Total User APO Calls %15u Timer %10.3f s.\n\n", fcsList.counts[0], fcsList.times[0]);
  block += line;
  if (fcsList.counts[3] != 0) {
    line.sprintf("Total Instrvar Calls %15u Timer %10.3f s.\n\n", fcsList.counts[3], fcsList.times[3]);
    block += line;
  }
  // The report sorts a copy: the list keeps its name order for lookups.
  std::vector<tFunctionCallStat*> order(fcsList.Items(), fcsList.Items() + fcsList.Count());
  int (*compare)(void*, void*, void*) = nullptr;
  switch (sort) {
    case 3:
      block += "\n--- CALLS DETAILED INFO ( SORT BY CALL COUNT ) ---\n\n";
      compare = tFCSList::CompareCallCnt;
      break;
    case 2:
      block += "\n--- CALLS DETAILED INFO ( SORT BY ELAPSED TIME ) ---\n\n";
      compare = tFCSList::CompareElapTime;
      break;
    case 1:
      block += "\n--- CALLS DETAILED INFO ( SORT BY NAME ) ---\n\n";
      compare = tFCSList::Compare;
      break;
    default:
      block += "\n--- CALLS DETAILED INFO ( NO SORT ) ---\n\n";
  }
  if (compare && !order.empty()) tFCSList::QuickSort(order.data(), 0, static_cast<int>(order.size()) - 1, nullptr, compare);
  for (tFunctionCallStat* f : order) {
    line.sprintf("\nCALL %25s (%15s) C %8i T %9.3f M %9.3f D %i\n", f->function.Str(), f->program.Str(), f->calls,
                 f->total, f->longest, static_cast<int>(f->memory));
    block += line;
    for (int i = 0; i < f->places.Count(); ++i) {
      tFunctionCallLineStat* p = f->places[i];
      line.sprintf("-- FROM %30s LN %6i C %8i T %9.3f M %9.3f D %i\n", p->caller.Str(), p->line, p->calls, p->total,
                   p->longest, static_cast<int>(p->memory));
      block += line;
    }
  }
  write(block);

  block = "\n--- SOURCE DETAILED INFO ---\n\n";
  std::vector<std::string> seen;
  tManagerRpo* set = RepositorySet();
  for (int i = 0; i < fcsList.Count(); ++i) {
    const std::string program = fcsList[i]->program.Str();
    bool known = false;
    for (const std::string& s : seen) known = known || s == program;
    if (known) continue;
    seen.push_back(program);
    long double date = 0;
    eBuildType build = BUILD_NONE;
    eBinaryType binary = eBinNone;
    int first = 0, second = 0, size = 0;
    eRpoType kind = eRpoNone;
    if (!set || !set->GetApoInfo(program.c_str(), &date, &build, &binary, &first, &second, &size, &kind)) continue;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, secondOfMinute = 0, millis = 0;
    DecodeDateTime(date, year, month, day, hour, minute, secondOfMinute, millis, false);
    static const char* const builds[] = {"FULL", "USER", "PARTNER", "PATCH", "TEMPLATE"};
    tString stamp, time;
    stamp.sprintf("%02lu/%02lu/%04lu", static_cast<unsigned long>(day), static_cast<unsigned long>(month),
                  static_cast<unsigned long>(year));
    time.sprintf("%02d:%02d:%02d", hour, minute, secondOfMinute);
    line.sprintf("%30s %s %s [%s]\n", program.c_str(), stamp.Str(), time.Str(),
                 build >= 0 && build <= 4 ? builds[build] : "");
    block += line;
  }
  block += "\n--- MEMORY LOG PROFILER ---\n\n";
  for (int i = 0; i < fcsList.memoryMarks.Count(); ++i) {
    tFunctionMemStat* m = fcsList.memoryMarks[i];
    line.sprintf("Memory %12i on %15s FN %15s FROM %30s LN %6i\n", static_cast<int>(m->memory), m->program.Str(),
                 m->function.Str(), m->caller.Str(), m->line);
    block += line;
  }
  line.sprintf("\n--- END %s PROFILER ---\n", title ? title : "");
  block += line;
  write(block);
}
