// DBF-style field descriptions: the structure arrays drivers build table
// definitions from and tables describe themselves with.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

namespace Halvor::DB {

class dVar;

class tDbfFldDef {
 public:
  tDbfFldDef(const char* name_, char type_, int size_, int decimals_)
      : name(name_), type(type_), size(size_), decimals(decimals_) {}
  virtual ~tDbfFldDef() = default;

  // The field definition of the description, named (and prompted) by its
  // name: "C" character, "D" date, "I" image, "L" logical, "M" memo (size
  // 10 whatever was given), "N" numeric (signed unless it is the record
  // number "R_E_C_N_O"; above 18 digits it becomes 18, with a warning in
  // `error`). Null for a size below 1 (the reason in `error`) and for any
  // other type (`error` unchanged).
  dVar* GetDVar(tString& error);

  tString name;
  char type;
  int size;
  int decimals;
};

class tDbfFldDefArray : public tAutoArray<tDbfFldDef> {};

}  // namespace Halvor::DB
