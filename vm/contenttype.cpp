#include "vm/contenttype.h"

#include "vm/instrvar.h"

rContentTypeAbs* rContentTypeSimple::clone() {
  auto* copy = new rContentTypeSimple(length, precision);
  copy->init = init;
  return copy;
}

rContentTypeAbs* rContentTypeDateTime::clone() {
  auto* copy = new rContentTypeDateTime();
  copy->length = length;
  copy->precision = precision;
  copy->init = init;
  copy->valid = valid;
  return copy;
}

rContentTypeAbs* rContentTypeInterval::clone() {
  auto* copy = new rContentTypeInterval();
  copy->length = length;
  copy->precision = precision;
  copy->init = init;
  return copy;
}

rContentTypeAbs* rContentTypeFactory::CreateContentFor(unsigned char type) {
  switch (type) {
    case ctNone:
      return nullptr;
    case ctDate:
    case ctDateTime:
      return new rContentTypeDateTime();
    case ctInterval:
      return new rContentTypeInterval();
    case 2:
    case ctLogical:
      return new rContentTypeSimple(5, 0);
    case 3:
      return new rContentTypeSimple(10, 0);
    case 4:
      return new rContentTypeSimple(16, 0);
    case 15:
      return new rContentTypeSimple(8, 0);
    default:
      return new rContentTypeSimple(0, 0);
  }
}

void SetNilValue(tLocalEnv*, tInstrVar* value) {
  if (!value) return;
  const char t = value->Type();
  if (t == 'C' || t == 'Y')
    value->ValueType(t);
  else
    value->setNil();
  rContent* c = value->Content();
  if (c && c->pType) c->pType->setInit(0);
}
