#include "vm/builtins/strfmt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib_base/dblround.h"
#include "lib_base/stringz.h"

void STR(double value, int width, int decimals, tString& out, bool trim) {
  if (std::isnan(value)) {
    out = "1.#IND";
    return;
  }
  if (decimals > 15) decimals = 15;
  if (decimals < 0) decimals = 0;
  char text[400];
  snprintf(text, sizeof text, "%*.*f", width, decimals, xdblround(value, decimals));
  if (static_cast<int>(strlen(text)) > width) {
    out = tString(width + 1, '*');
    return;
  }
  if (trim && strchr(text, '.')) {
    size_t end = strlen(text);
    while (end > 0 && text[end - 1] == '0') --end;
    if (end > 0 && text[end - 1] == '.') --end;
    text[end] = 0;
  }
  out = text;
}

int TextSize2WinSize(int count) {
  double factor = 3.4;
  if (count <= 4)
    factor = 4.0;
  else if (count <= 9)
    factor = 3.8;
  else if (count <= 14)
    factor = 3.6;
  else if (count <= 19)
    factor = 3.5;
  else if (count <= 34)
    factor = 3.6;
  // The 15-digit rounding clears the product's binary noise before the cut.
  return static_cast<int>(xbround(count * factor));
}
