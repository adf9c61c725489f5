// JSON objects: the property table, the creation order, lookup and creation
// of properties, copies, and the method table. The JSON text side is in
// hashmap_json.cpp.
#include "vm/values/hashmap.h"

#include <sparsehash/dense_hash_map>

#include <vector>

#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/values/shvariant.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

// Name to property record; the keys are private copies of the names, owned
// by the object like the records.
struct tHashMapTable {
  tHashMapTable() {
    map.set_empty_key(sh_variant::Marker(sh_variant::kEmpty));
    map.set_deleted_key(sh_variant::Marker(sh_variant::kDeleted));
  }
  google::dense_hash_map<sh_variant, tKeyValue*, sh_hash, sh_eq> map;
};

namespace {

// The method names, by method number.
constexpr const char* kMethodNames[] = {
    "FROMJSON",      "TOJSON",   "SET",         "TOJSONFMT",     "GETPROPERTIES", "GETNAMES",
    "HASPROPERTY",   "GETJSONOBJECT", "GETJSONTEXT", "GETJSONVALUE", "DELNAME",
};

// getList puts these properties last, with these order numbers.
struct tHeldBack {
  const char* name;
  double order;
};
constexpr tHeldBack kHeldBack[] = {{"REALNAME", 2}, {"TEXT", 3}, {"TYPE", 1}};

int HeldBackIndex(const tString& name) {
  for (int i = 0; i < 3; ++i)
    if (strcmp(name.Str(), kHeldBack[i].name) == 0 && static_cast<size_t>(name.Len()) == strlen(kHeldBack[i].name))
      return i;
  return -1;
}

// A text with a buffer of its own.
tString PrivateCopy(const tString& text) {
  return text.Len() ? tString(text.Str(), 0, static_cast<unsigned long>(text.Len())) : tString();
}

}  // namespace

// ---- Life ------------------------------------------------------------------

tHashMap::tHashMap(tLocalEnv* frame) : table(new tHashMapTable()) {
  app = frame ? frame->app : nullptr;
  if (app) app->HashMapManager()->registerInstance(this);
}

tHashMap::~tHashMap() {
  if (app && mgrListed) {
    if (tHashMapManager* manager = app->HashMapManagerIfAny()) manager->removeInstance(this);
  }
  // Negative while the object goes: releases reaching it only drop their pointer.
  refCount = -1;
  for (int i = 0; i < holders.Count(); ++i) {
    rContent* c = holders.Items()[i];
    c->type = 'U';
    c->data.p = nullptr;
  }
  holders.Destroy();
  Clean();
  if (mgrListed)
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] tHashMap %p DELETED while referenced at tHashMapManager list.\n",
           static_cast<long>(vekThreadId()), static_cast<void*>(this));
  delete table;
}

// ---- Table and order -------------------------------------------------------

void tHashMap::AppendOrder(tKeyValue* record) {
  record->prev = orderLast;
  record->next = nullptr;
  if (orderLast)
    orderLast->next = record;
  else
    orderFirst = record;
  orderLast = record;
  ++orderCount;
}

void tHashMap::UnlinkOrder(tKeyValue* record) {
  if (record->prev)
    record->prev->next = record->next;
  else
    orderFirst = record->next;
  if (record->next)
    record->next->prev = record->prev;
  else
    orderLast = record->prev;
  record->prev = record->next = nullptr;
  --orderCount;
}

tKeyValue* tHashMap::Find(const tString& name) {
  if (table->map.empty()) return nullptr;
  auto found = table->map.find(sh_variant::Text(&name));
  return found == table->map.end() ? nullptr : found->second;
}

tKeyValue* tHashMap::FindOrCreate(const tString& name) {
  auto found = table->map.find(sh_variant::Text(&name));
  if (found != table->map.end()) return found->second;
  auto* record = new tKeyValue(name);
  table->map.insert({sh_variant::Text(new tString(name)), record});
  AppendOrder(record);
  return record;
}

