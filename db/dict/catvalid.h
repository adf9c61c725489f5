// Rule definitions the data dictionary keeps for a table or a field. The
// database environment's table-definition built-in makes them; opening a
// table turns them into validators, calculated values and link sums.
#pragma once

#include "lib_base/stringz.h"

class TMemoryStream;

namespace Halvor::DB {

class vCatValid {
 public:
  vCatValid() = default;
  explicit vCatValid(const char* name_) : name(name_) {}
  virtual ~vCatValid() = default;
  virtual tString Name() { return name; }
  virtual bool isOk() { return ok != 0; }
  virtual void setOk(unsigned char on) { ok = on; }
  // A rule's record in the dictionary stream is empty.
  virtual void save(TMemoryStream*) {}
  virtual void load(TMemoryStream*) {}

  int whenMask = 0;  // the record-event bits the rule runs on
  void* owner = nullptr;
  unsigned char ok = 0;
  tString name;
};

// The three kinds the table-definition built-in makes; each is named after
// its class.
class vCBValidDef : public vCatValid {
 public:
  tString Name() override { return tString("vCBValidDef"); }
};
class vAssignDef : public vCatValid {
 public:
  tString Name() override { return tString("vAssignDef"); }
};
class vLinkSumDef : public vCatValid {
 public:
  tString Name() override { return tString("vLinkSumDef"); }
};

}  // namespace Halvor::DB
