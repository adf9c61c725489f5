// What the environments ask of the Norel parser: the parser object each
// application keeps, reached through this surface. The parser lives above
// the machine (compiler/norelparse/) and registers its factory when it is
// linked in; the machine never sees the parser kit.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tInstrVar;
class tProgramAbs;
class tPublicEnv;

// Texts kept once each, sorted by their bytes (unsigned); the list owns its
// copies. The environments keep the sources that define INIT and EXIT
// functions in two of them.
class tConstStrList {
 public:
  // The stored text equal to `text`, a copy inserted at its sorted place
  // when it is missing.
  tString& getConstTabRef(const tString& text);
  int Count() const { return texts.Count(); }
  const char* operator[](int i) const { return texts[i]->Str(); }

 private:
  tAutoArray<tString> texts;
};

// The parser object of one environment: one compile at a time, on the
// environment's thread.
class tYaccClassAbs {
 public:
  virtual ~tYaccClassAbs() = default;

  // Binds the parser to a text (which must outlive the parse), the program
  // it compiles into and the environment, and empties the per-compile state.
  virtual void Init(const char* text, tProgramAbs* program, tPublicEnv* env) = 0;
  // Parses the text bound by Init. False when the compile stopped: `message`
  // then holds the error text, the error position is kept. An engine
  // assertion raised while parsing leaves it for the compile to report.
  virtual bool Parse(tString& message) = 0;

  virtual void setLineOffset(int offset) = 0;
  virtual int lineOffset() const = 0;
  // The line of the last error (with the offset, the reported line).
  virtual int currentLine() const = 0;
  virtual void setCurrentLine(int line) = 0;
  virtual int errorColumn() const = 0;
  // The expression-complexity guard; switched off for good once cleared.
  virtual void disableComplexityGuard() = 0;
  // While set (the default), warnings and collected errors are dropped.
  virtual void setMessagesSuppressed(bool suppressed) = 0;
  // The warnings of the last compile, in order.
  virtual int warningCount() const = 0;
  virtual const char* warning(int i) const = 0;
  virtual int annotationDefinitionCount() const = 0;
  // Empty while the lines belong to the program's own source; otherwise the
  // file (name and extension) the last line directive named.
  virtual const char* currentSourceName() const = 0;

  // What the type checker asks of the parser while it reduces: the type
  // letter of a node (U: not known), the line it reports declarations at,
  // and its reports (collected as compile errors, or stopping the compile).
  virtual char getDatatype(tInstrVar* node) = 0;
  virtual int parseLine() const = 0;
  virtual void typeError(int line, const char* text) = 0;
};

// Makes an environment's parser object; set by the parser when it is linked
// in. While it is null, environments have no parser and compiles fail.
using tYaccClassFactory = tYaccClassAbs* (*)();
extern tYaccClassFactory glbYaccClassFactory;
