#include "vm/objects/hashmapclass.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_base/vektr.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

constexpr unsigned char kOwnKeys = 1;
constexpr unsigned char kDeepCopy = 2;

// A number truncated toward zero to a 32-bit integer.
int Truncated(tInstrVar* value) {
  const double number = value ? std::trunc(value->get_vekdouble()) : 0;
  if (!(number >= -2147483648.0 && number <= 4294967295.0)) return 0;
  return static_cast<int>(static_cast<long long>(number));
}

void SetLogical(tInstrVar* result, bool on) {
  if (result) *result = static_cast<unsigned char>(on ? 1 : 0);
}

}  // namespace

// ---- Objects -------------------------------------------------------------------------------

tHashMapClass::tHashMapClass(tLocalEnv* frame, bool ownKeys, bool deepCopy)
    : tClassInstance(frame), flags(static_cast<unsigned char>((ownKeys ? kOwnKeys : 0) | (deepCopy ? kDeepCopy : 0))) {
  currentKey = sh_variant::Marker(sh_variant::kEmpty);
}

tHashMapClass::~tHashMapClass() {
  UnlinkAllRefList();
  Clean();
  numbers.Clear();
}

bool tHashMapClass::MakeKey(tInstrVar* key) {
  const char letter = key ? key->currentLetter() : 'U';
  switch (letter) {
    case 'C':
      currentText = key->get_tString();
      currentKey = sh_variant::Text(&currentText);
      break;
    case 'N':
      currentKey = sh_variant::Number(key->get_vekdouble());
      break;
    case 'D': {
      rContent* c = key->Content();
      const long double day = c && c->kind == ckField ? key->ConvFldDate() : static_cast<long double>(*key);
      currentKey = sh_variant::LongDouble(day);
      break;
    }
    default:
      return false;
  }
  currentKey.hash = 0;
  return true;
}

void tHashMapClass::FreeEntry(const sh_variant& key, tInstrVar* value) {
  delete value;
  if ((flags & kOwnKeys) && key.kind() == sh_variant::kText) delete key.text();
}

bool tHashMapClass::Get(tInstrVar* key, tInstrVar* result) {
  status = -1;
  if (!MakeKey(key)) {
    fprintf(stderr, "%s: tHashMapClass::Get : %c %s\n", vekTr("Error").Str(), key ? key->currentLetter() : 'U',
            vekTr("invalid type").Str());
    status = -2;
    return false;
  }
  if (keyed.empty()) return false;
  auto found = keyed.find(currentKey);
  if (found == keyed.end()) return false;
  status = 0;
  if (result) {
    if (flags & kDeepCopy)
      tInstrVarCloneAll(found->second, result);
    else
      result->assign(*found->second);
  }
  return true;
}

bool tHashMapClass::Set(tInstrVar* key, tInstrVar* value, void*) {
  status = 0;
  if (!MakeKey(key)) {
    fprintf(stderr, "%s: tHashMapClass::Set %c: %s\n", vekTr("Error").Str(), key ? key->currentLetter() : 'U',
            vekTr("invalid type").Str());
    status = -1;
    return false;
  }
  auto found = keyed.find(currentKey);
  if (found == keyed.end()) {
    sh_variant stored = currentKey;
    // The current key's text is the object's scratch: a stored character
    // key always gets a text of its own.
    if (stored.kind() == sh_variant::kText) stored = sh_variant::Text(new tString(currentText.Str(), 0, static_cast<unsigned long>(currentText.Len())));
    stored.hash = currentKey.hash;
    found = keyed.insert({stored, new tInstrVar()}).first;
  }
  if (value) {
    if (flags & kDeepCopy)
      tInstrVarCloneAll(value, found->second);
    else
      found->second->assign(*value);
  }
  return true;
}

bool tHashMapClass::Del(tInstrVar* key) {
  status = 0;
  if (!MakeKey(key)) {
    status = -1;
    return false;
  }
  if (keyed.empty()) return false;
  auto found = keyed.find(currentKey);
  if (found == keyed.end()) return false;
  const sh_variant storedKey = found->first;
  tInstrVar* storedValue = found->second;
  keyed.erase(found);
  FreeEntry(storedKey, storedValue);
  return true;
}

