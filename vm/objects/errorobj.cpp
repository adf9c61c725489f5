#include "vm/objects/errorobj.h"

tError::tError(tClassInterface* intf, tPublicEnv* app, double genCode, const tString& description)
    : tClassInstance(intf, app) {
  Init();
  *properties[kGenCode] = genCode;
  *properties[kDescription] = description;
}

tError::~tError() {
  for (tInstrVar*& value : properties) {
    delete value;
    value = nullptr;
  }
}

void tError::Init() {
  for (tInstrVar*& value : properties)
    if (!value) value = new tInstrVar();
}

double tError::Number(eProperty which) {
  tInstrVar* value = properties[which];
  return value && value->currentLetter() == 'N' ? value->get_vekdouble() : 0;
}

tString tError::Text(eProperty which) {
  tInstrVar* value = properties[which];
  return value && value->currentLetter() == 'C' ? value->get_tString() : tString();
}
