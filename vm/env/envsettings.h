// The settings an environment reads from the server INI file when its
// application starts.
#pragma once

#include "lib_base/stringz.h"
#include "lib_base/threadid.h"
#include "lib_base/tinifile.h"
#include "vm/env/fileserverclient.h"

// The values read, with the defaults that hold before (and without) a read.
struct tEnvSettings {
  unsigned char iniRead = 0;  // InitIniVariables ran
  unsigned char logCtreeUsage = 0;
  unsigned char inspXE = 0;
  unsigned char canLogNorelFunctions = 0;
  unsigned char printerOff = 0;
  int maxPrintBuffer = 0;
  unsigned char logOperations = 0;
  unsigned char lineProfiler = 0;
  unsigned char logLevel = 0;
  int instrCallRate = 4000;
  int dbPulse = 0;
  // Bytes once read (the INI holds megabytes).
  unsigned long long threadMemWarning = 0, threadMemStep = 0, threadMemLimit = 0;
  int maxWorkAreas = 1024;
  int ctreeTrace = 0;
  int ctreeMode = 0;  // 0 standalone, 1 server, 2 and 3 bound server, 4 bound client
  tString lockServerAddress;
  int lockServerPort = 0;
  unsigned char lockServerSecure = 0;
  unsigned char lockServerSingle = 1;
  unsigned char enableClientMonitor = 0;
  unsigned char proxyEnabled = 0;
  int proxyPort = 0;
  tString proxyServer, proxyUser, proxyPassword, noProxyFor;
  unsigned char traceLocks = 0, traceStackLocks = 0, traceStackUnlocks = 0;
  int traceStackDepth = 10;
  unsigned char trackUnreleasedLocks = 0;
  unsigned char maxLocksInfo = 0;
  unsigned char cleanInstrVar = 1;
  tString globalSysLog;  // the "global" log-client destination, when set
};

// The environment's lock-server client: owned unless it is the process's
// shared one.
struct tLockServerHold {
  tLockServerHold() = default;
  ~tLockServerHold() {
    if (owned) delete client;
  }
  tLockServerHold(const tLockServerHold&) = delete;
  tLockServerHold& operator=(const tLockServerHold&) = delete;

  tFileServerClientAbs* client = nullptr;
  bool owned = false;
};
