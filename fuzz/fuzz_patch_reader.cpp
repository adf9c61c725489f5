// Drives the patch reader with an arbitrary patch stream inside a valid
// patch container: the fuzzer's bytes become the "patchinfo" object of a
// signed repository file of the tag a status-0 environment reads.
//
// Input: byte 0 set to 'H' puts a well-formed header (and, by byte 1, the
// delete count 0) in front of the rest, so that the records are reached
// without the fuzzer finding the header first; otherwise the bytes are the
// whole stream.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/apofile.h"
#include "compiler/repository/apopatch.h"
#include "compiler/repository/managerrpo.h"
#include "db/dbenv/dbenv.h"
#include "lib_base/assertexp.h"
#include "lib_base/symtab.h"
#include "vm/server/initglbs.h"
#include "vm/values/instrvar.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/values/varlist.h"

namespace {

std::string Header() {
  std::string h = "tttm120";
  h += '\0';
  const double created = 45000, rpoDate = 44000;
  auto i32 = [&](int32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
  h.append(reinterpret_cast<const char*>(&created), 8);
  h += "host";
  h += '\0';
  i32(1);
  i32(0);
  h += "QBNSRM0421";
  h += '\0';
  h.append(reinterpret_cast<const char*>(&rpoDate), 8);
  h += '\0';
  return h;
}

void Setup(const std::string& folder) {
  if (!symTab) symTab = new tSymTab();
  norelparse::RegisterNorelParser();
  Halvor::RPO::RegisterManagerRpoFactory();
  Halvor::DB::RegisterDBEnvFactory();
  const std::string ini = folder + "/server.ini";
  std::ofstream(ini) << "[ENV]\nSOURCEPATH=" << folder << "\nRPOPREFIX=ttt\nRPOVERSION=120\nTURNOFFCUSTOMIZATION=1\n";
  strcpy(IniName(), ini.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string f = "/tmp/fuzz_patch_" + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    Setup(f);
    return f;
  }();
  static const std::string path = folder + "/p.upd";

  std::string stream(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == 'H') {
    std::string withHeader = Header();
    if (size > 1 && (data[1] & 1)) withHeader.append(4, '\0');
    stream = withHeader + stream.substr(size > 1 ? 2 : 1);
  }
  if (stream.empty()) return 0;
  remove(path.c_str());
  {
    tApoFile file(eRpoStatusNone, eRpoAux);
    tString error;
    if (!file.Open(path.c_str(), false) || !file.ReadIndex(error) || !file.StartBuild(1)) return 0;
    file.WriteApo("patchinfo", 45000, BUILD_FULL, eBinNone, 0, static_cast<int>(stream.size()), 0, stream.data());
    file.rpoDate = 44000;
    if (!file.EndBuild()) return 0;
  }
  // One calling environment for the run: its repository set is made once.
  static tPublicEnv* app = [] {
    auto* made = new tPublicEnv();
    made->serverName = "ENV";
    return made;
  }();
  tInstrVar result, error;
  result = new tVarList();
  Halvor::RPO::GetPatchInfo(app, path.c_str(), &result, &error);
  return 0;
}
