// The table-field interface a value reads and writes through when it is
// bound to a field (content kind 2).
#pragma once

#include "lib_base/stringz.h"

// Placeholder: the table-driver framework's field interface (aFld) replaces this declaration.
class aFld {
 public:
  virtual ~aFld() = default;
  virtual const char* Name() = 0;
  // The field's value type letter ('C', 'N', 'D', 'L', ...).
  virtual char AType() = 0;
  // The number of decimals of a numeric field.
  virtual int Decimals() { return 0; }
  virtual tString toStr() = 0;
  virtual double toDbl() = 0;
  virtual long toLong() = 0;
  // Empties the field.
  virtual void toNull() = 0;
  virtual aFld& operator=(tString& text) = 0;
  virtual aFld& operator=(double number) = 0;
  virtual aFld& operator=(int number) = 0;
  // The defined size of the field and its driver's field type (11 a memo).
  virtual int Size() { return toStr().Len(); }
  virtual int FieldType() { return 0; }
};
