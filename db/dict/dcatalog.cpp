// The data dictionary's catalog.
#include "db/dict/dcatalog.h"

#include <cstring>

#include "db/dict/dfile.h"
#include "db/dict/dindex.h"
#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace Halvor::DB {

bool dCatalog::useByteNumbers = true;

dCatalog::~dCatalog() {
  while (files.Count() > 0) {
    dFile* definition = files.Remove(0);
    if (definition->uses != 0)
      vekprintf("%s %s %s %d ***\n", vekTr("*** WARNING - dCatalog destructor - File: ").Str(),
                definition->logicalName.Str(), vekTr(" Refs: ").Str(), definition->uses);
    delete definition;
  }
  openTables.Destroy();
}

dCatalog& dCatalog::operator+(::dFile* surface) {
  auto* definition = dynamic_cast<dFile*>(surface);
  if (!definition) return *this;
  for (int i = 0; i < files.Count(); ++i)
    if (files.Items()[i] == definition) return *this;
  dCatalog* before = definition->catalog;
  definition->catalog = this;
  if (!ValidFileDef(definition)) {
    // Refused: the definition stays as it was, so that it never points at
    // a catalog that does not hold it.
    definition->catalog = before;
    tString text = vekTr("Couldn't find the connection between ");
    text += definition->logicalName;
    text += vekTr(" and its father.");
    DoAssert("dcatalog", __LINE__, text.Str());
  }
  files.Add(definition);
  ConnectParent(definition);
  return *this;
}

dCatalog& dCatalog::operator+(dFile& definition) { return *this + &definition; }

dCatalog& dCatalog::operator-(::dFile* definition) {
  for (int i = 0; i < files.Count(); ++i)
    if (static_cast<::dFile*>(files.Items()[i]) == definition) {
      files.Remove(i);
      break;
    }
  return *this;
}

dFile* dCatalog::FindFile(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < files.Count(); ++i)
    if (_stricmp(files.Items()[i]->logicalName.Str(), name) == 0) return files.Items()[i];
  return nullptr;
}

bool dCatalog::ValidFileDef(dFile* definition) {
  for (int k = 0; k < definition->foreignKeys.Count(); ++k) {
    const tString& parent = definition->foreignKeys.Items()[k]->foreignFile;
    // A table may refer to itself before it is listed.
    if (!FindFile(parent.Str()) && strcmp(parent.Str(), definition->logicalName.Str()) != 0) return false;
  }
  return definition->isComplement() ? definition->isParent(definition->mainTable) : true;
}

void dCatalog::ConnectParent(dFile* definition) {
  for (int k = 0; k < definition->foreignKeys.Count(); ++k) {
    dForeignKey* key = definition->foreignKeys.Items()[k];
    dFile* parent = FindFile(key->foreignFile.Str());
    if (!parent) continue;
    dChildInfo* info = parent->ChildInfo(definition);
    if (!info) {
      info = new dChildInfo(definition);
      parent->childInfos.Add(info);
    }
    info->keys.Add(key);
  }
}

}  // namespace Halvor::DB
