// A table driver over test fields and a definition that says when it is
// deleted, for tests that open work areas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vm/env/workarea.h"
#include "vm_fixtures.h"

namespace wafix {

// A definition that says when it is deleted.
class Definition : public dFile {
 public:
  Definition(const char* name, bool* deleted_) : dFile(name), deleted(deleted_) {}
  ~Definition() override {
    if (deleted) *deleted = true;
  }
  bool* deleted;
};

// A driver table that learns a definition when opened by name.
class DriverTable : public aImplFile {
 public:
  dFile* Definition() override { return definition ? definition : learnt; }
  tString FileName() override { return name; }
  void SetCatalog(dCatalog* catalog_) override { catalog = catalog_; }
  dCatalog* catalog = nullptr;
  dFile* definition = nullptr;
  dFile* learnt = nullptr;
  tString name;
};

// The registry's current driver: builds tables over the test's fields.
class Drivers : public tFileDrivers {
 public:
  int RDDType(int) override { return type; }
  aImplFile* CreateImplFile(dFile* definition, const char* name, unsigned char* owns, unsigned char) override {
    calls.push_back({definition, name ? name : "(none)"});
    if (refuse) return nullptr;
    if (ownsAnswer >= 0) *owns = static_cast<unsigned char>(ownsAnswer);
    auto* table = new DriverTable;
    table->definition = definition;
    table->learnt = learnt;
    if (name) table->name = name;
    return table;
  }
  tFile* CreateTFile(aImplFile* table, unsigned char create) override {
    createFlags.push_back(create);
    fieldList.clear();
    for (auto& f : fields) fieldList.push_back(f.get());
    fieldList.push_back(nullptr);
    return new tFile(table, fieldList.data());
  }

  struct Call {
    dFile* definition;
    std::string name;
  };
  int type = 1;
  bool refuse = false;
  int ownsAnswer = -1;
  dFile* learnt = nullptr;
  std::vector<std::unique_ptr<DictField>> fields;
  std::vector<tFld*> fieldList;
  std::vector<Call> calls;
  std::vector<unsigned char> createFlags;
};

}  // namespace wafix
