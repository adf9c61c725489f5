// Open indexes.
#include "db/dict/aidx.h"

#include <cstdarg>
#include <cstring>

#include "db/dict/afld.h"
#include "db/dict/dindex.h"
#include "lib_base/assertexp.h"
#include "lib_base/list.h"
#include "lib_base/vektr.h"

namespace Halvor::DB {

namespace {

constexpr char kFile[] = "aidx";

// "<table>.FK(<parent>)" for an index over a foreign key; "" otherwise.
tString ForeignSide(aIdx& index) {
  tString text;
  if (index.definition && index.definition->isForeign()) {
    text += index.table->Name();
    text += ".FK(";
    text += static_cast<dForeignKey*>(index.definition)->ForeignFile();
    text += ")";
  }
  return text;
}

}  // namespace

aIdx::aIdx(aFile* table_, dIndex* definition_) : table(table_), definition(definition_) {
  const int count = definition->keyFields.Count();
  keyFields = new aFld*[count + 1]();
  for (int i = 0; i < count; ++i) {
    const tString name = definition->keyFields.Items()[i]->Name();
    aFld* field = table->FindFld(name.Str());
    if (!field) {
      delete[] keyFields;
      keyFields = nullptr;
      tString text = vekTr("Index definition error ");
      text += table->Name();
      text += " : ";
      text += definition->Name();
      DoAssert(kFile, 44, text.Str());
    }
    keyFields[i] = field;
    keySize += field->Size();
  }
}

aIdx::~aIdx() { delete[] keyFields; }

bool aIdx::toMin() {
  for (aFld** field = keyFields; *field; ++field) (*field)->toMin();
  return true;
}

bool aIdx::toMax() {
  for (aFld** field = keyFields; *field; ++field) (*field)->toMax();
  return true;
}

bool aIdx::toNull() {
  for (aFld** field = keyFields; *field; ++field) (*field)->toNull();
  return true;
}

tString& aIdx::toStr() {
  keyText = tString();
  for (aFld** field = keyFields; *field; ++field) keyText += (*field)->toStr();
  return keyText;
}

bool aIdx::Find(FindType type, const char* fieldNames, ...) {
  if (type == 2)
    toMax();
  else if (type == 1)
    toMin();
  else if (type == 0)
    toNull();
  va_list values;
  va_start(values, fieldNames);
  tTokList names(fieldNames ? fieldNames : "", ",");
  for (tNode<tString>* node = names.Oldest(); node; node = node->newer) {
    const char* value = va_arg(values, const char*);
    for (aFld** field = keyFields; *field; ++field)
      if (strcmp((*field)->Name().Str(), node->item->Str()) == 0) {
        **field = value;
        break;
      }
  }
  va_end(values);
  return table->Find(type);
}

void aIdx::SetDescend(unsigned char on) {
  if (on == descending) return;
  descending = on;
  if (table->indexesStale) table->SplitIdxs();
  if (table->currentIndex == this) table->descending = on;
}

aIdx& aIdx::operator=(aIdx& other) {
  if (definition->keyFields.Count() != other.definition->keyFields.Count()) {
    tString text = ForeignSide(*this);
    const tString second = ForeignSide(other);
    if (second.Len() > 0) {
      text += "\n";
      text += second;
    }
    DoAssert(kFile, 167, text.Str());
  }
  for (int i = 0; keyFields[i] && other.keyFields[i]; ++i) *keyFields[i] = other.keyFields[i];
  return *this;
}

}  // namespace Halvor::DB
