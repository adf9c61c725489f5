// The CPU power schemes: the frequency governor each online CPU reports,
// compared with the scheme the server recommends ("performance"). One
// manager per process, made and owned by InitGlbs; the operating-system
// report prints its texts and GetPowerSC returns its readings.
//
// Threads: any thread may use the manager. Each container's lock covers a
// refresh and every Push; readers copy a container's readings under its lock
// and work on the copy, so a refresh elsewhere never leaves them on freed
// readings.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "lib_base/locks.h"
#include "lib_base/stringz.h"

class tInstrVar;

// Reads a small operating-system text file (procfs, sysfs, /etc) into
// `text`, appending; true when it could be opened (an empty file gives true
// and no text). Spaces are trimmed at both ends of the whole text, so a
// final line feed stays. Reads stop at kLinuxInfoLimit bytes: these files
// are small, and a file that is not keeps the read bounded.
bool GetLinuxInfo(const char* path, tString& text);
inline constexpr int kLinuxInfoLimit = 1 << 20;
// The folder prepended to every GetLinuxInfo path; empty (the real files)
// unless a test points the reads at a tree of its own.
void SetLinuxInfoRoot(const char* folder);

namespace Halvor::Constants::PowerSchemes {
enum eePSID : int {
  PSID_UNKNOWN = 0,
  PSID_PERFORMANCE = 5,
  PSID_POWERSAVE = 6,
  PSID_USERSPACE = 7,
  PSID_ONDEMAND = 8,
  PSID_CONSERVATIVE = 9,
  PSID_SCHEDUTIL = 10,
};
}  // namespace Halvor::Constants::PowerSchemes

// One reading: a scheme id and the governor name as read, for one cpu (-1
// for a reading that belongs to no single CPU).
struct PowerSchemeElement {
  Halvor::Constants::PowerSchemes::eePSID id = Halvor::Constants::PowerSchemes::PSID_UNKNOWN;
  tString name;
  int cpu = -1;
};

// The online CPUs: how many, and the first and last number of their range.
struct PowerSchemeCpuInfo {
  int count = 0;
  int first = 0;
  int last = 0;
};

// Access to the operating system's view of the CPUs and their schemes.
class PowerSchemeOsApiBase {
 public:
  PowerSchemeOsApiBase();
  virtual ~PowerSchemeOsApiBase() = default;
  PowerSchemeOsApiBase(const PowerSchemeOsApiBase&) = delete;
  PowerSchemeOsApiBase& operator=(const PowerSchemeOsApiBase&) = delete;

  virtual PowerSchemeCpuInfo* GetInfoCpus() { return &cpuInfo; }
  // Refreshes the online-CPU record: 0, or -1 when it could not be read
  // (the record is then unchanged).
  virtual int SetInfoCpus() = 0;
  // The governor of a cpu: 0 and its name, or -1 and "Unknown Scheme".
  virtual int GetPowerSchemeName(tString& name, int cpu) = 0;
  // The id the table holds for exactly this name; 0 when absent.
  virtual Halvor::Constants::PowerSchemes::eePSID GetIdFromName(tString& name);
  virtual PowerSchemeElement* GetElementTargetDefault() { return &targetDefault; }

 protected:
  // Byte order as unsigned characters.
  struct tNameOrder {
    bool operator()(const tString& a, const tString& b) const;
  };

  PowerSchemeCpuInfo cpuInfo;
  std::map<tString, Halvor::Constants::PowerSchemes::eePSID, tNameOrder> ids;
  PowerSchemeElement targetDefault;
};

// The sysfs files of the CPU frequency subsystem.
class PowerSchemeOsApiLinux : public PowerSchemeOsApiBase {
 public:
  PowerSchemeOsApiLinux();
  int SetInfoCpus() override;
  int GetPowerSchemeName(tString& name, int cpu) override;

 private:
  tString onlinePath;
};

// One set of readings: what the machine reports (active) or what the server
// recommends for the same CPUs (target).
class PowerSchemeContainer {
 public:
  PowerSchemeContainer(const char* name, bool target);
  virtual ~PowerSchemeContainer();
  PowerSchemeContainer(const PowerSchemeContainer&) = delete;
  PowerSchemeContainer& operator=(const PowerSchemeContainer&) = delete;

  // Rebuilds the readings: 0 with one reading per online CPU, -1 with the
  // single cpu -1 reading.
  virtual int Update();
  virtual PowerSchemeCpuInfo* GetInfoCpus();
  // Index of the appended reading.
  int Push(const PowerSchemeElement& element);
  // Same count, and at every position the same id, name and cpu.
  bool operator==(PowerSchemeContainer& other);
  // A copy of the readings, taken under the lock.
  std::vector<PowerSchemeElement> Readings();
  int Count();
  // The online-CPU record, copied under the lock.
  PowerSchemeCpuInfo CpuInfo();

  tString name;

 private:
  std::vector<PowerSchemeElement> readings;
  PowerSchemeOsApiBase* osApi;
  unsigned char target;
  tCriticalSection lock;
};

class IPowerSchemesManager {
 public:
  virtual int Initialize() = 0;
  virtual int GetActiveData() = 0;
  virtual int GetTargetData() = 0;
  virtual ~IPowerSchemesManager() = default;
  virtual bool IsAvailable() = 0;
  virtual int Update() = 0;
  virtual bool IsOnTarget() = 0;
  virtual bool IsOnTargetShownOnce() = 0;
  virtual tString GetActiveText(const char* prefix) = 0;
  virtual tString GetSuggestionText() = 0;
  virtual int GetActiveInformation(tInstrVar*& value) = 0;
};

class PowerSchemesManager : public IPowerSchemesManager {
 public:
  // Takes the first readings.
  PowerSchemesManager();

  int Initialize() override;
  int GetActiveData() override { return active.Update(); }
  int GetTargetData() override { return target.Update(); }
  bool IsAvailable() override { return true; }
  // Refreshes the active readings; the target ones only when the counts or
  // the online-CPU records of the two differ.
  int Update() override;
  bool IsOnTarget() override { return active == target; }
  bool IsOnTargetShownOnce() override { return shownOnce.load(); }
  // One line per reading: the prefix, the cpu part (two readings or more),
  // the name, and the recommendation where it differs from the target.
  tString GetActiveText(const char* prefix) override;
  // One sentence per reading; sets the shown-once flag exactly when every
  // reading is on target.
  tString GetSuggestionText() override;
  // The value becomes an array with one row [name, id, cpu] per active
  // reading as last read; returns the number of rows. A null value is left
  // alone (0 rows).
  int GetActiveInformation(tInstrVar*& value) override;

 private:
  PowerSchemeContainer active;
  PowerSchemeContainer target;
  std::atomic<unsigned char> shownOnce{0};
};
