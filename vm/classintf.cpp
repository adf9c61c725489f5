#include "vm/classintf.h"

#include "lib_base/platform.h"
#include "lib_base/symtab.h"
#include "lib_base/sortedfind.h"
#include "vm/classinst.h"
#include "vm/contenttype.h"
#include "vm/env.h"
#include "vm/variablelist.h"
#include "vm/vmdiag.h"

tClassData::tClassData(int index_, const char* name_, char typeLetter_, char scope_, tInstrVar* initialValue_,
                       tInstrVar* initializer_, tAutoArray<tAnnotationRT>* annotations_)
    : tClassData(index_, name_, nullptr, typeLetter_, scope_, initialValue_, initializer_, 0, 0, 0, annotations_) {}

tClassData::tClassData(int index_, const char* name_, const char* typeName_, char typeLetter_, char scope_,
                       tInstrVar* initialValue_, tInstrVar* initializer_, unsigned char contentType_, int size1,
                       int size2, tAutoArray<tAnnotationRT>* annotations_)
    : name(name_ ? name_ : ""),
      typeName(typeName_ ? typeName_ : ""),
      scope(scope_),
      initializer(initializer_),
      index(index_),
      typeLetter(typeLetter_),
      contentType(contentType_) {
  name.Upper();
  typeName.Upper();
  hash = static_cast<unsigned>(tVariableList::hashfunc(name.Str()));
  if (initialValue_ && initialValue_->currentLetter() == 'C') initialValue = initialValue_->get_tString();
  contentInfo = rContentTypeFactory::CreateContentFor(contentType);
  if (contentInfo && contentType != 7 && contentType != 8 && contentType != 13) {
    contentInfo->length = size1;
    contentInfo->precision = size2;
  }
  while (annotations_ && annotations_->Count() > 0) annotations.Add(annotations_->Remove(0));
}

tClassData::~tClassData() {
  if (ownsInitializer) delete initializer;
  delete contentInfo;
}

int tClassDataList::Add(tClassData* member) {
  int at = 0;
  SortedFind(Count(), [&](int i) { return _stricmp(Get(i)->name.Str(), member->name.Str()); }, at);
  if (at >= Count())
    tAutoArray<tClassData>::Add(member);
  else
    Insert(member, at);
  return at;
}

tMethod::tMethod(const char* name_, const char* signature, int index, int kind_)
    : tFunction(signature, index, eQBReturnDefault, eQBCallBuiltin),
      methodName(GlobalSymTab().getSymTabRef(name_ ? name_ : "", 0)),
      kind(kind_) {}

tClassInterface* tClassInterfaceList::Add(tClassInterface* cls) {
  if (!cls) return nullptr;
  const char* key = cls->ShortClassName();
  int at = 0;
  if (SortedFind(Count(), [&](int i) { return strcmp(Get(i)->ShortClassName(), key); }, at)) return Get(at);
  if (at >= Count())
    tAutoArray<tClassInterface>::Add(cls);
  else
    Insert(cls, at);
  return cls;
}
