#include "vm/print/srcfile.h"

#include "vm/values/vmdiag.h"

tSrcFile::~tSrcFile() {
  delete header;
  delete declarations;
}

tSrcFile& tSrcFile::Header() {
  if (!header) header = new tSrcFile();
  return *header;
}

tSrcFile& tSrcFile::Declarations() {
  if (!declarations) declarations = new tSrcFile();
  return *declarations;
}

void tSrcFile::appendLines(int index, tSrcFile& source) {
  if (index < 0 || index >= Count()) vmAssert("srcfile", __LINE__, "line index out of range");
  for (int at = index; source.Count() > 0; ++at) Insert(source.Remove(0), at);
}
