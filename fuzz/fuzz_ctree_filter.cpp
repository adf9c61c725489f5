// Filter and index-condition texts given to the c-tree engine stand-in: any
// text either compiles against the field list and selects records, or is
// refused with a code; nesting and length are bounded, so no text exhausts the
// stack.
//   ./build.sh fuzz fuzz_ctree_filter -- fuzz/seeds/fuzz_ctree_filter build-fuzz/deep-seeds/fuzz_ctree_filter \
//     -max_len=1000000
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#define CTREE_DIRECT_PROTOTYPES  // linked with the engine's objects
#include "db/ctree/ctreeapi.h"


namespace {

int16_t g_datno = -1;
std::string g_dir;
constexpr int32_t kRecLen = 40;

// Fields: NAME (8 at 0), QTY (int4 at 8), PRICE (double at 16), OK (logical
// at 24), DT (8 at 25), SMALL (int2 at 34), U (uint1 at 36), F (float at ...).
void MakeTable() {
  char tmpl[] = "/tmp/fuzz_ctree_filter_XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_dir = tmpl;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
  });
  std::string name = g_dir + "/flt", idx = g_dir + "/flt.idx";
  iseg segs[2] = {{0, 8, CTSEG_BYTES}, {8, 4, CTSEG_BYFIELD}};
  iidx ix[2] = {};
  char n0[] = "NAME", n1[] = "QTY";
  ix[0] = {12, 0, 1, 1, 32, 1, &segs[0], n0, idx.data(), nullptr, nullptr};
  ix[1] = {8, 0, 1, 1, 32, 1, &segs[1], n1, nullptr, nullptr, nullptr};
  ifil f{name.data(), -1, kRecLen, 4096, CTMODE_PERMANENT, 2, 4096, CTMODE_PERMANENT, ix, nullptr, nullptr, -1};
  if (CREIFILX8(&f, ".dtc", nullptr, 0, nullptr, nullptr, nullptr) != 0) abort();
  g_datno = f.tfilno;
  struct Def {
    const char* name;
    uint16_t type, len;
  };
  const Def defs[] = {{"NAME", CTFLD_FSTRING, 8}, {"QTY", CTFLD_INT4, 0},     {"PRICE", CTFLD_FLOAT8, 0},
                      {"OK", CTFLD_BOOL, 1},      {"DT", CTFLD_FSTRING, 8},   {"SMALL", CTFLD_INT2, 0},
                      {"U", CTFLD_UINT1, 0},      {"LONGFIELDNAME", CTFLD_FSTRING, 1}};
  DATOBJ doda[8] = {};
  for (int i = 0; i < 8; ++i) {
    doda[i].fsymb = const_cast<char*>(defs[i].name);
    doda[i].ftype = defs[i].type;
    doda[i].flen = defs[i].len;
  }
  if (PUTDODA(g_datno, doda, 8) != 0) abort();
  for (int i = 0; i < 12; ++i) {
    char rec[kRecLen];
    std::memset(rec, ' ', sizeof rec);
    std::snprintf(rec, 9, "R%07d", i * 7919 % 1000);
    const int32_t qty = i * 3 - 10;
    const double price = i * 0.75 - 2;
    std::memcpy(rec + 8, &qty, 4);
    std::memcpy(rec + 16, &price, 8);
    rec[24] = static_cast<char>(i % 2);
    std::memcpy(rec + 25, "2024010", 7);
    rec[32] = static_cast<char>('0' + i % 10);
    ADDREC(g_datno, rec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", "") != 0) abort();
  MakeTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  char rec[kRecLen];
  if (SETFLTR(g_datno, text.c_str()) == 0) {
    for (int16_t rc = FRSREC(static_cast<int16_t>(g_datno + 1), rec); rc == 0;
         rc = NXTREC(static_cast<int16_t>(g_datno + 1), rec)) {
      RRDREC(g_datno, rec);
    }
    SETFLTR(g_datno, "");
  }
  if (UPDCIDX(static_cast<int16_t>(g_datno + 2), text.c_str()) == 0) {
    char cond[64];
    GETCIDX(static_cast<int16_t>(g_datno + 2), sizeof cond, cond);
    UPDCIDX(static_cast<int16_t>(g_datno + 2), "");
  }
  return 0;
}
