// Definitions, catalogs, MEMORY tables and fields bound to memory for the
// database tests, and the assertion a call raised.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/dict/afld.h"
#include "db/dict/cppfld.h"
#include "db/dict/dcatalog.h"
#include "db/dict/dfile.h"
#include "db/dict/dindex.h"
#include "db/dict/dvar.h"
#include "db/dict/vekcatalog.h"
#include "db/memory/memdriver.h"
#include "db/memory/tmemfile.h"
#include "test_hooks.h"

// Test files open namespace Halvor::DB, so that the database folder's
// classes win over the machine's surfaces of the same name.
namespace Halvor::DB::dbtest {

// What an assertion carried; `raised` false when the call returned.
struct Raised {
  bool raised = false;
  std::string file;
  unsigned line = 0;
  std::string message;
};

template <class F>
Raised Assertion(F&& f) {
  Raised what;
  if (auto e = CatchAssert(std::forward<F>(f))) {
    what.raised = true;
    what.file = e->file ? e->file : "";
    what.line = e->line;
    what.message = e->message ? e->message : "";
  }
  return what;
}

// A catalog of no environment.
class Catalog : public dCatalogVEK {
 public:
  Catalog() : dCatalogVEK(nullptr) {}
};

inline std::string Str(const tString& text) { return std::string(text.Str(), static_cast<size_t>(text.Len())); }

// One field definition with its kind, storage, size and decimals given
// directly, and a field over it with a buffer of its own (memos get the
// buffer MEMORY tables give them).
struct BoundField {
  BoundField(int ctype, int atype, int size, int decimals = 0, int flags = 0)
      : definition("F", "F", nullptr, flags, -1, -1) {
    definition.ctype = static_cast<CPP_TYPE>(ctype);
    definition.atype = static_cast<ABSTRACT_TYPE>(atype);
    definition.size = size;
    definition.decimals = decimals;
    field = std::make_unique<tMemFld>(nullptr, &definition, nullptr);
    int bytes = field->ImplSize();
    if (atype == 11) bytes = std::max(bytes + 1, 11);
    field->SetAddr(NewFieldBuffer(bytes));
  }
  template <class T>
  T Raw() const {
    T value;
    memcpy(&value, field->GetAddr(), sizeof value);
    return value;
  }
  template <class T>
  void SetRaw(T value) {
    memcpy(field->GetAddr(), &value, sizeof value);
  }

  dVar definition;
  std::unique_ptr<tMemFld> field;
};

// A MEMORY table over a definition.
struct MemTable {
  explicit MemTable(dFile* definition_) : driver(eRddMemory, nullptr, nullptr) {
    unsigned char out = 9;
    table.reset(static_cast<tMemFile*>(driver.CreateImplFile(definition_, nullptr, &out, 0)));
    madeOut = out;
  }
  aFld& operator[](const char* name) { return *table->Fld(name); }

  tMemDriver driver;
  std::unique_ptr<tMemFile> table;
  unsigned char madeOut;
};

}  // namespace Halvor::DB::dbtest
