// The MEMORY table beside SQLite's in-memory database doing the same work:
// 100,000 inserts of a three-field record, a scan reading a field of every
// record, and an equality search for the record in the middle on a field
// without index (a linear search on both sides). Each benchmark's time is
// for the whole 100,000 records.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "db/dict/afld.h"
#include "db/dict/dfile.h"
#include "db/dict/dvar.h"
#include "db/memory/memdriver.h"
#include "db/memory/tmemfile.h"

// Inside the database folder's namespace its classes win over the machine's
// surfaces of the same names.
namespace Halvor::DB {
namespace {

constexpr int kRecords = 100000;

std::string NameOf(int i) {
  char text[16];
  snprintf(text, sizeof text, "N%07d", i);
  return text;
}

// ---- MEMORY -------------------------------------------------------------------------

struct MemoryTable {
  MemoryTable() : definition("T", ""), driver(eRddMemory, nullptr, nullptr) {
    definition + new dAlpha("NAME", "", 10, 0, -1, -1);
    definition + new dNumber("QTY", "", 9, 0, 8, CPP_TYPE{}, -1, -1);
    definition + new dNumber("PRICE", "", 12, 2, 8, CPP_TYPE{}, -1, -1);
    table.reset(static_cast<tMemFile*>(driver.CreateImplFile(&definition, nullptr, nullptr, 0)));
    name = table->Fld("NAME");
    qty = table->Fld("QTY");
    price = table->Fld("PRICE");
  }
  void Fill() {
    for (int i = 0; i < kRecords; ++i) {
      *name = NameOf(i).c_str();
      *qty = i;
      *price = i * 0.25;
      table->Insert();
    }
  }

  dFile definition;
  tMemDriver driver;
  std::unique_ptr<tMemFile> table;
  aFld* name;
  aFld* qty;
  aFld* price;
};

void BM_MemoryInsert(benchmark::State& state) {
  for (auto _ : state) {
    MemoryTable memory;
    memory.Fill();
    benchmark::DoNotOptimize(memory.table->NumberOfRecords());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MemoryInsert)->Unit(benchmark::kMillisecond);

void BM_MemoryScan(benchmark::State& state) {
  MemoryTable memory;
  memory.Fill();
  for (auto _ : state) {
    long long sum = 0;
    for (bool more = memory.table->First(); more && !memory.table->Eof(); memory.table->Next(1))
      sum += memory.qty->toLong();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MemoryScan)->Unit(benchmark::kMillisecond);

void BM_MemoryFind(benchmark::State& state) {
  MemoryTable memory;
  memory.Fill();
  const std::string wanted = NameOf(kRecords / 2);
  for (auto _ : state) {
    *memory.name = wanted.c_str();
    if (!memory.table->Find(FindType{})) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_MemoryFind)->Unit(benchmark::kMillisecond);

// ---- SQLite ":memory:" --------------------------------------------------------------

struct SqliteTable {
  SqliteTable() {
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE T (NAME CHAR(10), QTY INTEGER, PRICE REAL)", nullptr, nullptr, nullptr);
  }
  ~SqliteTable() { sqlite3_close(db); }
  void Fill() {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      const std::string name = NameOf(i);
      sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, i);
      sqlite3_bind_double(insert, 3, i * 0.25);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }

  sqlite3* db = nullptr;
};

void BM_SqliteInsert(benchmark::State& state) {
  for (auto _ : state) {
    SqliteTable sqlite;
    sqlite.Fill();
    benchmark::DoNotOptimize(sqlite.db);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond);

void BM_SqliteScan(benchmark::State& state) {
  SqliteTable sqlite;
  sqlite.Fill();
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(sqlite.db, "SELECT NAME, QTY, PRICE FROM T", -1, &scan, nullptr);
  for (auto _ : state) {
    long long sum = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) sum += sqlite3_column_int(scan, 1);
    sqlite3_reset(scan);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(scan);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond);

void BM_SqliteFind(benchmark::State& state) {
  SqliteTable sqlite;
  sqlite.Fill();
  const std::string wanted = NameOf(kRecords / 2);
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(sqlite.db, "SELECT NAME, QTY, PRICE FROM T WHERE NAME = ? LIMIT 1", -1, &find, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(find, 1, wanted.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(find) != SQLITE_ROW) state.SkipWithError("not found");
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
}
BENCHMARK(BM_SqliteFind)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Halvor::DB