tLocalEnv* tHashMap::OwnFrame() { return content && content != contentVarNull ? content->frame : nullptr; }

// ---- Properties --------------------------------------------------------------

void tHashMap::GetProperty(const tString& name, tLocalEnv*, tInstrVar& out, unsigned char bind) {
  tKeyValue* record = FindOrCreate(name);
  if (bind)
    out.assignRef(record->value);
  else
    out.assign(record->value);
}

void tHashMap::GetPropertyRef(const tString& name, tLocalEnv*, tInstrVar** out) {
  *out = &FindOrCreate(name)->value;
}

bool tHashMap::FindProperty(const tString& name) { return Find(name) != nullptr; }

void tHashMap::hasProperty(tInstrVar& name, tInstrVar& result) {
  result = static_cast<unsigned char>(FindProperty(name.get_tString()) ? 1 : 0);
}

bool tHashMap::getValue(const tString& name, tInstrVar& out) {
  tKeyValue* record = Find(name);
  if (!record) return false;
  out.assign(record->value);
  return true;
}

bool tHashMap::addValue(const tString& name, tInstrVar& value) {
  auto* record = new tKeyValue(name);
  record->value.assign(value);
  auto found = table->map.find(sh_variant::Text(&name));
  if (found != table->map.end()) {
    delete record;
    return false;
  }
  table->map.insert({sh_variant::Text(new tString(name)), record});
  AppendOrder(record);
  return true;
}

bool tHashMap::addValue(const tString& name, const char* text) {
  tInstrVar value(tString(text ? text : ""));
  return addValue(name, value);
}

bool tHashMap::addValue(const tString& name, double number) {
  tInstrVar value;
  value = number;
  return addValue(name, value);
}

bool tHashMap::addValue(const tString& name, unsigned char logical) {
  tInstrVar value;
  value = logical;
  return addValue(name, value);
}

bool tHashMap::delValue(const tString& name) {
  if (table->map.empty()) return false;
  auto found = table->map.find(sh_variant::Text(&name));
  if (found == table->map.end()) return false;
  tKeyValue* record = found->second;
  const tString* key = found->first.text();
  table->map.erase(found);
  delete key;
  UnlinkOrder(record);
  // Last: the value may hold the last references to other structures.
  delete record;
  return true;
}

bool tHashMap::Clean() {
  // Everything is taken out of the table first and deleted afterwards: a
  // deleted value may release structures that reach back into this object.
  std::vector<tKeyValue*> records;
  std::vector<const tString*> keys;
  records.reserve(table->map.size());
  keys.reserve(table->map.size());
  for (auto& entry : table->map) {
    records.push_back(entry.second);
    keys.push_back(entry.first.text());
  }
  orderFirst = orderLast = nullptr;
  orderCount = 0;
  table->map.clear();
  // The caller holds the object; the hold keeps it alive should the
  // released values have been its only other holders.
  const bool hold = refCount >= 0;
  if (hold) ++refCount;
  for (const tString* key : keys) delete key;
  for (tKeyValue* record : records) delete record;
  if (hold) --refCount;
  return true;
}

void tHashMap::getProperties(tInstrVar& result) {
  result.ValueType('A');
  tVarList* names = result.get_tVarList();
  if (!names) return;
  for (tKeyValue* record = orderFirst; record; record = record->next) *names->newEle() = record->name;
}

