// The language's work-area table over a driver table.
#pragma once

#include "vm/env/dbenvabs.h"

namespace Halvor::DB {

// Placeholder: the database environment's work-area table (over the
// work-area table of the driver framework) replaces this class; here it is
// the machine's table object over the driver table, without fields.
class tNorelFile : public ::tFile {
 public:
  tNorelFile(::aImplFile* table, unsigned char) : ::tFile(table, nullptr) {}
};

}  // namespace Halvor::DB
