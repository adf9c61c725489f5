// Index definitions, primary and foreign keys.
#include "db/dict/dindex.h"

#include "db/dict/dcatalog.h"
#include "db/dict/dfile.h"
#include "db/dict/dvar.h"

namespace Halvor::DB {

dIndex::dIndex() = default;

dIndex::dIndex(const char* name_, const char* description_, int number_, const char* fieldList_,
               const char* indexFileName_, const char* keyExpression_, const char* condition_,
               unsigned char permanent_)
    : number(number_),
      name(name_ ? name_ : indexFileName_),
      indexFileName(indexFileName_),
      description(dVar::_tmpIgnoreDescr ? nullptr : description_),
      fieldList(fieldList_),
      keyExpression(keyExpression_),
      condition(condition_),
      permanent(permanent_) {
  indexFileName.Lower();
  fieldList.Upper();
}

dIndex::dIndex(dIndex* source, dFile* table)
    : number(source->number),
      name(source->name),
      indexFileName(source->indexFileName),
      description(dVar::_tmpIgnoreDescr ? tString() : source->description),
      fieldList(source->fieldList),
      keyExpression(source->keyExpression),
      condition(source->condition),
      permanent(source->permanent),
      fileDef(table) {
  // The source's key fields belong to the source's table, which may go
  // first: the copy looks its own up.
  if (table) SplitIdx(table);
}

void dIndex::SplitIdx(dFile* table) {
  dFile* in = table ? table : fileDef;
  if (!in || !pending) return;
  tTokList names(fieldList.Str(), ",");
  for (tNode<tString>* node = names.Oldest(); node; node = node->newer) {
    tString fieldName = *node->item;
    fieldName.Trim();
    keyFields.Add(&(*in)[fieldName.Str()]);
  }
  pending = 0;
}

tString dIndex::ToSQL(unsigned char) {
  tString names;
  for (int i = 0; i < keyFields.Count(); ++i) {
    if (i > 0) names += ",";
    names += keyFields.Items()[i]->Name();
  }
  return names;
}

tString dIndex::NickName(const char* text) {
  if (text) {
    nickName = text;
    if (nickName.Len() == 0) nickName = name;
    nickName.Trim();
    nickName.Upper();
  }
  return nickName;
}

dForeignKey::dForeignKey() : type(static_cast<FOREIGN_KEY_TYPE>(2)) { permanent = 1; }

dForeignKey::dForeignKey(const char* parent, const char* name_, const char* description_, FOREIGN_KEY_TYPE type_,
                         int number_, const char* fieldList_, const char* indexFileName_, const char* keyExpression_)
    : dIndex(name_, description_, number_, fieldList_, indexFileName_, keyExpression_, nullptr, 1),
      foreignFile(parent),
      type(type_) {}

dVar* dForeignKey::ParentVar(dVar* field) {
  int place = -1;
  for (int i = 0; i < keyFields.Count(); ++i)
    if (keyFields.Items()[i] == field) {
      place = i;
      break;
    }
  if (place < 0) return nullptr;
  dCatalog* catalog = fileDef ? fileDef->Catalog() : nullptr;
  dFile* parent = catalog ? catalog->FindFile(foreignFile.Str()) : nullptr;
  dPrimary* key = parent ? parent->primary : nullptr;
  if (!key || place >= key->keyFields.Count()) return nullptr;
  return key->keyFields.Items()[place];
}

}  // namespace Halvor::DB
