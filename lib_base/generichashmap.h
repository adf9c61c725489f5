// tGenericHashMap: an open-addressing hash table from fixed-size keys to
// values, hashed over the key's bytes (`Hash::hash_data`) and compared byte
// for byte. It starts with 32 buckets, grows above half full and shrinks
// below a fifth. The key type names the two keys the table reserves for its
// empty and deleted slots (`Key::Empty()`, `Key::Deleted()`); those two keys
// cannot be stored. Values are not owned: the holder destroys what they point
// to.
#pragma once

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstring>
#include <type_traits>

template <class Key, class Value, class Hash>
class tGenericHashMap {
  // Byte comparison and hashing need keys without padding.
  static_assert(std::has_unique_object_representations_v<Key>, "keys are hashed and compared as bytes");

  struct Hasher {
    size_t operator()(const Key& key) const { return Hash::hash_data(&key, sizeof(Key)); }
  };
  struct Equal {
    bool operator()(const Key& a, const Key& b) const { return memcmp(&a, &b, sizeof(Key)) == 0; }
  };
  using Table = google::dense_hash_map<Key, Value, Hasher, Equal>;

 public:
  tGenericHashMap() {
    table.set_empty_key(Key::Empty());
    table.set_deleted_key(Key::Deleted());
  }

  // The value stored under `key`, or null.
  Value* Find(const Key& key) {
    if (Reserved(key)) return nullptr;
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
  }
  // Stores `value` under `key`; false, with nothing changed, when the key is
  // there already or is one of the two reserved keys.
  bool Insert(const Key& key, Value value) {
    if (Reserved(key)) return false;
    return table.insert({key, value}).second;
  }
  size_t Count() const { return table.size(); }
  size_t BucketCount() const { return table.bucket_count(); }
  // Calls `visit(key, value)` for every entry, in no particular order.
  template <class Visit>
  void ForEach(Visit visit) {
    for (auto& entry : table) visit(entry.first, entry.second);
  }
  // Forgets every entry and gives the table back its smallest size.
  void Clear() { table.clear(); }

 private:
  static bool Reserved(const Key& key) {
    const Key empty = Key::Empty(), deleted = Key::Deleted();
    return memcmp(&key, &empty, sizeof(Key)) == 0 || memcmp(&key, &deleted, sizeof(Key)) == 0;
  }

  Table table;
};
