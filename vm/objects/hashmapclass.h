// THASHMAP: the language class of associative tables. Values are kept under
// character, numeric or date keys (case and trailing blanks count; a number
// and a date are never the same key), and a second table maps unsigned
// 32-bit keys to 32-bit integers (keys 0 and 4294967295 cannot be stored).
//
// Methods by number: 0 New, 1 Get(key, @value), 2 Set(key, value), 3
// Del(key), 4 List(@array), 5 Clean(), 6 GetN(nKey, @nValue), 7 SetN(nKey,
// nValue), 8 Count(). Member 0, nStatus, reads 1 when the last operation
// succeeded (status 0), else 0, and cannot be assigned. Bad key types are no
// run-time errors: the answer is false, with a line on standard error for
// Get and Set.
#pragma once

#include <sparsehash/dense_hash_map>

#include "lib_base/generichashmap.h"
#include "lib_base/partowhash.h"
#include "vm/objects/classinst.h"
#include "vm/values/shvariant.h"

// The variant-keyed table: slot markers are key kinds 7 (empty) and 6
// (deleted); it starts with 32 slots, grows above half full and shrinks
// below a fifth. Values are the holder's to free.
template <class Value, class Hash>
class tVariantHashMap : public google::dense_hash_map<sh_variant, Value, sh_hash, sh_eq> {
 public:
  tVariantHashMap() {
    this->set_empty_key(sh_variant::Marker(sh_variant::kEmpty));
    this->set_deleted_key(sh_variant::Marker(kDeletedSlot));
    this->set_resizing_parameters(0.2f, 0.5f);
  }
  static constexpr int kDeletedSlot = 6;
};

// The unsigned 32-bit key of the numeric table, with its two reserved keys.
struct tHashKey32 {
  unsigned int value;
  static tHashKey32 Empty() { return {0}; }
  static tHashKey32 Deleted() { return {4294967295u}; }
};

class tHashMapClass : public tClassInstance {
 public:
  VM_CLASS_ALLOC("hashmapclass")
  enum eMethod { mNew = 0, mGet, mSet, mDel, mList, mClean, mGetN, mSetN, mCount };

  tHashMapClass(tLocalEnv* frame, bool ownKeys, bool deepCopy);
  // Values referring to the object become nil; then the tables go.
  ~tHashMapClass() override;

  bool Get(tInstrVar* key, tInstrVar* result);
  // The table argument is not used.
  bool Set(tInstrVar* key, tInstrVar* value, void* table = nullptr);
  bool Del(tInstrVar* key);
  // Pairs {key, value} in slot order.
  void getList(tInstrVar* result);
  bool Clean();
  bool GetN(unsigned int key, tInstrVar* result);
  bool SetN(unsigned int key, int value);
  unsigned Count() const { return static_cast<unsigned>(keyed.size()); }

  // Scratch space of the array-to-map conversion; Clean frees it.
  struct tKeyBuffer {
    char* data = nullptr;
    unsigned capacity = 0;
    unsigned length = 0;
  };
  tKeyBuffer keyBuffers[2];
  int status = 0;  // 0 success, -1 key missing (Get) or bad key (Set, Del), -2 bad key (Get)
  unsigned char flags = 0;  // bit 0 own keys, bit 1 deep copy

 private:
  // The current key from a value; false for a bad key type.
  bool MakeKey(tInstrVar* key);
  void FreeEntry(const sh_variant& key, tInstrVar* value);
  void ReleaseBuffers();

  sh_variant currentKey;
  tString currentText;
  tVariantHashMap<tInstrVar*, PartowHash> keyed;
  tGenericHashMap<tHashKey32, int, PartowHash> numbers;
};

// The class declaration, registered with every Norel application.
class tHashMapClassInt : public tClassInterface {
 public:
  tHashMapClassInt();
  void SetProperty(tClassInstance*, int, tInstrVar*) override {}
  void GetProperty(tClassInstance* object, int index, tInstrVar* result) override;
  void GetValueType(tClassInstance* object, int index, char& type) override;
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                  tInstrVar* result) override;
};

// target becomes an independent copy of source: texts copied, arrays cloned
// element by element with their nested arrays, anything else assigned.
void tInstrVarCloneAll(tInstrVar* source, tInstrVar* target);
