// The c-tree engine stand-in through its entry points (loaded with dlopen, as
// the program loads it) beside plain SQLite doing the same work: 11-byte
// records with a numbered record key and a 3-character key with duplicates,
// added and made durable once, then read in the order of the 3-character key.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "db/ctree/ctreeapi.h"

namespace {

constexpr int kRecords = 20000;

struct Engine {
#define FIELD(ret, name, params) ct_##name##_t name = nullptr;
  CTREE_ENTRY_TYPES(FIELD)
#undef FIELD
  Engine() {
    void* h = dlopen(NOREL_CTREE_LIB_DIR "/libctreestd.so", RTLD_LAZY | RTLD_LOCAL);
    if (!h) {
      std::fprintf(stderr, "%s\n", dlerror());
      std::abort();
    }
#define RESOLVE(ret, name, params) name = reinterpret_cast<ct_##name##_t>(dlsym(h, #name));
    CTREE_ENTRY_TYPES(RESOLVE)
#undef RESOLVE
    INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", "");
  }
};

Engine& Ct() {
  static Engine e;
  return e;
}

std::string TempDir() {
  char tmpl[] = "/tmp/bench_ctree_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  return tmpl;
}

void Code(char* out, int i) { std::snprintf(out, 4, "%03d", (i * 7919) % 1000); }

// Creates the table, adds the records and flushes; answers the data file number.
int16_t EngineFill(Engine& ct, const std::string& dir) {
  std::string name = dir + "/t", int0 = dir + "/t.int", bag = dir + "/t.cdx";
  char n0[] = "I_RECNO", n1[] = "CODE";
  iseg segs[2] = {{4, 4, CTSEG_SERIAL}, {8, 3, CTSEG_BYTES}};
  iidx ix[2] = {{4, 0, 0, 1, 32, 1, &segs[0], n0, int0.data(), nullptr, nullptr},
                {7, 0, 1, 1, 32, 1, &segs[1], n1, bag.data(), nullptr, nullptr}};
  ifil f{name.data(), -1, 11, 4096, CTMODE_PERMANENT, 2, 4096, CTMODE_PERMANENT, ix, nullptr, nullptr, -1};
  if (ct.CREIFILX8(&f, ".dtc", nullptr, 0, nullptr, nullptr, nullptr) != 0) std::abort();
  char rec[11] = {' ', 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kRecords; ++i) {
    Code(rec + 8, i);
    if (ct.ADDREC(f.tfilno, rec) != 0) std::abort();
  }
  ct.CTFLUSH(f.tfilno);
  return f.tfilno;
}

void BM_EngineAdd(benchmark::State& state) {
  Engine& ct = Ct();
  for (auto _ : state) {
    const std::string dir = TempDir();
    const int16_t datno = EngineFill(ct, dir);
    ct.CLRFIL(datno);
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_EngineAdd)->Unit(benchmark::kMillisecond);

void BM_EngineOrderedRead(benchmark::State& state) {
  Engine& ct = Ct();
  const std::string dir = TempDir();
  const int16_t datno = EngineFill(ct, dir);
  char rec[11];
  for (auto _ : state) {
    int n = 0;
    for (int16_t rc = ct.FRSREC(datno + 2, rec); rc == 0; rc = ct.NXTREC(datno + 2, rec)) ++n;
    if (n != kRecords) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  ct.CLRFIL(datno);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EngineOrderedRead)->Unit(benchmark::kMillisecond);

// Plain SQLite: a table of records and two key tables, as the engine keeps them.
sqlite3* SqliteFill(const std::string& dir) {
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/t.db").c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE r(pos INTEGER PRIMARY KEY, rec BLOB NOT NULL);"
               "CREATE TABLE k1(k BLOB NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY(k, pos)) WITHOUT ROWID;"
               "CREATE TABLE k2(k BLOB NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY(k, pos)) WITHOUT ROWID;"
               "BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *rec = nullptr, *k1 = nullptr, *k2 = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO r(rec) VALUES(?1)", -1, &rec, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO k1(k, pos) VALUES(?1, ?2)", -1, &k1, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO k2(k, pos) VALUES(?1, ?2)", -1, &k2, nullptr);
  char bytes[11] = {' ', 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kRecords; ++i) {
    const uint32_t serial = static_cast<uint32_t>(i + 1);
    std::memcpy(bytes + 4, &serial, 4);
    Code(bytes + 8, i);
    sqlite3_bind_blob(rec, 1, bytes, 11, SQLITE_STATIC);
    sqlite3_step(rec);
    sqlite3_reset(rec);
    const sqlite3_int64 pos = sqlite3_last_insert_rowid(db);
    const unsigned char big[4] = {0, static_cast<unsigned char>(serial >> 16), static_cast<unsigned char>(serial >> 8),
                                  static_cast<unsigned char>(serial)};
    sqlite3_bind_blob(k1, 1, big, 4, SQLITE_STATIC);
    sqlite3_bind_int64(k1, 2, pos);
    sqlite3_step(k1);
    sqlite3_reset(k1);
    sqlite3_bind_blob(k2, 1, bytes + 8, 3, SQLITE_STATIC);
    sqlite3_bind_int64(k2, 2, pos);
    sqlite3_step(k2);
    sqlite3_reset(k2);
  }
  sqlite3_finalize(rec);
  sqlite3_finalize(k1);
  sqlite3_finalize(k2);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return db;
}

void BM_SqliteAdd(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = TempDir();
    sqlite3_close(SqliteFill(dir));
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteAdd)->Unit(benchmark::kMillisecond);

void BM_SqliteOrderedRead(benchmark::State& state) {
  const std::string dir = TempDir();
  sqlite3* db = SqliteFill(dir);
  sqlite3_stmt* all = nullptr;
  sqlite3_prepare_v2(db, "SELECT r.rec FROM k2 JOIN r ON r.pos = k2.pos ORDER BY k2.k, k2.pos", -1, &all, nullptr);
  char rec[11];
  for (auto _ : state) {
    int n = 0;
    while (sqlite3_step(all) == SQLITE_ROW) {
      std::memcpy(rec, sqlite3_column_blob(all, 0), sizeof rec);
      ++n;
    }
    sqlite3_reset(all);
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  sqlite3_finalize(all);
  sqlite3_close(db);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteOrderedRead)->Unit(benchmark::kMillisecond);

}  // namespace
