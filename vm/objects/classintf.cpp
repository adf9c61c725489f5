#include "vm/objects/classintf.h"

#include <algorithm>
#include <memory>

#include "lib_base/platform.h"
#include "lib_base/symtab.h"
#include "lib_base/sortedfind.h"
#include "lib_base/vektr.h"
#include "vm/objects/classinst.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/env.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/saveload.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/values/vmdiag.h"

// ---- Annotations ---------------------------------------------------------------------

namespace {

// The text a name node stands for: its name, else its text value.
tString NodeName(tInstrVar* node) {
  if (!node) return tString();
  const char* name = node->name();
  if (name && *name) return tString(name);
  return node->currentLetter() == 'C' ? node->get_tString() : tString();
}

tAnnotation* FindDefinition(tAutoArray<tAnnotationRT>* definitions, const char* name) {
  for (int i = 0; definitions && name && i < definitions->Count(); ++i)
    if (_stricmp((*definitions)[i]->name.Str(), name) == 0) return dynamic_cast<tAnnotation*>((*definitions)[i]);
  return nullptr;
}

// A constant node holding a copy of the value.
tInstrVar* ConstantCopy(tInstrVar& value, int line) {
  auto* copy = new tConst(static_cast<unsigned>(line > 0 ? line : 0));
  copy->assign(value);
  return copy;
}

// A copy of the constant a constant reference points at in the function's
// constant table (an empty constant when the table has none there).
tInstrVar* ReferencedConstant(tConstRef* reference, tInterFunctionAbs* function) {
  tAutoArray<tInstrVar>* constants = function ? function->getConstList() : nullptr;
  const int at = reference->index;
  if (constants && at >= 0 && at < constants->Count() && (*constants)[at])
    return ConstantCopy(*(*constants)[at], reference->line);
  return new tConst(static_cast<unsigned>(reference->line > 0 ? reference->line : 0));
}

bool IsEquality(tInstrVar* node) {
  auto* compare = node && node->eType() == 34 ? static_cast<tCompare*>(node) : nullptr;
  return compare && (compare->kind == 0 || compare->kind == 1);
}

bool Listed(tAutoArray<int>& used, int index) {
  for (int i = 0; i < used.Count(); ++i)
    if (*used[i] == index) return true;
  return false;
}

}  // namespace

tAnnotationRT::tAnnotationRT(const char* name_) : name(name_ ? name_ : "") { *this = new tHashMap(nullptr); }

tAnnotationRT::~tAnnotationRT() { clear(); }

void* tAnnotationRT::operator new(size_t size) { return vmClassAlloc(size, "classintf", 96); }

void tAnnotationRT::operator delete(void* block) { vmClassFree(block, "classintf", 96); }

tAnnotation::tAnnotation(tInstrVar* nameNode, tInstrVar* arguments, tAutoArray<tAnnotationRT>* definitions,
                         tString* errors, tInterFunctionAbs* function, tAutoArray<tInstrVar>* disposal)
    : tAnnotationRT(NodeName(nameNode).Str()) {
  if (nameNode) line = nameNode->line;
  tAutoArray<int> used;
  bool positional = false;
  bool refused = false;
  auto* list = dynamic_cast<tStatList*>(arguments);
  for (int i = 0, position = 0; list && i < list->Count(); ++position) {
    tInstrVar* argument = (*list)[i];
    if (IsEquality(argument)) {
      auto* pair = static_cast<tCompare*>(argument);
      tInstrVar* value = pair->right;
      pair->right = nullptr;
      if (!value) {
        value = new tConst(static_cast<unsigned>(pair->line > 0 ? pair->line : 0));
      } else if (value->eType() == 121) {
        tInstrVar* copy = ReferencedConstant(static_cast<tConstRef*>(value), function);
        delete value;
        value = copy;
      }
      tString property;
      if (pair->left && pair->left->eType() == 31) {
        const char* canonical =
            checkHasAnnotationDef(name.Str(), pair->left->name(), value, definitions, errors, &used);
        property = canonical ? canonical : "";
      } else {
        property = NodeName(pair->left);
      }
      propertyNames.Add(new tString(property));
      propertyValues.Add(value);
      ++i;
      continue;
    }
    if (position == 0 && argument && (argument->eType() == 25 || argument->eType() == 121)) {
      tAnnotation* definition = FindDefinition(definitions, name.Str());
      if (!definition || definition->propertyNames.Count() == 0) {
        if (errors) *errors += tString("Annotation @") + name + " without any property";
        refused = true;
        break;
      }
      list->stats.Remove(i);
      tInstrVar* value = argument;
      if (argument->eType() == 121) {
        value = ReferencedConstant(static_cast<tConstRef*>(argument), function);
        delete argument;
      }
      propertyNames.Add(new tString(*definition->propertyNames[0]));
      propertyValues.Add(value);
      positional = true;
      continue;
    }
    ++i;  // anything else is no property
  }

  bool defined = false;
  if (!refused) {
    if (tAnnotation* definition = FindDefinition(definitions, name.Str())) {
      defined = true;
      for (int p = positional ? 1 : 0; p < definition->propertyNames.Count(); ++p) {
        if (Listed(used, p)) continue;
        propertyNames.Add(new tString(*definition->propertyNames[p]));
        tInstrVar* fallback = p < definition->propertyValues.Count() ? definition->propertyValues[p] : nullptr;
        propertyValues.Add(fallback ? ConstantCopy(*fallback, fallback->line) : new tConst(0u));
      }
    }
    if (errors && !defined && errors->Len() == 0) *errors += tString("Annotation @") + name + " not defined";
  }

  delete nameNode;
  if (arguments) {
    if (disposal)
      disposal->Add(arguments);
    else
      delete arguments;
  }
}

