#include "vm/values/contenttype.h"

#include "vm/values/instrvar.h"
#include "vm/nodes/ivstream.h"
#include "vm/values/vmdiag.h"

namespace {
// Default digits of each date-time qualifier.
constexpr int kDefaultPrecision[8] = {0, 4, 2, 2, 2, 2, 2, 3};

int DefaultPrecision(int qualifier) { return qualifier >= 0 && qualifier < 8 ? kDefaultPrecision[qualifier] : 0; }
}  // namespace

void rContentTypeAbs::save(tInstrVarStream* stream) {
  stream->WriteVEKInt(length, -1);
  stream->WriteVEKInt(precision, -1);
  stream->WriteVEKBoolean(nullable);
}

void rContentTypeAbs::load(tInstrVarStream* stream) {
  init = 0;
  length = stream->ReadVEKInt(-1, true);
  precision = stream->ReadVEKInt(-1, true);
  nullable = stream->ReadVEKBoolean();
}

void rContentTypeDateTime::setFromLimits(int qualifier, int digits) {
  if (digits == -1) digits = DefaultPrecision(qualifier);
  if (qualifier != 0 && digits == 0) vmAssert("rudexkernel", __LINE__, "Invalid From Limit");
  fromQualifier = qualifier;
  fromPrecision = digits;
}

void rContentTypeDateTime::setToLimits(int qualifier, int digits) {
  if (digits == -1) digits = DefaultPrecision(qualifier);
  if (qualifier != 0 && digits == 0) vmAssert("rudexkernel", __LINE__, "Invalid To Limit");
  toQualifier = qualifier;
  toPrecision = digits;
}

void rContentTypeDateTime::save(tInstrVarStream* stream) {
  const int words[6] = {fromQualifier, fromPrecision, 0, toQualifier, toPrecision, 0};
  for (int w : words) stream->WriteVEKInt(w, -1);
  stream->WriteVEKBoolean(valid);
  stream->WriteVEKBoolean(nullable);
}

void rContentTypeDateTime::load(tInstrVarStream* stream) {
  init = 0;
  const int fromQ = stream->ReadVEKInt(-1, true);
  const int fromP = stream->ReadVEKInt(-1, true);
  stream->ReadVEKInt(-1, true);
  setFromLimits(fromQ, fromP);
  const int toQ = stream->ReadVEKInt(-1, true);
  const int toP = stream->ReadVEKInt(-1, true);
  stream->ReadVEKInt(-1, true);
  setToLimits(toQ, toP);
  setIsValid(stream->ReadVEKBoolean());
  nullable = stream->ReadVEKBoolean();
}

void rContentTypeInterval::save(tInstrVarStream* stream) {
  rContentTypeDateTime::save(stream);
  for (int part : parts) stream->WriteVEKInt(part, -1);
}

void rContentTypeInterval::load(tInstrVarStream* stream) {
  rContentTypeDateTime::load(stream);
  for (int& part : parts) part = stream->ReadVEKInt(-1, true);
}

rContentTypeAbs* rContentTypeSimple::clone() {
  auto* copy = new rContentTypeSimple(length, precision);
  copy->init = init;
  return copy;
}

void rContentTypeDateTime::copyLimits(rContentTypeDateTime& copy) const {
  copy.length = length;
  copy.precision = precision;
  copy.init = init;
  copy.valid = valid;
  copy.nullable = nullable;
  copy.fromQualifier = fromQualifier;
  copy.fromPrecision = fromPrecision;
  copy.toQualifier = toQualifier;
  copy.toPrecision = toPrecision;
}

rContentTypeAbs* rContentTypeDateTime::clone() {
  auto* copy = new rContentTypeDateTime();
  copyLimits(*copy);
  return copy;
}

rContentTypeAbs* rContentTypeInterval::clone() {
  auto* copy = new rContentTypeInterval();
  copyLimits(*copy);
  for (int i = 0; i < 7; ++i) copy->parts[i] = parts[i];
  copy->negative = negative;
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
