// Data-file bytes opened by the c-tree engine stand-in: arbitrary bytes (an
// input that begins with the data file's magic is taken as the whole file),
// or a valid data file with records, resources and a field list damaged by
// the input (4-byte offset, 1-byte value pairs after a first byte that may cut
// the file short). Whatever the bytes, the engine answers codes: it never
// crashes, reads outside its buffers or trusts a length it read.
//   ./build.sh fuzz fuzz_ctree_datafile -- -max_len=200000
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define CTREE_DIRECT_PROTOTYPES  // linked with the engine's objects
#include "db/ctree/ctreeapi.h"


namespace {

std::string g_dir, g_path, g_base;

void MakeBase() {
  const std::string name = g_dir + "/base";
  char pfil[512];
  std::snprintf(pfil, sizeof pfil, "%s", name.c_str());
  std::string idx0 = g_dir + "/base.int", idx1 = g_dir + "/base.cdx";
  iseg segs[3] = {{0, 4, CTSEG_SERIAL}, {4, 6, CTSEG_BYTES}, {10, 4, CTSEG_BYFIELD}};
  iidx ix[3] = {};
  char names[3][8] = {"ID", "NAME", "QTY"};
  ix[0] = {4, 0, 0, 1, 32, 1, &segs[0], names[0], idx0.data(), nullptr, nullptr};
  ix[1] = {10, 0, 1, 1, 32, 1, &segs[1], names[1], idx1.data(), nullptr, nullptr};
  ix[2] = {8, 0, 1, 1, 32, 1, &segs[2], names[2], nullptr, nullptr, nullptr};
  ifil f{pfil, -1, 14, 4096, CTMODE_PERMANENT | CTMODE_VLENGTH, 3, 4096, CTMODE_PERMANENT, ix, nullptr, nullptr, -1};
  if (CREIFILX8(&f, ".dtc", nullptr, 0, nullptr, nullptr, nullptr) != 0) abort();
  DATOBJ doda[3] = {};
  char n0[] = "ID", n1[] = "NAME", n2[] = "QTY";
  doda[0].fsymb = n0;
  doda[0].ftype = CTFLD_UINT4;
  doda[1].fsymb = n1;
  doda[1].ftype = CTFLD_FSTRING;
  doda[1].flen = 6;
  doda[2].fsymb = n2;
  doda[2].ftype = CTFLD_INT4;
  PUTDODA(f.tfilno, doda, 3);
  const char res[] = "\x01\x00\x01\x00\xff\xff\xff\xffQBDODA_A8\0payload";
  ADDRES(f.tfilno, res, sizeof res);
  for (int i = 0; i < 40; ++i) {
    std::string rec(14, ' ');
    std::memcpy(rec.data() + 4, ("N" + std::to_string(i % 7)).c_str(), 2);
    const int32_t q = (i * 37) % 11 - 5;
    std::memcpy(rec.data() + 10, &q, 4);
    rec += std::string(static_cast<size_t>(i * 13), 'x');
    ADDVREC(f.tfilno, rec.data(), static_cast<int32_t>(rec.size()));
  }
  CLISAM();
  std::ifstream in(name + ".dtc", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  g_base = all.str();
}

// Reads and writes what the opened file offers, within fixed buffers.
void Exercise(int16_t no) {
  const int32_t size = GETIFIL(no, 0, nullptr);
  int16_t keys = 0;
  int32_t reclen = 0;
  if (size > 0 && size < (1 << 20)) {
    std::vector<char> block(static_cast<size_t>(size));
    if (GETIFIL(no, size, block.data()) == size) {
      const auto* f = reinterpret_cast<const ifil*>(block.data());
      keys = f->dnumidx;
      reclen = f->dreclen;
    }
  }
  char doda[4096];
  GETDODA(no, sizeof doda, doda, CTDODA_SCHEMA);
  char res[256];
  GETRES(no, nullptr, res, sizeof res, CTRES_FIRSTHEADER);
  GETRES(no, "QBDODA_A8", res, sizeof res, CTRES_BYNAME);
  SERIALNUM(no);
  std::vector<char> buf(4096);
  for (int16_t k = 0; k <= keys && k < 6; ++k) {
    const int16_t keyno = static_cast<int16_t>(no + k);
    IDXENT(keyno);
    int32_t len = 4096;
    for (int16_t rc = FRSVREC(keyno, buf.data(), &len), n = 0; rc == 0 && n < 20; ++n) {
      len = 4096;
      rc = NXTVREC(keyno, buf.data(), &len);
    }
    len = 4096;
    LSTVREC(keyno, buf.data(), &len);
    len = 4096;
    PRVVREC(keyno, buf.data(), &len);
    // A target as long as any key: the engine reads the segments' lengths of it.
    char target[1024] = "N3";
    len = 4096;
    GTEVREC(keyno, target, buf.data(), &len);
  }
  SETFLTR(no, "strncmp(NAME,\"N1\",2)!=0 && QTY>-3");
  ctBATREQ req{};
  std::vector<char> batch(8192);
  if (BATSET(static_cast<int16_t>(no + 1), &req, batch.data(), 8192, CTBAT_START) == 0)
    BATSET(static_cast<int16_t>(no + 1), &req, batch.data(), 8192, CTBAT_NEXT);
  BATSET(static_cast<int16_t>(no + 1), nullptr, nullptr, 0, CTBAT_END);
  SETFLTR(no, "");
  if (reclen >= 0 && reclen < (1 << 16)) {
    std::string rec(static_cast<size_t>(reclen) + 8, 'r');
    ADDVREC(no, rec.data(), static_cast<int32_t>(rec.size()));
    ADDREC(no, rec.data());
    int32_t len = 4096;
    if (FRSVREC(static_cast<int16_t>(no + 1), buf.data(), &len) == 0) {
      RWTVREC(no, rec.data(), static_cast<int32_t>(rec.size()));
      DELVREC(no);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/fuzz_ctree_XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_dir = tmpl;
  g_path = g_dir + "/input.dtc";
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
  });
  if (INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", "") != 0) abort();
  MakeBase();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes;
  if (size >= 8 && std::memcmp(data, "NRLCTDAT", 8) == 0) {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    bytes = g_base;
    size_t at = 0;
    if (size > 0) {
      if (data[0] & 1) bytes.resize(bytes.size() * data[0] / 256);
      at = 1;
    }
    for (; at + 5 <= size; at += 5) {
      uint32_t off;
      std::memcpy(&off, data + at, 4);
      if (!bytes.empty()) bytes[off % bytes.size()] = static_cast<char>(data[at + 4]);
    }
  }
  unlink((g_path + "-journal").c_str());
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", "");
  const int16_t no = OPNRFILX(-1, g_path.c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  if (no >= 0) Exercise(no);
  if (OPNFILX(40, g_path.c_str(), CTMODE_READONLY, nullptr) == 0) Exercise(40);
  CLISAM();
  return 0;
}
