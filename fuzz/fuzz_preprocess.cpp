// Untrusted sources: the preprocessor's directive engine must neither crash
// nor hang on any text; every failure ends as an error text.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "compiler/norelpre/norelpre16.h"

namespace {

// A folder with a standard header that brings rules of every marker kind.
const std::string& Folder() {
  static const std::string dir = [] {
    const std::string d = "/tmp/T9fuzz" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    std::ofstream(d + "/std.ch") << "#command ? [<list,...>] => QOut(<list>)\n"
                                    "#command SET <x:ON,OFF,&> => Set(<\"x\">, <(x)>)\n"
                                    "#command USE <(db)> [ALIAS <a>] [<ex:EXCLUSIVE>] => U(<(db)>, #<a>, <.ex.>)\n"
                                    "#command LOG <*t*> => L(<{t}>)\n"
                                    "#xtranslate T(<x>, <y>) => [<x> + <y>]\n"
                                    "#define TWICE(a) (a + a)\n";
    std::ofstream(d + "/inc.ch") << "#define INC 1\n";
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  precomp::NorelPre16 pre;
  tAutoArray<tString> args;
  args.Add(new tString(("-F" + Folder() + "/fuzz.prw").c_str()));
  args.Add(new tString(("/I" + Folder()).c_str()));
  pre.Init(args, 1);
  pre.memText = text.c_str();
  tString out, err;
  pre.doIt(out, err);
  // Again on the same engine, which now loads the standard header's snapshot.
  pre.Init(args, 1);
  pre.memText = text.c_str();
  out = "";
  err = "";
  pre.doIt(out, err);
  return 0;
}
