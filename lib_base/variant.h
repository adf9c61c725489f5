// tVariant: a small tagged value (type letter and a 16-byte value area), and
// tVariantList, the owning array of them.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tVariantList;

class tVariant {
 public:
  // An undefined ('U') value.
  tVariant();
  // A 'C' value holding a copy of s (null gives the empty text).
  explicit tVariant(const char* s);
  virtual ~tVariant();
  tVariant(const tVariant&) = delete;
  tVariant& operator=(const tVariant&) = delete;

  // 'U': releases the value.
  virtual void setNil();

  // Releases the old value and creates an empty one of the new type:
  // 'C' an empty string, 'A' an empty list, 'N' 0, 'D' day 0, 'L' false.
  // 'I' is not kept: it gives 'C' with an empty string. Other letters leave
  // the value area as it is.
  void ValueType(char letter);

  char Type() const { return type; }
  tString* Str() const { return value.str; }          // 'C'
  tVariantList* List() const { return value.list; }   // 'A'
  double& Num() { return value.num; }                 // 'N'
  long double& Date() { return value.date; }          // 'D': day number, day 0 = 1899-12-30
  unsigned char& Logical() { return value.logical; }  // 'L'

 private:
  char type = 'U';
  union Value {
    tString* str;
    tVariantList* list;
    double num;
    long double date;
    unsigned char logical;
  } value{};
};

// An owning array of variants.
class tVariantList : public tAutoArray<tVariant> {
 public:
  unsigned char flag = 0;
  long long tag = 0;
};
