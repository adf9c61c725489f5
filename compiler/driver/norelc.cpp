#include "compiler/driver/norelc.h"

#include "lib_base/parsercmdline.h"
#include "lib_base/regexbase.h"

#include <cstring>

namespace {

// The extensions compiled as sources; any other file is stored as a resource.
const char* const kSourceExtensions[] = {".gdw", ".prg", ".gdx", ".qbh", ".qbl", ".qbw",
                                         ".ppx", ".ppp", ".yelk", ".4gl", ".per"};

}  // namespace

tNorelc::tNorelc(ParserCommandLine* commandLine_) : commandLine(commandLine_) {
  for (const char* extension : kSourceExtensions) sourceExtensions.AddString(extension);
}

tNorelc::~tNorelc() {
  sourceExtensions.ClearList();
  delete bkpFilesList;
  delete instanceRegex;
}

void tNorelc::setServerType(const char* type) {
  tString upper(type ? type : "");
  upper.Upper();
  if (strcmp(upper.Str(), "NOREL") == 0)
    serverType = kNorel;
  else if (strcmp(upper.Str(), "4GL") == 0)
    serverType = kFourGL;
  else
    serverType = -1;
}

void tNorelc::setBinPath(const char* path) {
  binPath = path ? path : "";
  if (binPath.Len() == 0 || binPath[binPath.Len() - 1] != '/') binPath += "/";
}

int tNorelc::run() { return -1; }

int tNorelc::doParameter(const tString&, const tString&) { return -1; }
