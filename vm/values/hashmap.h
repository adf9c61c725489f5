// tHashMap: the JSON object of the language (value type 'J'), a set of named
// properties kept in their creation order, shared by the contents that hold
// it and counted. Property names are case-sensitive and may be empty. It
// reads and writes JSON text through cJSON.
//
// The inherited value is the object's own value: an array when the object
// was loaded from JSON text whose root is an array (or SET from an array),
// 'J' after SET from a JSON object, otherwise undefined.
//
// Only getList shows the hash table's bucket order; every other listing and
// the JSON text follow the creation order. Reading a missing property through
// GetProperty creates it with a nil value.
//
// Text written by toJSON, toJSONFormatted and ArrayToString is valid JSON:
// strings are escaped, and a structure that contains itself is refused with
// "Invalid Circular Reference on tHashMap::toJSON" instead of being walked.
#pragma once

#include "vm/values/instrvar.h"

struct cJSON;
class tPublicEnv;
class tStatList;
struct tHashMapTable;

// A property: its name, its value and its links in the creation order.
struct tKeyValue {
  explicit tKeyValue(const tString& name_) : name(name_) {}

  tString name;
  tInstrVar value;
  tKeyValue* prev = nullptr;
  tKeyValue* next = nullptr;
};

class tHashMap : public tInstrVar {
 public:
  // Method numbers of FindMethodCall and method_call.
  enum eMethod {
    mFromJson = 0,
    mToJson,
    mSet,
    mToJsonFmt,
    mGetProperties,
    mGetNames,
    mHasProperty,
    mGetJsonObject,
    mGetJsonText,
    mGetJsonValue,
    mDelName,
  };

  // With a frame of an application the object joins that application's list
  // of live JSON objects, which deletes it when the application ends.
  explicit tHashMap(tLocalEnv* frame);
  // Every content still holding the object becomes nil; the properties go.
  ~tHashMap() override;

  // Registers a holder (none: only counts) and counts it (limit 32700).
  void addRef(rContent* holder);

  // Find or create: bind makes out share the property's content (writing out
  // then writes the property), otherwise out receives a copy.
  void GetProperty(const tString& name, tLocalEnv* frame, tInstrVar& out, unsigned char bind);
  void GetPropertyRef(const tString& name, tLocalEnv* frame, tInstrVar** out);
  bool FindProperty(const tString& name);
  void hasProperty(tInstrVar& name, tInstrVar& result);
  // A copy of an existing property's value.
  bool getValue(const tString& name, tInstrVar& out);
  // False (and nothing changed) when the name exists already.
  bool addValue(const tString& name, tInstrVar& value);
  bool addValue(const tString& name, const char* text);
  bool addValue(const tString& name, double number);
  bool addValue(const tString& name, unsigned char logical);
  bool delValue(const tString& name);
  // An array of the names, in creation order.
  void getProperties(tInstrVar& result);
  // An array of {name, value, order} triples in bucket order; "REALNAME",
  // "TEXT" and "TYPE" come last, numbered 2, 3 and 1.
  void getList(tInstrVar& result);
  // The target holds a new object (in no application's list) with the same
  // properties: scalars and texts copied, arrays and objects shared.
  void createCopy(tInstrVar& target);
  // Removes every property; the own value stays.
  bool Clean();
  // Empties the object, then takes a JSON object's properties or an array as
  // its own value (copied through JSON); false for any other value.
  bool set(tInstrVar& value);
  // Parses the text into the properties (an array root becomes the own
  // value). On failure result holds "Json Error: >>" + the rest of the text
  // from where parsing stopped + "<<"; a non-text gives "The parameter must
  // be string".
  bool fromJSON(tInstrVar& text, tInstrVar& result, unsigned char clean);
  void toJSON(tInstrVar& result);
  void toJSONFormatted(tInstrVar& result);
  // New cJSON trees of the properties / of an array value; the caller deletes them.
  cJSON* makeJsonHash();
  cJSON* makeJsonArray(tInstrVar& array);
  void addJsonItem(cJSON* node, tInstrVar& target);
  void addJsonObject(cJSON* node, tHashMap* object);
  // An array value as JSON text (numbers and dates as the application shows
  // them); the empty text for anything else.
  static tString ArrayToString(tInstrVar& array, tPublicEnv* app);

  // The number of a method name, -1 when unknown.
  static int FindMethodCall(const char* name);
  // Runs a method with the argument nodes (argument 1 is the list's first).
  void method_call(int number, tStatList* args, tInstrVar& result, tPublicEnv* app);

  int PropertyCount() const { return orderCount; }
  // The first property in creation order; follow tKeyValue::next.
  tKeyValue* FirstProperty() const { return orderFirst; }

  short refCount = 0;
  tArray<rContent> holders;
  tPublicEnv* app = nullptr;
  // Membership in the application's list of live JSON objects.
  tHashMap* mgrPrev = nullptr;
  tHashMap* mgrNext = nullptr;
  unsigned char mgrListed = 0;
  // getList copies values deeply (aCloneAll) instead of assigning them.
  unsigned char deepCopy = 0;

 private:
  friend struct tJsonWriter;

  tKeyValue* Find(const tString& name);
  tKeyValue* FindOrCreate(const tString& name);
  void AppendOrder(tKeyValue* record);
  void UnlinkOrder(tKeyValue* record);
  tLocalEnv* OwnFrame();

  tHashMapTable* table;
  tKeyValue* orderFirst = nullptr;
  tKeyValue* orderLast = nullptr;
  int orderCount = 0;
  unsigned char walking = 0;  // set while the object is being turned into JSON
};
