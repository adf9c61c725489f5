// A menu option a field definition lists for the menu check of its values.
#pragma once

#include "lib_base/stringz.h"

namespace Halvor::DB {

// Placeholder: the database environment's menu option replaces this record
// (what the data dictionary keeps of one: the shown text and the value).
class tMenuItem {
 public:
  tMenuItem(const char* text_, const char* value_) : text(text_), value(value_) {}
  virtual ~tMenuItem() = default;

  tString text;
  tString value;
};

}  // namespace Halvor::DB
