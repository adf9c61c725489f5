// The job configuration list: one record per configured job with its
// settings and the counts of its running instances, sorted by job name
// without regard to case. The job manager owns the process's list and fills
// the records; the objects that follow a job instance move its counts.
//
// Threads: every read and write of a list and of its records' fields
// happens under tConfigJob::crSec (recursive: the job manager holds it
// while it calls GetJob). Job names are keys only: nothing here builds a
// path or a command from them.
#pragma once

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"

struct infoJob {
  // A record for the name: the name in cJobName and cJobAlias, the rest empty or 0.
  explicit infoJob(const char* name);

  tString cJobName;   // the key of the list
  tString cJobAlias;  // a second name; the job manager may replace it
  // Configuration texts set by the job manager according to the job kind:
  // the environment, the routine names and their parameters.
  tString cJobText1;
  tString cJobText2;
  tString cJobText3;
  tString cJobText4;
  tString cJobText5;
  char nJobKind = 0;       // the thread kind as the job manager codes it; 0 when not configured
  int nInstances = 0;      // instances in any state: starting, started or finishing
  int nStarting = 0;       // being started
  int nStarted = 0;        // started and alive
  int nRunning = 0;        // busy running a request
  int nFinishing = 0;      // finishing
  int nMinInstances = 0;
  int nMaxInstances = 0;
  int nMinFree = 0;        // minimum number of idle instances
  int nIncrement = 0;      // instances started in one round
  int nJobParm = 0;        // handed to the started instances
  int nWaitTime = 0;       // wait limit for callers waiting for a free instance, at most 10,000
  bool lManual = false;    // made by the manual-job built-in

  // One started instance stops: started minus one, finishing plus one.
  void setFinishing();
};

class tConfigJob {
 public:
  tConfigJob() = default;
  virtual ~tConfigJob();
  tConfigJob(const tConfigJob&) = delete;
  tConfigJob& operator=(const tConfigJob&) = delete;

  // The record of that name (case ignored); with `create`, a new record
  // when there is none. Null otherwise. Records are never removed, so the
  // pointer stays valid while the list exists.
  infoJob* GetJob(const char* name, bool create);
  // Moves one instance of that job from started to finishing; an unknown
  // name changes nothing.
  void setFinishing(const char* name);
  int Count();
  // The record at a place of the name order.
  infoJob* At(int index);

  static tCriticalSection crSec;

 private:
  tArray<infoJob> jobs;
};
