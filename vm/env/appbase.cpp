#include "vm/env/appbase.h"

#include "vm/env/protocol.h"

void tAppAbs::AddForm(tClassInstance* form) {
  forms.Append(form);
  currentForm = form;
}

void tAppAbs::RemoveForm(tClassInstance* form) {
  forms.Remove(form);
  currentForm = forms.Last();
}

void tAppAbs::VEKAppBringToFront() {
  if (tProtocolHandler* handler = getProtocolHandler()) handler->SVEK_APPBRINGTOFRONT(0);
}

tSetKeyItem* tAppAbs::FindSetKey(short key) {
  for (int i = 0; i < setKeys.Count(); ++i)
    if (setKeys[i]->key == key) return setKeys[i];
  return nullptr;
}