void tHashMapClass::getList(tInstrVar* result) {
  if (!result) return;
  result->setNil();
  result->ValueType('A');
  tVarList* list = result->get_tVarList();
  if (!list) return;
  for (auto& entry : keyed) {
    tInstrVar* pair = list->newEle();
    pair->ValueType('A');
    tVarList* both = pair->get_tVarList();
    tInstrVar* key = both->newEle();
    switch (entry.first.kind()) {
      case sh_variant::kText:
        *key = *entry.first.text();
        break;
      case sh_variant::kNumber:
        *key = entry.first.number();
        break;
      default:
        *key = entry.first.longDouble();
        break;
    }
    both->newEle()->assign(*entry.second);
  }
}

void tHashMapClass::ReleaseBuffers() {
  for (tKeyBuffer& buffer : keyBuffers) {
    free(buffer.data);
    buffer = tKeyBuffer();
  }
}

bool tHashMapClass::Clean() {
  status = 0;
  for (auto& entry : keyed) FreeEntry(entry.first, entry.second);
  keyed.clear();
  ReleaseBuffers();
  return true;
}

bool tHashMapClass::GetN(unsigned int key, tInstrVar* result) {
  status = 0;
  if (key == 0 || key == 4294967295u) return false;
  int* found = numbers.Find({key});
  if (result) *result = static_cast<double>(found ? *found : 0);
  return true;
}

bool tHashMapClass::SetN(unsigned int key, int value) {
  status = 0;
  if (key == 0 || key == 4294967295u) return false;
  if (int* found = numbers.Find({key}))
    *found = value;
  else
    numbers.Insert({key}, value);
  return true;
}

// ---- Declaration --------------------------------------------------------------------------

tHashMapClassInt::tHashMapClassInt() : tClassInterface("tHashMap", "tClassInstance", 1, nullptr, 0, nullptr, nullptr) {
  members.Add(new tClassData(0, "nStatus", 0, 1, nullptr, nullptr, nullptr));
  struct {
    const char* name;
    const char* signature;
  } const table[] = {{"New", ""},        {"Get", "*R*R"},   {"Set", "*R*R"}, {"Del", "*R"},  {"List", "*RNO"},
                     {"Clean", ""},      {"GetN", "NRNR"},  {"SetN", "NRNR"}, {"Count", ""}};
  for (int i = 0; i < static_cast<int>(sizeof table / sizeof table[0]); ++i)
    AddMethod(new tMethod(table[i].name, table[i].signature, i));
}

void tHashMapClassInt::GetProperty(tClassInstance* object, int index, tInstrVar* result) {
  if (index == 0 && result) *result = static_cast<tHashMapClass*>(object)->status == 0 ? 1.0 : 0.0;
}

void tHashMapClassInt::GetValueType(tClassInstance*, int index, char& type) {
  if (index == 0) type = 'N';
}

void tHashMapClassInt::MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                                  tInstrVar* result) {
  auto* map = static_cast<tHashMapClass*>(object);
  switch (index) {
    case tHashMapClass::mNew: {
      auto* created = new tHashMapClass(frame, true, false);
      created->ClassIntf(frame ? frame->cls("THASHMAP", 1) : this);
      if (result)
        result->assignObj(created);
      else
        delete created;
      break;
    }
    case tHashMapClass::mGet:
      SetLogical(result, map->Get(ArgAt(arguments, 0), ArgAt(arguments, 1)));
      break;
    case tHashMapClass::mSet:
      SetLogical(result, map->Set(ArgAt(arguments, 0), ArgAt(arguments, 1)));
      break;
    case tHashMapClass::mDel:
      SetLogical(result, map->Del(ArgAt(arguments, 0)));
      break;
    case tHashMapClass::mList:
      map->getList(ArgAt(arguments, 0));
      SetLogical(result, true);
      break;
    case tHashMapClass::mClean:
      SetLogical(result, map->Clean());
      break;
    case tHashMapClass::mGetN:
      SetLogical(result, map->GetN(static_cast<unsigned int>(Truncated(ArgAt(arguments, 0))), ArgAt(arguments, 1)));
      break;
    case tHashMapClass::mSetN:
      SetLogical(result, map->SetN(static_cast<unsigned int>(Truncated(ArgAt(arguments, 0))), Truncated(ArgAt(arguments, 1))));
      break;
    case tHashMapClass::mCount:
      if (result) *result = static_cast<double>(map->Count());
      break;
    default:
      break;
  }
}

// ---- Copies -------------------------------------------------------------------------------

void tInstrVarCloneAll(tInstrVar* source, tInstrVar* target) {
  if (!source || !target) return;
  switch (source->currentLetter()) {
    case 'C':
      *target = tString(source->get_tString().Str());
      break;
    case 'A':
      tVarList::aCloneAll(source, target, nullptr);
      break;
    default:
      target->assign(*source);
      break;
  }
}
