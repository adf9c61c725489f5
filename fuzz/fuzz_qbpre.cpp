// Untrusted sources through the preprocessor's entry: the page, content,
// dialog and SQL block translations, the copy and the directive engine must
// neither crash nor hang on any text; every failure ends as a result code.
// The first byte picks the source's kind and the page options.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "compiler/preprocessor/preprocessor.h"

namespace {

const std::string& Folder() {
  static const std::string dir = [] {
    const std::string d = "/tmp/T9qbpre" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    std::ofstream(d + "/std.ch") << "#command ? [<list,...>] => QOut(<list>)\n"
                                    "#xtranslate HTML Function => Function\n"
                                    "#xtranslate USERHTML Function => Function\n";
    std::ofstream(d + "/DEDEDIZ.OR") << "#define PAGE 1\n";
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"f.prg", "f.qbh", "f.ahu", "f.gdw", "f.yelk", "f.txt"};
  const unsigned pick = size > 0 ? data[0] : 0;
  const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  const std::string file = "@F" + Folder() + "/" + kNames[pick % 6];
  const std::string include = "-I" + Folder();
  const char* argv[] = {"qbpre", "@Ee", "@Dd", file.c_str(), include.c_str(), "/QBH_DEBUGINFO", "/DHTTPSEND"};
  const int argc = (pick & 0x40) ? 7 : ((pick & 0x20) ? 6 : 5);
  tString err, out;
  qbpre::Preprocessor(argc, argv, err, out, false, nullptr, text.c_str());
  return 0;
}
