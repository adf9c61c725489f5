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

  tString cJobName;  // the key of the list (upper case when configured)
  // The name instances are started under and the INI section of their
  // parameters: a copy of the name unless the job manager replaces it.
  tString cJobAlias;
  // The connect routine: plain jobs' main function; the routine IPC, web
  // and TCP jobs run for each call; "__UNUSED__" for remote-type jobs.
  tString cJobText1;
  // The start routine an instance runs once (remote-type jobs: the program it runs).
  tString cJobText2;
  tString cJobText3;  // the end routine an instance runs once when it stops
  tString cJobText4;  // the environment (INI section) the instances run in
  // The start parameter handed to IPC, remote-type and REST instances, in the case given.
  tString cJobText5;
  char nJobKind = 0;   // the thread kind (eThreadType code); 0 when not configured
  int nInstances = 0;  // instances in any state: starting, started or finishing
  int nStarting = 0;   // created, body not begun
  int nStarted = 0;    // body running
  int nRunning = 0;    // busy serving a call
  int nFinishing = 0;  // body ended, not yet destroyed
  int nMinInstances = 0;
  int nMaxInstances = 0;
  int nMinFree = 0;      // instances that should be idle or starting
  int nIncrement = 0;    // instances added at once when too few are free
  int nJobParm = 0;      // the idle limit in seconds handed to the instances (3600 when none is configured)
  int nWaitTime = 0;     // milliseconds a caller waits for a free instance, at most 10,000
  bool lManual = false;  // made by the manual-job built-in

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
