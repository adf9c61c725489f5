// Host hooks for the benchmark programs: every engine report is dropped.
#include "lib_base/hosthooks.h"

extern "C" {
int veklogmsg(const char*, int, int, int, const char*, int, int, const char*, ...) { return 0; }
int vekprintf(const char*, ...) { return 0; }
int vekPrintLatencyLog(const char*, ...) { return 0; }
}

bool caseSensitive() { return true; }
double GetOSMemoryLimit() { return 0.0; }
double GetAPPMemoryInfo() { return 0.0; }
double GetVMAMemoryInfo() { return 0.0; }
void TerminateAll(unsigned char) {}
