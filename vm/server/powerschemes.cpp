#include "vm/server/powerschemes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "lib_base/vektr.h"
#include "vm/values/instrvar.h"
#include "vm/values/varlist.h"

using namespace Halvor::Constants::PowerSchemes;

namespace {

constexpr char kCpuFolder[] = "/sys/devices/system/cpu/";
constexpr char kUnknownScheme[] = "Unknown Scheme";
constexpr long kMaxCpus = 65536;

std::mutex rootLock;
std::string& Root() {
  static std::string root;
  return root;
}

// A string with a buffer of its own: the engine's strings share buffers
// with a count that is not atomic, so nothing handed to another thread may
// share one with what stays behind a lock.
tString Own(const tString& s) { return tString(s.Str(), 0, static_cast<unsigned long>(s.Len())); }

PowerSchemeElement OwnCopy(const PowerSchemeElement& e) { return PowerSchemeElement{e.id, Own(e.name), e.cpu}; }

}  // namespace

void SetLinuxInfoRoot(const char* folder) {
  std::lock_guard<std::mutex> hold(rootLock);
  Root() = folder ? folder : "";
}

bool GetLinuxInfo(const char* path, tString& text) {
  std::string full;
  {
    std::lock_guard<std::mutex> hold(rootLock);
    full = Root() + (path ? path : "");
  }
  int fd;
  do {
    fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return false;
  char chunk[1025];
  int total = 0;
  while (total < kLinuxInfoLimit) {
    const int room = kLinuxInfoLimit - total;
    const ssize_t n = read(fd, chunk, room < 1024 ? static_cast<size_t>(room) : 1024);
    if (n < 0 && errno == EINTR) continue;
    if (n < 1) break;
    total += static_cast<int>(n);
    chunk[n] = '\0';
    text.Concat(chunk, 0);
  }
  close(fd);
  text.Trim();
  return true;
}

// ---- operating-system access ----------------------------------------------------------

bool PowerSchemeOsApiBase::tNameOrder::operator()(const tString& a, const tString& b) const {
  const int n = a.Len() < b.Len() ? a.Len() : b.Len();
  const int c = memcmp(a.Str(), b.Str(), static_cast<size_t>(n));
  return c != 0 ? c < 0 : a.Len() < b.Len();
}

PowerSchemeOsApiBase::PowerSchemeOsApiBase() {
  ids[tString(kUnknownScheme)] = PSID_UNKNOWN;
  targetDefault.id = PSID_UNKNOWN;
  targetDefault.name = kUnknownScheme;
  targetDefault.cpu = -1;
}

eePSID PowerSchemeOsApiBase::GetIdFromName(tString& name) {
  const auto found = ids.find(name);
  return found == ids.end() ? PSID_UNKNOWN : found->second;
}

PowerSchemeOsApiLinux::PowerSchemeOsApiLinux() : onlinePath(tString(kCpuFolder) + "online") {
  const struct {
    const char* name;
    eePSID id;
  } schemes[] = {{"performance", PSID_PERFORMANCE}, {"powersave", PSID_POWERSAVE},       {"userspace", PSID_USERSPACE},
                 {"ondemand", PSID_ONDEMAND},       {"conservative", PSID_CONSERVATIVE}, {"schedutil", PSID_SCHEDUTIL}};
  for (const auto& s : schemes) ids[tString(s.name)] = s.id;
  targetDefault.id = PSID_PERFORMANCE;
  targetDefault.name = "performance";
}

int PowerSchemeOsApiLinux::SetInfoCpus() {
  tString text;
  if (!GetLinuxInfo(onlinePath.Str(), text)) return -1;
  // A range "first-last"; a single number or a list of ranges is no range.
  const char* all = text.Str();
  const char* dash = strchr(all, '-');
  if (!dash || strchr(dash + 1, '-')) return -1;
  const long first = strtol(all, nullptr, 10);
  const long last = strtol(dash + 1, nullptr, 10);
  // Numbers past int, or more CPUs than any kernel numbers, are no range: a
  // damaged file must not make millions of readings.
  if (first < INT_MIN || first > INT_MAX || last < INT_MIN || last > INT_MAX || last - first + 1 > kMaxCpus) return -1;
  cpuInfo.first = static_cast<int>(first);
  cpuInfo.last = static_cast<int>(last);
  cpuInfo.count = static_cast<int>(last - first + 1);
  return 0;
}

int PowerSchemeOsApiLinux::GetPowerSchemeName(tString& name, int cpu) {
  tString path;
  path.sprintf("%scpu%d/cpufreq/%s", kCpuFolder, cpu, "scaling_governor");
  tString text;
  if (GetLinuxInfo(path.Str(), text)) {
    text.RTrim();
    if (text.Len() > 0) {
      const size_t n = strcspn(text.Str(), "\t\r\n");
      name = tString(text.Str(), 0, static_cast<unsigned long>(n));
      if (n == 0) name = "";
      return 0;
    }
  }
  name = kUnknownScheme;
  return -1;
}

// ---- containers -------------------------------------------------------------------------

PowerSchemeContainer::PowerSchemeContainer(const char* name, bool target)
    : name(name), osApi(new PowerSchemeOsApiLinux()), target(target ? 1 : 0) {}

PowerSchemeContainer::~PowerSchemeContainer() { delete osApi; }

PowerSchemeCpuInfo* PowerSchemeContainer::GetInfoCpus() { return osApi->GetInfoCpus(); }

int PowerSchemeContainer::Push(const PowerSchemeElement& element) {
  tCSLocker hold(lock);
  readings.push_back(OwnCopy(element));
  return static_cast<int>(readings.size()) - 1;
}

int PowerSchemeContainer::Update() {
  tCSLocker hold(lock);
  osApi->SetInfoCpus();
  const PowerSchemeCpuInfo cpus = *osApi->GetInfoCpus();
  readings.clear();
  auto reading = [&](int cpu) {
    PowerSchemeElement e;
    if (target) {
      e = OwnCopy(*osApi->GetElementTargetDefault());
    } else {
      osApi->GetPowerSchemeName(e.name, cpu);
      e.id = osApi->GetIdFromName(e.name);
    }
    e.cpu = cpu;
    Push(e);
  };
  if (cpus.count < 1) {
    reading(-1);
    return -1;
  }
  for (int cpu = cpus.first; cpu <= cpus.last; ++cpu) reading(cpu);
  return 0;
}

std::vector<PowerSchemeElement> PowerSchemeContainer::Readings() {
  tCSLocker hold(lock);
  std::vector<PowerSchemeElement> copy;
  copy.reserve(readings.size());
  for (const PowerSchemeElement& e : readings) copy.push_back(OwnCopy(e));
  return copy;
}

int PowerSchemeContainer::Count() {
  tCSLocker hold(lock);
  return static_cast<int>(readings.size());
}

PowerSchemeCpuInfo PowerSchemeContainer::CpuInfo() {
  tCSLocker hold(lock);
  return *osApi->GetInfoCpus();
}

bool PowerSchemeContainer::operator==(PowerSchemeContainer& other) {
  const std::vector<PowerSchemeElement> mine = Readings();
  const std::vector<PowerSchemeElement> theirs = other.Readings();
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    if (mine[i].id != theirs[i].id || mine[i].cpu != theirs[i].cpu ||
        strcmp(mine[i].name.Str(), theirs[i].name.Str()) != 0)
      return false;
  }
  return true;
}

