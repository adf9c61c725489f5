// Editor texts through the compiler driver, as the linter hands them over:
// pre-compile step, build session and compile must neither crash, leak nor
// hang on any text, under any server type and source kind, and the report
// stays readable. The reserved-word analysis of syntax errors reads the same
// text with any reported line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/driver/norelc.h"
#include "compiler/norelparse/ayaccclass.h"
#include "db/dbenv/dbenv.h"
#include "lib_base/parsercmdline.h"
#include "remote/srvdebuggercmd.h"
#include "rudex/sqlnodes.h"

namespace {

// A folder holding the headers every Norel lint reads.
std::string IncludeFolder() {
  char pattern[] = "/tmp/fuzz_norelc_XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (!folder) abort();
  for (const char* name : {"std.ch", "KVPIRSKDEF.CH"}) {
    FILE* file = fopen((std::string(folder) + "/" + name).c_str(), "w");
    if (!file) abort();
    fputs(name[0] == 's' ? "#command ? [<list,...>] => QOut(<list>)\n" : "#define PIRSK_LOADED\n", file);
    fclose(file);
  }
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string includes =
      (norelparse::RegisterNorelParser(), RegisterSqlNodes(), RegisterLocalBuildSession(),
       Halvor::DB::RegisterDBEnvFactory(), IncludeFolder());
  if (size < 1) return 0;
  static const char* const kinds[][2] = {{"NOREL", "-files=a.gdw"}, {"NOREL", "-files=b.yelk"},
                                         {"4GL", "-files=c.4gl"},   {"4GL", "-files=d.per"},
                                         {"NOREL", "-files=e.prg"}, {"ADV", "-files=f.gdw"}};
  const auto& kind = kinds[data[0] % 6];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string files = kind[1];
  char program[] = "norels.exe";
  char env[] = "-env=Linter";
  char* argv[] = {program, files.data(), env};
  ParserCommandLine args(3, argv);
  tNorelc driver(&args);
  driver.setServerType(kind[0]);
  driver.content = text.c_str();
  driver.editorIncludes = includes.c_str();
  driver.fourGLFlag = data[0] & 8;
  driver.run();
  for (int i = 0; i < driver.report.errorMessages.GetCount(); ++i) (void)driver.report.errorMessages.GetString(i);

  tString copy(text.c_str());
  tSrvDebuggerCmd::ReservedWordMessage(copy, data[0]);
  return 0;
}
