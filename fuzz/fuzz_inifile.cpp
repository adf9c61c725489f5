// Untrusted file content: INI parsing and rewriting, and the data-source
// line reader and search, must neither crash nor read out of bounds on any
// bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib_base/datasource.h"
#include "lib_base/tinifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tMemDatasource memory(data, static_cast<unsigned>(size), "fuzz");
  memory.Open(omtRead);
  char line[64];
  while (memory.ReadLine(line, sizeof line, true) > 0) {
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string pattern = text.substr(0, text.size() % 7);
  memory.Find(pattern.c_str(), 0, false, 0);
  memory.FindMIMEField(pattern.c_str(), 1, 0);

  static const std::string path = "/tmp/norel_fuzz_inifile_" + std::to_string(getpid()) + ".ini";
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  tIniFile ini(path.c_str(), "s");
  tAutoArray<tString> sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    tAutoArray<tString> keys;
    ini.ReadKeys(sections[i]->Str(), keys);
    tString value;
    if (keys.Count() > 0) ini.ReadString(sections[i]->Str(), keys[0]->Str(), "", value);
  }
  ini.WriteString(nullptr, "k", "v");
  ini.DeleteKey(nullptr, "k");
  unlink(path.c_str());
  return 0;
}
