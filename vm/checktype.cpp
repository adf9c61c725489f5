// Placeholder: the typed dialect's checker (type-pair tables, reports, recoding, initial values) replaces these bodies; they accept everything.
#include "vm/checktype.h"

#include "lib_base/platform.h"

tCheckType TheCheckType;

char tCheckType::getValType(const char* name) const {
  if (!name || !*name) return 'U';
  for (const tCheckTypeName& type : kCheckTypeNames)
    if (_stricmp(type.name, name) == 0) return type.letter;
  return 'U';
}

int tCheckType::getContentType(const char* name) const {
  for (const tCheckTypeName& type : kCheckTypeNames)
    if (_stricmp(type.name, name) == 0) return type.contentType;
  return 0;
}

bool tCheckType::preChecking(tYaccClassAbs*, const char*, bool) { return true; }
bool tCheckType::preCheckingProperty(tYaccClassAbs*, const char*, bool) { return true; }
bool tCheckType::checkTypeGroup(tYaccClassAbs*, tInstrVar*, const char*, int) { return true; }
bool tCheckType::checkType(int, tYaccClassAbs*, tInstrVar*, tInstrVar*, tInstrVar*) { return true; }
bool tCheckType::checkType(int, tYaccClassAbs*, tInstrVar*, char, char) { return true; }
bool tCheckType::checkMethodImpl(tYaccClassAbs*, tInterFunctionAbs*, char) { return true; }
bool tCheckType::initialize(tNamedVar*, int) { return false; }
