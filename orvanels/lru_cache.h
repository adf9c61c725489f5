// A tiny least-recently-used cache of shared values. Each use gives an entry
// the next score; a full cache drops the entry with the smallest score.
// Lookups scan the list, which suits the handful of entries it holds.
//
// Threads: none of its own; callers lock around it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <typename TKey, typename TValue>
class LruCache {
 public:
  struct Entry {
    uint32_t score = 0;
    TKey key;
    std::shared_ptr<TValue> value;
  };

  explicit LruCache(int max_entries) : max_entries_(max_entries) {}

  // The value of `key`, which counts as a use.
  bool TryGet(const TKey& key, std::shared_ptr<TValue>* out) {
    Entry* entry = Find(key);
    if (!entry) return false;
    *out = entry->value;  // before Use, which may reorder the list
    Use(*entry);
    return true;
  }

  // Removes `key`, handing its value to `out` when given.
  bool TryTake(const TKey& key, std::shared_ptr<TValue>* out) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return false;
    if (out) *out = it->value;
    entries_.erase(it);
    return true;
  }

  // Callers insert only absent keys. A full cache first drops its least
  // recently used entry (the earliest of equal scores).
  void Insert(const TKey& key, const std::shared_ptr<TValue>& value) {
    if (static_cast<int>(entries_.size()) >= max_entries_ && !entries_.empty()) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                     [](const Entry& a, const Entry& b) { return a.score < b.score; });
      entries_.erase(oldest);
    }
    entries_.push_back(Entry{0, key, value});
    Use(entries_.back());
  }

  // The value of `key` without counting a use; empty when absent.
  std::shared_ptr<TValue> Get(const TKey& key) const {
    for (const Entry& entry : entries_)
      if (entry.key == key) return entry.value;
    return nullptr;
  }

  void Clear() {
    entries_.clear();
    next_score_ = 0;
  }

  const std::vector<Entry>& entries() const { return entries_; }
  uint32_t next_score() const { return next_score_; }
  // Lets a test bring the counter near its wrap.
  void set_next_score(uint32_t score) { next_score_ = score; }

 private:
  Entry* Find(const TKey& key) {
    for (Entry& entry : entries_)
      if (entry.key == key) return &entry;
    return nullptr;
  }

  void Use(Entry& entry) {
    entry.score = next_score_++;
    if (next_score_ != 0) return;
    // The counter wrapped: renumber from 0 in the order of use so far, so
    // the least recently used entry still has the smallest score.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.score < b.score; });
    for (Entry& e : entries_) e.score = next_score_++;
  }

  std::vector<Entry> entries_;
  int max_entries_;
  uint32_t next_score_ = 0;
};
