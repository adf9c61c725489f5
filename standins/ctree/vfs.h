// The SQLite file layer under every data file: the database lives behind the
// engine's own header (datafile.h), so every read and write of the main
// database file is moved by the header's size. The rollback journal beside it
// is an ordinary file.
#pragma once

#include <cstdint>

namespace ctsi {

// Bytes before the database in a data file.
constexpr int64_t kHeaderSize = 24576;

// The name to open databases with (sqlite3_open_v2's zVfs). Registered on first
// use, under a name of this copy of the library: the three engine copies in a
// process share one SQLite but not their code.
const char* OffsetVfsName();

}  // namespace ctsi
