// Drives the RPO file reader with arbitrary headers and indexes. The
// fuzzer's header and index are signed and enciphered with the project's
// key, so parsing goes past the signature and sees arbitrary bytes.
//
// Input: byte 0 chooses the form. Even: bytes 1-2 give a length H, the next H
// bytes are the signed header as it is, the rest is the index. Odd: the
// header is well formed and the rest is the index (bit 1: compressed).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/repository/apofile.h"
#include "lib_base/assertexp.h"
#include "lib_base/symtab.h"
#include "tests/compiler/rpo_forge.h"
#include "vm/server/initglbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (!symTab) symTab = new tSymTab();
  static const std::string path = "/tmp/fuzz_rpo_" + std::to_string(getpid()) + ".rpo";

  rpoforge::tForge forge;
  size_t at = 1;
  if ((data[0] & 1) == 0) {
    if (size < 3) return 0;
    const size_t h = data[1] | static_cast<size_t>(data[2]) << 8;
    at = 3 + (h < size - 3 ? h : size - 3);
    forge.rawHeader.assign(reinterpret_cast<const char*>(data) + 3, at - 3);
    if (forge.rawHeader.empty() || forge.rawHeader.size() > 8000) return 0;
  }
  forge.pack = (data[0] & 2) != 0;
  forge.index.assign(reinterpret_cast<const char*>(data) + at, size - at);
  forge.data = std::string(256, 'd');
  const std::string bytes = rpoforge::Forge(forge);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);

  tApoFile file(eRpoStatusNone, eRpoNone);
  try {
    tString error;
    if (file.Open(path.c_str(), false) && file.ReadIndex(error)) {
      for (int i = 0; i < file.GetApoCount(); ++i) {
        tString name;
        int plain = 0;
        file.GetApoInfo(i, name, nullptr, nullptr, nullptr, nullptr, nullptr, &plain, nullptr);
        if (plain > 0 && plain <= (1 << 20)) {
          std::string out(static_cast<size_t>(plain), '\0');
          file.ReadApo(name.Str(), plain, out.data(), nullptr);
        }
      }
    }
  } catch (tAssertException* e) {
    delete e;
  }
  return 0;
}
