// Table definitions.
#include "db/dict/dfile.h"

#include <cstring>

#include "db/dict/catvalid.h"
#include "db/dict/dcatalog.h"
#include "db/dict/dindex.h"
#include "db/dict/dvar.h"
#include "lib_base/assertexp.h"
#include "lib_base/vektr.h"

namespace Halvor::DB {

namespace {

constexpr char kFile[] = "dfile";

}  // namespace

dFile::dFile(const char* name, const char* description_, const char* type, const char* fileName_)
    : ::dFile(name),
      description(dVar::_tmpIgnoreDescr ? nullptr : description_),
      fileName(fileName_ ? fileName_ : name),
      fileType(type) {}

dFile::dFile(dFile* source) : ::dFile(source->logicalName.Str()) {
  if (source->childInfos.Count() > 0) DoAssert(kFile, __LINE__, "*** dFile.dChildInfo : copy not allowed ***");
  if (source->complements.Count() > 0) DoAssert(kFile, __LINE__, "*** dFile.dComplement : copy not allowed ***");
  if (source->foreignKeys.Count() > 0) DoAssert(kFile, __LINE__, "*** dFile.dForeignKey : copy not allowed ***");
  if (source->rules.Count() > 0) DoAssert(kFile, __LINE__, "*** dFile.vCatValid : copy not allowed ***");
  description = dVar::_tmpIgnoreDescr ? tString() : source->description;
  fileName = source->fileName;
  fileType = source->fileType;
  catalog = source->catalog;
  // Fields first: the copied indexes look their key fields up in the copy.
  for (int i = 0; i < source->fields.Count(); ++i) fields.Add(new dVar(source->fields.Items()[i], this));
  for (int i = 0; i < source->indexes.Count(); ++i) indexes.Add(new dIndex(source->indexes.Items()[i], this));
  if (source->primary) primary = new dPrimary(source->primary, this);
}

dFile::~dFile() {
  if (catalog) {
    for (int k = 0; k < foreignKeys.Count(); ++k) {
      dFile* parent = catalog->FindFile(foreignKeys.Items()[k]->foreignFile.Str());
      if (!parent) continue;
      for (int i = 0; i < parent->childInfos.Count(); ++i)
        if (parent->childInfos.Items()[i]->child == this) {
          delete parent->childInfos.Remove(i);
          break;
        }
    }
  }
  delete primary;
  primary = nullptr;
  if (catalog) *catalog - this;
}

tString dFile::FileName(const char* text) {
  fileName = text ? text : "";
  return fileName;
}

dVar* dFile::FindVar(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < fields.Count(); ++i)
    if (strcmp(fields.Items()[i]->name.Str(), name) == 0) return fields.Items()[i];
  return nullptr;
}

dVar& dFile::operator[](const char* name) {
  if (dVar* field = FindVar(name)) return *field;
  tString text;
  text.sprintf("%s %s - %s %s.", vekTr("Field").Str(), logicalName.Str(), name ? name : "", vekTr("not found").Str());
  DoAssert(kFile, __LINE__, text.Str());
}

dFile& dFile::operator+(dVar* field) {
  field->fileDef = this;
  fields.Add(field);
  return *this;
}

dFile& dFile::operator+(dForeignKey* key) {
  key->fileDef = this;
  key->SplitIdx(nullptr);
  foreignKeys.Add(key);
  return *this;
}

dFile& dFile::AddIndex(dIndex* index, bool first) {
  index->fileDef = this;
  index->SplitIdx(nullptr);
  if (first && indexes.Count() > 0)
    indexes.Insert(index, 0);
  else
    indexes.Add(index);
  return *this;
}

dFile& dFile::operator+(dIndex* index) { return AddIndex(index, false); }

dFile& dFile::InsertFirst(dIndex* index) { return AddIndex(index, true); }

dFile& dFile::operator+(dPrimary* key) {
  key->fileDef = this;
  key->SplitIdx(nullptr);
  if (primary != key) delete primary;
  primary = key;
  return *this;
}

dChildInfo* dFile::ChildInfo(dFile* child) {
  for (int i = 0; i < childInfos.Count(); ++i)
    if (childInfos.Items()[i]->child == child) return childInfos.Items()[i];
  return nullptr;
}

bool dFile::isParent(dFile* table) {
  if (!table) return false;
  for (int k = 0; k < foreignKeys.Count(); ++k)
    if (strcmp(foreignKeys.Items()[k]->foreignFile.Str(), table->logicalName.Str()) == 0) return true;
  return false;
}

}  // namespace Halvor::DB
