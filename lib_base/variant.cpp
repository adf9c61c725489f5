#include "lib_base/variant.h"

tVariant::tVariant() = default;

tVariant::tVariant(const char* s) {
  ValueType('C');
  if (s) *value.str = s;
}

tVariant::~tVariant() { ValueType('U'); }

void tVariant::setNil() { ValueType('U'); }

void tVariant::ValueType(char letter) {
  if (type == 'C') {
    delete value.str;
    value.str = nullptr;
  } else if (type == 'A') {
    delete value.list;
    value.list = nullptr;
  }
  type = letter;
  switch (letter) {
    case 'A':
      value.list = new tVariantList();
      break;
    case 'I':
      type = 'C';
      value.str = new tString();
      break;
    case 'C':
      value.str = new tString();
      break;
    case 'D':
      value.date = 0;
      break;
    case 'L':
      value.logical = 0;
      break;
    case 'N':
      value.num = 0;
      break;
    default:
      break;
  }
}
