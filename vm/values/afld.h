// The table-field interface a value reads and writes through when it is
// bound to a field (content kind 2). The database folder lives above the
// machine: its driver and work-area fields derive from this class and add
// the rest of the field interface; the value layer sees only this surface.
#pragma once

#include "lib_base/stringz.h"

// The kind of value a field holds (1 character, 2 and 9 numeric, 4 to 7
// dates, 8 logical, 11 and 12 memo, 14 image, ...), and how one value is
// stored (1 and 2 a character buffer, 3 to 8 integers of 8, 16 and 32 bits,
// 11 a float, 12 a double). The codes are the data dictionary's.
enum ABSTRACT_TYPE : int {};
enum CPP_TYPE : int {};

class aFld {
 public:
  virtual ~aFld() = default;

  // ---- What the value layer reads of the field's definition ----
  virtual tString Name() = 0;
  virtual ABSTRACT_TYPE AType() = 0;
  virtual CPP_TYPE CType() = 0;
  // The place of the field's data in the driver's record (-1 reads it).
  virtual int OffSet(int n) = 0;
  virtual int Size() = 0;
  virtual int Decimals() = 0;

  // ---- Its value ----
  // The text of the value; valid until the next toStr of the same field.
  virtual tString& toStr() = 0;
  virtual double toDbl() = 0;
  virtual int toLong() = 0;
  // Empties the field; true when the value changed.
  virtual bool toNull() = 0;
  virtual aFld& operator=(tString& text) = 0;
  virtual aFld& operator=(double number) = 0;
  virtual aFld& operator=(int number) = 0;

  // The value type letter of the field's values: the letter of its AType
  // ("CNUDDDDLNNCCUC" indexed by the code - 1; any other code is 'U').
  virtual char TypeLetter() { return LetterOf(AType()); }
  static char LetterOf(int code);
};
