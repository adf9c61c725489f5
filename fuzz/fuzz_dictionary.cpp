// Table definitions from a peer: the stream form of a definition must read
// back or be refused by the stream's assertions, never crash, leak, run
// over its data or allocate by a count the data claims; the key lists it
// names resolve in the definition or are refused the same way.
#include <cstddef>
#include <cstdint>

#include "db/dict/dfile.h"
#include "db/dict/dindex.h"
#include "db/dict/dvar.h"
#include "lib_base/assertexp.h"
#include "lib_base/memstream.h"

namespace {

// An assertion is the refusal the caller handles.
template <class F>
void Refused(F&& f) {
  try {
    f();
  } catch (tAssertException* e) {
    delete e;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  stream.Write(data, static_cast<unsigned>(size));
  stream.Position(0);
  Halvor::DB::dFile table(nullptr, nullptr);
  bool read = true;
  Refused([&] {
    read = false;
    table.load(&stream);
    read = true;
  });
  if (!read) return 0;
  for (int i = 0; i < table.fields.Count(); ++i) {
    table.fields[i]->fileDef = &table;
    table.fields[i]->MaxValue();
  }
  if (table.PrimaryKey()) Refused([&] { table.PrimaryKey()->SplitIdx(&table); });
  for (int i = 0; i < table.foreignKeys.Count(); ++i) Refused([&] { table.foreignKeys[i]->SplitIdx(&table); });
  for (int i = 0; i < table.indexes.Count(); ++i) Refused([&] { table.indexes[i]->SplitIdx(&table); });
  return 0;
}
