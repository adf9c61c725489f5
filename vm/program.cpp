#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vm/env.h"
#include "vm/program.h"
#include "vm/yaccintf.h"

namespace {
// A lexer error names its line as "LINE <digits>," (in upper case): those
// digits, or -1 when the text has none.
int LineNamedIn(const tString& message) {
  std::string upper(message.Str());
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (size_t at = upper.find("LINE "); at != std::string::npos; at = upper.find("LINE ", at + 1)) {
    size_t end = at + 5;
    while (end < upper.size() && isdigit(static_cast<unsigned char>(upper[end]))) ++end;
    if (end > at + 5 && end < upper.size() && upper[end] == ',') return atoi(upper.c_str() + at + 5);
  }
  return -1;
}
}  // namespace

bool tProgramAbs::compile(const char* text, tPublicEnv* app, int& line, int& column, tString& message,
                          int lineOffset, unsigned char, unsigned char noComplexityGuard) {
  app->compileErrorText = tString();
  app->errorsCollected = 0;
  tYaccClassAbs* parser = app->getYaccClass();
  if (!parser) {
    message = "No parser available";
    line = column = 0;
    return false;
  }
  // The parser reads the text while it runs; it ends with a line end.
  tString copy(text ? text : "");
  copy.Concat('\n');
  parser->Init(copy.Str(), this, app);
  parser->setLineOffset(lineOffset);
  if (noComplexityGuard) parser->disableComplexityGuard();
  tString error;
  bool ok = parser->Parse(error);
  if (ok && app->errorsCollected && app->compileErrorText.Len() > 0) {
    ok = false;
    error = app->compileErrorText;
  }
  if (!ok) {
    const int named = LineNamedIn(error);
    if (named >= 0) parser->setCurrentLine(named);
    const int sum = parser->lineOffset() + parser->currentLine();
    line = sum < 0 ? parser->currentLine() : sum;
    column = parser->errorColumn();
    message = error;
    return false;
  }
  if (parser->annotationDefinitionCount() > 0) hasAnnotations = 1;
  if (eType() == 1) lastCompiledLine = parser->currentLine();
  return true;
}
