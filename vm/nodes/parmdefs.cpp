// A parsed parameter list turned into the records that argument binding
// reads (name, bucket, type letter, annotation).
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"

void tInterFunctionAbs::cpydelParmDef(tParmDef* parsed) {
  tAutoArray<tParmDefDet>::Destroy();
  for (int i = 0; parsed && i < parsed->Count(); ++i) {
    tInstrVar* item = (*parsed)[i];
    tString name;
    if (item && item->currentLetter() == 'C') name = item->get_tString();
    if (item && item->eType() == 116) {
      auto* typed = static_cast<tIdentifierTyped*>(item);
      Add(new tParmDefDet(name.Str(), typed->typeLetter, typed->annotation));
    } else {
      Add(new tParmDefDet(name.Str(), 'U', nullptr));
    }
  }
  delete parsed;
}
