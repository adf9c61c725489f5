// The server's diagnostic reports, for people: the status report (maps,
// threads, sessions, processes, lists, queues, global tables, registries,
// memory), the operating-system report and the memory lines. The shutdown
// prints the status report; built-ins return the texts. InitGlbs holds the
// reports as methods; the free functions below work whether or not `glbs`
// exists.
//
// Every report appends to the caller's text and always completes: an item
// that cannot be obtained becomes a starred line, a missing structure drops
// its section or line. Any thread may ask, several at once; shared
// structures are read under their own locks.
#pragma once

#include <atomic>

#include "lib_base/locks.h"
#include "lib_base/stringz.h"

// What the status report shows of one opened program map.
struct tAppMapFigures {
  int users = 0;              // environments using the map
  double memUsed = 0;         // bytes its last load took
  tString apoFileName;        // its RPO file
  double symTabBytes = 0;     // text bytes of its own name table
  double codeCacheBytes = 0;  // memory of its loaded programs
};
// Implemented by the repository's program maps: the users read under the
// map's lock, the rest as the map keeps them.
class tAppMapStatus {
 public:
  virtual ~tAppMapStatus() = default;
  virtual void GetStatusFigures(tAppMapFigures& figures) = 0;
};
// One line per opened map of tManagerRpo::allmaps; true when there is one.
// A map that offers no figures shows zeros.
bool getAllMapsInfo(tString& report);

// Numbers the process lists of the status reports across the process; the
// value printed is the one after the report's own increment.
extern std::atomic<unsigned> dplCounter;

// The status report, the operating-system report, the memory lines; before
// `glbs` exists, the line "*** NOT AVAILABLE ***" (translated).
void GetServerAvgInfo(tString& report);
void GetServerOSInfo(tString& report);
void GetServerMemoryInfo(tString& report);