void tHashMap::getList(tInstrVar& result) {
  std::vector<tKeyValue*> records;
  records.reserve(table->map.size());
  for (auto& entry : table->map) records.push_back(entry.second);  // bucket order
  result.clear();
  result.ValueType('A');
  tVarList* list = result.get_tVarList();
  if (!list) return;
  tInstrVar heldBack[3];
  bool held[3] = {false, false, false};
  double counter = 3;
  for (tKeyValue* record : records) {
    const double order = counter++;
    const int back = HeldBackIndex(record->name);
    tInstrVar* pairValue = back < 0 ? list->newEle() : &heldBack[back];
    pairValue->ValueType('A');
    tVarList* pair = pairValue->get_tVarList();
    *pair->newEle() = PrivateCopy(record->name);
    tInstrVar* value = pair->newEle();
    if (deepCopy)
      tVarList::aCloneAll(&record->value, value, nullptr);
    else
      value->assign(record->value);
    if (back < 0)
      *pair->newEle() = order;
    else
      held[back] = true;
  }
  for (int i = 0; i < 3; ++i) {
    if (!held[i]) continue;
    *heldBack[i].get_tVarList()->newEle() = kHeldBack[i].order;
    list->newEle()->assign(heldBack[i]);
  }
}

void tHashMap::createCopy(tInstrVar& target) {
  auto* copy = new tHashMap(nullptr);
  tInstrVar holder;  // holds the copy while it is filled
  holder = copy;
  for (tKeyValue* record = orderFirst; record; record = record->next) {
    tInstrVar property;
    copy->GetProperty(record->name, nullptr, property, 1);
    property.assign(record->value);
  }
  target = copy;
}

// ---- Methods ---------------------------------------------------------------

int tHashMap::FindMethodCall(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < static_cast<int>(sizeof kMethodNames / sizeof kMethodNames[0]); ++i)
    if (strcmp(name, kMethodNames[i]) == 0) return i;
  return -1;
}

void tHashMap::method_call(int number, tStatList* args, tInstrVar& result, tPublicEnv* application) {
  const int argc = args ? args->Count() : 0;
  auto arg = [&](int i) -> tInstrVar* { return i <= argc ? (*args)[i - 1] : nullptr; };
  auto textArg = [&](int i, tString& out) {
    tInstrVar* a = arg(i);
    if (!a || a->currentLetter() != 'C') return false;
    out = a->get_tString();
    return true;
  };
  tString name;
  switch (number) {
    case mFromJson:
      if (argc == 0)
        result = tString("The parameter must be string");
      else
        fromJSON(*arg(1), result, 1);
      break;
    case mToJson:
      toJSON(result);
      break;
    case mSet:
      result = static_cast<unsigned char>(argc > 0 && set(*arg(1)) ? 1 : 0);
      break;
    case mToJsonFmt:
      toJSONFormatted(result);
      break;
    case mGetProperties:
    case mGetNames:
      getProperties(result);
      break;
    case mHasProperty:
      result = static_cast<unsigned char>(textArg(1, name) && FindProperty(name) ? 1 : 0);
      break;
    case mGetJsonObject:
      if (textArg(1, name))
        GetProperty(name, nullptr, result, 0);
      else
        result.ValueType('U');
      break;
    case mGetJsonText: {
      tInstrVar value;
      if (textArg(1, name))
        GetProperty(name, nullptr, value, 0);
      else
        value = tString();
      tString text;
      switch (value.currentLetter()) {
        case 'A':
          text = ArrayToString(value, application);
          break;
        case 'L':
          text = static_cast<unsigned char>(value) ? "true" : "false";
          break;
        case 'U':
          text = "null";
          break;
        default:
          tPublicEnv::cValToChar(value, text, application);
          break;
      }
      result = text;
      break;
    }
    case mGetJsonValue: {
      tKeyValue* record = argc >= 2 && textArg(1, name) ? Find(name) : nullptr;
      if (record) {
        arg(2)->assign(record->value);
        if (argc == 3) {
          const char letter[2] = {record->value.currentLetter(), 0};
          *arg(3) = tString(letter);
        }
      }
      result = static_cast<unsigned char>(record ? 1 : 0);
      break;
    }
    case mDelName:
      result = static_cast<unsigned char>(textArg(1, name) && delValue(name) ? 1 : 0);
      break;
    default:
      break;
  }
}
