// System files read as they come: the memory lines, the online-CPU range and
// the governor names must neither crash nor grow without bound on any bytes.
// The input is cut at the first two NUL bytes into /proc/meminfo,
// the online file and the governor of every CPU.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "vm/server/initglbs.h"
#include "vm/server/powerschemes.h"

namespace {

void Put(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = "/tmp/norel_fuzz_system_" + std::to_string(getpid());
  static InitGlbs* init = [] {
    SetLinuxInfoRoot(root.c_str());
    return new InitGlbs();
  }();
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t a = all.find('\0');
  const size_t b = a == std::string::npos ? a : all.find('\0', a + 1);
  const std::string meminfo = all.substr(0, a);
  const std::string online = a == std::string::npos ? "" : all.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  const std::string governor = b == std::string::npos ? "" : all.substr(b + 1);
  Put(root + "/proc/meminfo", meminfo);
  Put(root + "/sys/devices/system/cpu/online", online);
  for (int cpu = 0; cpu < 4; ++cpu)
    Put(root + "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor", governor);

  tString report;
  init->GetOSMemory(report);
  init->GetOSDetails(report);
  init->pPowerSchemes->GetSuggestionText();
  init->pPowerSchemes->IsOnTarget();
  return 0;
}
