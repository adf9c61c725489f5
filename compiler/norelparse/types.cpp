// Type names of declarations, and the type letters of nodes while a program
// is parsed.
#include <cstring>

#include "compiler/norelparse/ayaccclass.h"
#include "vm/nodes/checktype.h"
#include "vm/env/publicenv.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace norelparse {

int getNorelVarType(const char* name, bool yelk) {
  if (yelk) return TheCheckType.getContentType(name);
  static const struct {
    const char* name;
    int contentType;
  } kTypes[] = {{"character", 1}, {"char", 1},       {"integer", 25}, {"int", 25}, {"numeric", 21},
                {"date", 7},      {"block", 22},     {"codeblock", 22}, {"logical", 6}, {"array", 10},
                {"object", 9},    {"double", 24}};
  for (const auto& type : kTypes)
    if (_stricmp(type.name, name) == 0) return type.contentType;
  return 0;
}

char getDatatypeName(int contentType) {
  static const char kLetters[] = "CNNNFLDDOACNUUUUUUUUNBHEIJ";
  const int code = contentType & 0xff;
  return code >= 1 && code <= 26 ? kLetters[code - 1] : 'U';
}

int AYaccClass::getVarType(const char* name) {
  if (!yelk()) {
    for (const char* refused : {"variadic", "double", "int"}) {
      if (_stricmp(name, refused) != 0) continue;
      tString text;
      text.sprintf("C9903 %s%s%s [NOREL]", vekTr("Type ").Str(), vekTr(name).Str(), vekTr(" is not available").Str());
      stopAt(0, text.Str());
    }
  } else {
    TheCheckType.preChecking(this, name, false);
  }
  return getNorelVarType(name, yelk());
}

int AYaccClass::parseLine() const { return currentLine_; }

// A compile whose messages are reported collects every type error and fails
// at its end; any other compile (macros, code blocks made from text) stops at
// the first one, since nobody would read the collected text.
void AYaccClass::typeError(int line, const char* text) {
  if (env && !messagesSuppressed) {
    compilerError(0, line, text);
    env->errorsCollected = 1;
    return;
  }
  stopAt(0, text ? text : "");
}

char AYaccClass::DataTypeOf(const tString& typeName) { return getDatatypeName(getVarType(typeName.Str())); }

}  // namespace norelparse
