#include "net/mail/encode.h"

#include "lib_base/datasource.h"
#include "lib_base/diskman.h"

tEncode::~tEncode() = default;

int tEncode::AddAttachment(const char* path, const char* contentType, int encoding, tStringList* tags) {
  tString drive, dir, name, ext;
  SplitPath(path ? path : "", drive, dir, name, ext, false, false);
  tFileDatasource source(path ? path : "");
  return AddAttachment(&source, contentType, encoding, (name + ext).Str(), tags);
}