// ---- the manager --------------------------------------------------------------------------

PowerSchemesManager::PowerSchemesManager() : active("Active Scheme", false), target("Target Scheme", true) {
  Initialize();
}

int PowerSchemesManager::Initialize() {
  if (const int r = GetActiveData()) return r;
  return GetTargetData();
}

int PowerSchemesManager::Update() {
  const int r = GetActiveData();
  const PowerSchemeCpuInfo a = active.CpuInfo();
  const PowerSchemeCpuInfo t = target.CpuInfo();
  if (active.Count() == target.Count() && a.count == t.count && a.first == t.first && a.last == t.last) return r;
  return GetTargetData();
}

tString PowerSchemesManager::GetActiveText(const char* prefix) {
  const std::vector<PowerSchemeElement> now = active.Readings();
  const std::vector<PowerSchemeElement> want = target.Readings();
  const unsigned n = static_cast<unsigned>(now.size() < want.size() ? now.size() : want.size());
  tString text;
  tString part;
  for (unsigned i = 0; i < n; ++i) {
    if (prefix) text += prefix;
    if (n >= 2) {
      text += vekTr("cpu");
      text += part.sprintf(" %d (%u/%u): ", now[i].cpu, i + 1, n);
    }
    text += now[i].name;
    if (now[i].id == want[i].id) {
      text += "\n";
    } else {
      text += " - '";
      text += want[i].name;
      text += "' ";
      text += vekTr("is recommended");
      text += "\n";
    }
  }
  return text;
}

tString PowerSchemesManager::GetSuggestionText() {
  const std::vector<PowerSchemeElement> now = active.Readings();
  const std::vector<PowerSchemeElement> want = target.Readings();
  const unsigned n = static_cast<unsigned>(now.size() < want.size() ? now.size() : want.size());
  unsigned on = 0;
  tString text;
  tString part;
  for (unsigned i = 0; i < n; ++i) {
    text += vekTr("The current power scheme");
    text += " ";
    if (n > 1) {
      text += vekTr("in cpu");
      text += part.sprintf(" %d (%u/%u) ", now[i].cpu, i + 1, n);
    }
    text += vekTr("is");
    text += " '";
    text += now[i].name;
    if (now[i].id == want[i].id) {
      text += "'.";
      ++on;
    } else {
      text += "' - '";
      text += want[i].name;
      text += "' ";
      text += vekTr("is recommended");
      text += ".";
    }
    if (i + 1 < n) text += "\n";
  }
  shownOnce.store(on == n ? 1 : 0);
  return text;
}

int PowerSchemesManager::GetActiveInformation(tInstrVar*& value) {
  if (!value) return 0;
  const std::vector<PowerSchemeElement> now = active.Readings();
  auto* rows = new tVarList();
  *value = rows;
  for (const PowerSchemeElement& e : now) {
    auto* row = new tVarList();
    *rows->newEle() = row;
    *row->newEle() = e.name;
    *row->newEle() = static_cast<double>(e.id);
    *row->newEle() = static_cast<double>(e.cpu);
  }
  return static_cast<int>(now.size());
}
