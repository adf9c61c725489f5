// Drives the program map's load with arbitrary map streams, then its
// queries over whatever was accepted. The streams come from a repository
// set kept in memory, so no file is written per input.
//
// Input: byte 0 chooses the stream (its value modulo 10, in the order the
// map writes them); with bit 7 set every stream gets the bytes. The rest is
// the stream. Streams not chosen hold a count of 0.
#include <cstdint>
#include <cstring>
#include <string>

#include "compiler/repository/appmap.h"
#include "lib_base/assertexp.h"
#include "lib_base/memstream.h"
#include "lib_base/symtab.h"
#include "vm/values/instrvar.h"
#include "vm/server/initglbs.h"

namespace {

const char* const kStreams[10] = {"pelminit.map", "pelmexit.map", "pelm.map",      "pelmcls.map",   "pelmpcls.map",
                                  "pelmfc.map",   "pelmres.map",  "pelmbad.map",   "pelmannot.map", "pelmsrcinfo.map"};

class MemorySet : public tManagerRpo {
 public:
  std::string streams[10];
  int Index(const char* name) const {
    for (int i = 0; i < 10; ++i)
      if (strcmp(name, kStreams[i]) == 0) return i;
    return -1;
  }
  bool GetApoInfo(const char* name, long double* date, eBuildType* build, eBinaryType* binary, int*, int*, int* size,
                  eRpoType* kind) override {
    const int i = Index(name);
    if (i < 0) return false;
    if (date) *date = 0;
    if (build) *build = BUILD_FULL;
    if (binary) *binary = eBinProgram;
    if (size) *size = static_cast<int>(streams[i].size());
    if (kind) *kind = eRpoDefault;
    return true;
  }
  bool ReadApo(const char* name, int size, void* bytes, eRpoType) override {
    const int i = Index(name);
    if (i < 0 || size != static_cast<int>(streams[i].size())) return false;
    memcpy(bytes, streams[i].data(), streams[i].size());
    return true;
  }
  eRpoType CurrentCompilingType() override { return eRpoDefault; }
  ::tAppMap* getMapbyType(eRpoType) override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (!symTab) symTab = new tSymTab();
  glbFuncNameLen = 255;
  MemorySet set;
  const std::string empty(4, '\0');
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (int i = 0; i < 10; ++i) set.streams[i] = (data[0] & 0x80) || data[0] % 10 == i ? bytes : empty;

  Halvor::RPO::tAppMap map("FUZZ", "/nonexistent/fuzz.rpo", eRpoDefault);
  try {
    if (map.load(&set, 0, 1, "FUZZ", false)) {
      TMemoryStream out;
      map.FillMap(out);
      map.buildXRef(out);
      tInstrVar names;
      map.GetSrcArray("*", names);
      map.GetClsArray("A*", names);
      tStringArray children;
      map.GetChildClassList("A", children);
      for (int i = 0; i < map.functionMap.Count(); ++i) map.FunctSrc(map.functionMap[i]->name, 10);
      // A refused replacement of the first source puts its entries back.
      if (map.functionMap.Count()) {
        Halvor::RPO::tCompilation unit;
        unit.functions.push_back({map.functionMap[0]->name, 1, "FUZZ.PRG", false, false, false});
        unit.programs.push_back({"FUZZ.PRG", {}, {}});
        tString errors;
        map.replacePrgs(unit, errors);
      }
    }
  } catch (tAssertException* e) {
    delete e;
  }
  return 0;
}