tAnnotation::~tAnnotation() {
  propertyValues.Destroy();
  propertyNames.Destroy();
}

const char* tAnnotation::checkHasAnnotationDef(const char* annotation, const char* property, tInstrVar* value,
                                                tAutoArray<tAnnotationRT>* definitions, tString* errors,
                                                tAutoArray<int>* used) {
  auto append = [errors](const tString& text) {
    if (errors) *errors += text;
  };
  tAnnotation* definition = FindDefinition(definitions, annotation);
  if (!definition) {
    append(tString("Annotation @") + annotation + " not defined");
    return nullptr;
  }
  int at = -1;
  for (int i = 0; property && i < definition->propertyNames.Count(); ++i)
    if (_stricmp(definition->propertyNames[i]->Str(), property) == 0) at = i;
  if (at < 0) {
    append(tString("Property ") + (property ? property : "") + " not defined in Annotation @" + annotation);
    return nullptr;
  }
  if (used) used->Add(new int(at));
  tInstrVar* fallback = at < definition->propertyValues.Count() ? definition->propertyValues[at] : nullptr;
  const char expected = fallback ? fallback->currentLetter() : 'U';
  const char received = value ? value->currentLetter() : 'U';
  if (expected == 'U') {
    if (received == 'U' && !(value && value->eType() == 26))
      append(tString("The value for annotation property '") + property + "' must be a constant expression");
  } else if (received != expected) {
    tString text = tString("Type mismatch - Property ") + property + " - Annotation @" + annotation + " - expected ";
    text += expected;
    text += " received ";
    text += received;
    append(text);
  }
  return definition->propertyNames[at]->Str();
}

// Annotation record: text, the name; byte, the pair count; per pair a text
// (the property name) and the value node. Read back, the values fill the
// JSON object, a name given twice keeping its first value.
void SaveAnnotation(tAnnotationRT* annotation, tInstrVarStream* stream) {
  auto* compiled = dynamic_cast<tAnnotation*>(annotation);
  if (!compiled) {
    tString message = vekTr("Cannot store annotation ");
    message += annotation ? annotation->name : tString();
    message += vekTr(": it was read from a compiled object");
    DoAssert(saveload::kFile, __LINE__, message.Str(), 0);
  }
  const int pairs = std::min(compiled->propertyNames.Count(), compiled->propertyValues.Count());
  saveload::CheckCount(pairs, 127, "values in one annotation");
  stream->WriteVEKString(compiled->name);
  stream->WriteVEKChar(static_cast<char>(pairs), -1);
  for (int i = 0; i < pairs; ++i) {
    stream->WriteVEKString(*compiled->propertyNames[i]);
    saveload::SaveNode(compiled->propertyValues[i], stream);
  }
}

tAnnotationRT* LoadAnnotation(tInstrVarStream* stream, tProgramAbs* program, tInterFunctionAbs* function) {
  std::unique_ptr<tAnnotationRT> annotation(new tAnnotationRT(stream->ReadVEKString().Str()));
  const int pairs = static_cast<signed char>(stream->ReadVEKChar(-1, true));
  for (int i = 0; i < pairs; ++i) {
    const tString key = stream->ReadVEKString();
    std::unique_ptr<tInstrVar> value(stream->ReadInstrVar());
    if (function) value->link(program, function);
    if (tHashMap* values = annotation->get_tJsonObj()) values->addValue(key, *value);
  }
  return annotation.release();
}

void SaveAnnotations(tAutoArray<tAnnotationRT>& list, tInstrVarStream* stream) {
  saveload::CheckCount(list.Count(), 127, "annotations of one function or member");
  stream->WriteVEKChar(static_cast<char>(list.Count()), -1);
  for (int i = 0; i < list.Count(); ++i) SaveAnnotation(list[i], stream);
}

void LoadAnnotations(tAutoArray<tAnnotationRT>& list, tInstrVarStream* stream, tProgramAbs* program,
                     tInterFunctionAbs* function) {
  const int count = static_cast<signed char>(stream->ReadVEKChar(-1, true));
  for (int i = 0; i < count; ++i) list.Add(LoadAnnotation(stream, program, function));
}

// ---- Members -------------------------------------------------------------------------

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

tClassData* tClassDataList::Find(const char* name) const {
  int at = 0;
  return SortedFind(Count(), [&](int i) { return _stricmp(Get(i)->name.Str(), name); }, at) ? Get(at) : nullptr;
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
