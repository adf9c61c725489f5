// Placeholder: the dialect translation's constant-literal writer replaces this file.
#include "vm/funcs.h"
#include "vm/translate.h"

// Texts in double quotes, numbers, logicals and NIL as the display shows
// them; nothing else has a form.
int transConst(tInstrVar* value, eLanguage, tString& out) {
  switch (value ? value->currentLetter() : 0) {
    case 'C':
      out += "\"";
      out += value->get_tString();
      out += "\"";
      return 1;
    case 'N':
    case 'L':
    case 'U':
      out += convStr(nullptr, value);
      return 1;
    default:
      return 0;
  }
}
