#include "rudex/rudexcompiler.h"

bool load4GLInclude(const char*, const char*, tString& text) {
  text = "";
  return true;
}

bool RudexCompilerBase::compileStr(const char*, const char*, tString&, unsigned char) { return true; }
