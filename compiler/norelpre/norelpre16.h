// The front of the directive engine: the preprocessor entry resets it with
// the engine arguments (sources, standard header, include folders, defines)
// and runs it over the sources, collecting the preprocessed text and the
// error text. One object serves one call of the entry, on one thread.
#pragma once

#include "compiler/norelpre/norelprecls.h"

namespace precomp {

class NorelPre16 : public NorelPreYaccClass {
 public:
  NorelPre16() = default;
  ~NorelPre16() override;

  // Resets the engine and applies the arguments: "-F" a source, "/U" the
  // standard header, "/I" include folders (";"-separated), "/D" a define
  // (NAME or NAME=value, cut to 255 characters); "/N", "/S", "/P" are
  // accepted and ignored. Paths are taken at any length. The
  // folders of the INCLUDE environment variable come first unless
  // skipEnvironment is set.
  void Init(tAutoArray<tString>& args, unsigned char skipEnvironment);
  // Preprocesses the sources (only the first, from memText, when that is
  // set), appending the text to output. A failed run leaves its message in
  // error: "File not found <name>", "<name>(<line>) Error <message>".
  void doIt(tString& output, tString& error);

  tAutoArray<tString> sources;
  const char* memText = nullptr;  // borrowed
};

}  // namespace precomp
