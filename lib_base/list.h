// The engine's containers: tArray (a growable array of pointers it does not
// own), tAutoArray (the same, owning its elements), tAutoSortArray (with a
// quicksort), the doubly-linked tList with its tNode, and tTokList (the
// tokens of a text). None carries a lock: their owners serialise access.
#pragma once

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/stringz.h"
#include "lib_base/vekmem.h"

namespace veklist {
// Assertions of list access carry no message and name this source.
inline constexpr char kFile[] = "list.hpp";

// Stores through a volatile lvalue: resets made while an array is destroyed
// must survive the end of its destructor, where a second destruction reads them.
template <class X>
inline void Keep(X& field, X value) {
  *const_cast<volatile X*>(&field) = value;
}
// Logs the double destruction of an owning array.
void WarnDoubleDelete();
// Asserts the translated "Memory Allocation Failure" for list storage.
[[noreturn]] void AllocFailure(unsigned long bytes);
// Asserts the translated "Array element cannot be NULL".
[[noreturn]] void NullElement();
}  // namespace veklist

template <class T>
class tArray {
 public:
  tArray() = default;
  virtual ~tArray() { tArray<T>::Destroy(); }
  tArray(const tArray&) = delete;
  tArray& operator=(const tArray&) = delete;

  // Sets the count to 0 and releases the pointer storage; the elements are
  // not touched.
  virtual void Destroy() {
    veklist::Keep(count, 0);
    SetCapacity(0);
  }

  int Count() const { return count; }
  int Capacity() const { return capacity; }
  T** Items() const { return items; }

  T* operator[](int i) const { return Get(i); }
  T* Get(int i) const {
    if (!items || i < 0 || i >= count) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    return items[i];
  }

  void Add(T* item) {
    if (count == capacity) Grow();
    items[count++] = item;
  }

  // 0 <= index < count; the elements from index move up by one.
  void Insert(T* item, int index) {
    if (index < 0 || index >= count) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    if (count == capacity) Grow();
    memmove(items + index + 1, items + index, sizeof(T*) * static_cast<size_t>(count - index));
    items[index] = item;
    ++count;
  }

  // 0 <= index < count; the elements after index move down by one. Returns
  // the element taken out (an owning array no longer deletes it).
  T* Remove(int index) {
    if (index < 0 || index >= count) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    T* item = items[index];
    memmove(items + index, items + index + 1, sizeof(T*) * static_cast<size_t>(count - index - 1));
    --count;
    return item;
  }

  T* RemoveLast() {
    if (count < 1) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    return items[--count];
  }

  // Stores in the first null slot, else adds at the end; returns the index.
  int AddFirstFree(T* item) {
    for (int i = 0; i < count; ++i) {
      if (!items[i]) {
        items[i] = item;
        return i;
      }
    }
    Add(item);
    return count - 1;
  }

  void Exchange(int a, int b) {
    if (a < 0 || a >= count || b < 0 || b >= count) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    T* held = items[a];
    items[a] = items[b];
    items[b] = held;
  }

  // New slots between the old count and n are null.
  void SetCount(int n) {
    if (n < 0) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    if (capacity < n) SetCapacity(n);
    for (int i = count; i < n; ++i) items[i] = nullptr;
    count = n;
  }

  // New slots are not cleared.
  void SetCapacity(int n) {
    if (n < count) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
    if (n == capacity) return;
    if (n == 0) {
      _vekfree(items, mtArray, veklist::kFile, __LINE__);
      veklist::Keep(items, static_cast<T**>(nullptr));
      veklist::Keep(capacity, 0);
      return;
    }
    const size_t bytes = sizeof(T*) * static_cast<size_t>(n);
    void* block;
    if (capacity == 0) {
      if (items) DoAssert(veklist::kFile, __LINE__, nullptr, 0);
      block = _vekmalloc(bytes, mtArray, veklist::kFile, __LINE__);
    } else {
      block = _vekrealloc(items, bytes, mtArray, veklist::kFile, __LINE__);
    }
    if (!block) veklist::AllocFailure(bytes);
    items = static_cast<T**>(block);
    capacity = n;
  }

 protected:
  // Steps of 2 below 9 elements, 16 below 65, a quarter below 131,073, then a tenth.
  void Grow() {
    int step;
    if (count < 9)
      step = 2;
    else if (count < 65)
      step = 16;
    else if (static_cast<unsigned>(count) < 0x20001u)
      step = count / 4;
    else
      step = count / 10;
    SetCapacity(count + step);
  }

  T** items = nullptr;
  int count = 0;
  int capacity = 0;
  int mark = -1;                 // kept for users; nothing here reads it
  unsigned char destroyed = 0;   // set by the tAutoArray destructor
  unsigned char arrayForm = 0;   // tAutoArray: elements were made with new[]
};

// Owns its elements: Destroy deletes them (from the last to the first).
template <class T>
class tAutoArray : public tArray<T> {
 public:
  // arrayForm: every element is an array made with new[].
  explicit tAutoArray(bool arrayForm = false) { this->arrayForm = arrayForm ? 1 : 0; }

  ~tAutoArray() override {
    if (this->destroyed) {
      veklist::WarnDoubleDelete();
      tArray<T>::Destroy();
      return;
    }
    veklist::Keep(this->destroyed, static_cast<unsigned char>(1));
    tAutoArray<T>::Destroy();
  }

  void Destroy() override {
    for (int i = this->count - 1; i >= 0; --i) {
      T* item = this->items[i];
      this->items[i] = nullptr;
      if (!item) continue;
      if (this->arrayForm)
        delete[] item;
      else
        delete item;
    }
    tArray<T>::Destroy();
  }
};

// An owning array that its users keep sorted.
template <class T>
class tAutoSortArray : public tAutoArray<T> {
 public:
  using Compare = int (*)(void* a, void* b, void* context);

  // Sorts items[low..high] by compare(a, b, context); equal elements keep no
  // particular order. The pivot is the middle element; the lower part
  // recurses and the upper part loops.
  static void QuickSort(T** items, int low, int high, void* context, Compare compare) {
    while (low < high) {
      T* pivot = items[low + (high - low) / 2];
      if (!pivot) veklist::NullElement();
      int i = low;
      int j = high;
      do {
        while (compare(items[i], pivot, context) < 0) ++i;
        while (compare(items[j], pivot, context) > 0) --j;
        if (i <= j) {
          T* held = items[i];
          items[i] = items[j];
          items[j] = held;
          ++i;
          --j;
        }
      } while (i <= j);
      if (low < j) QuickSort(items, low, j, context, compare);
      low = i;
    }
  }
};

// An owning array of tString objects (or tString arrays).
class tStringArray : public tAutoArray<tString> {
 public:
  using tAutoArray<tString>::tAutoArray;
};

// A list node: links toward the older and the newer neighbour, the element,
// and whether the node owns (and so deletes) it.
template <class T>
class tNode {
 public:
  tNode(T* item_, bool owns_) : item(item_), owns(owns_ ? 1 : 0) {}
  virtual ~tNode() {
    if (owns) delete item;
  }
  tNode(const tNode&) = delete;
  tNode& operator=(const tNode&) = delete;

  tNode* older = nullptr;
  tNode* newer = nullptr;
  T* item;
  unsigned char owns;
};

// Doubly-linked list; iteration in insertion order starts at Oldest() and
// follows `newer`. Destruction removes and deletes the nodes newest first.
template <class T>
class tBaseList {
 public:
  tBaseList() = default;
  virtual ~tBaseList() {
    while (count > 0) delete UnlinkNewest();
  }
  tBaseList(const tBaseList&) = delete;
  tBaseList& operator=(const tBaseList&) = delete;

  // Always 0; no class overrides it.
  virtual int Kind() const { return 0; }

  int Count() const { return count; }
  tNode<T>* Oldest() const { return oldest; }
  tNode<T>* Newest() const { return newest; }

  tNode<T>* AddNewest(T* item, bool owns) { return AddNewest(new tNode<T>(item, owns)); }
  tNode<T>* AddNewest(tNode<T>* node) {
    node->older = newest;
    node->newer = nullptr;
    if (newest)
      newest->newer = node;
    else
      oldest = node;
    newest = node;
    ++count;
    return node;
  }

  tNode<T>* AddOldest(T* item, bool owns) { return AddOldest(new tNode<T>(item, owns)); }
  tNode<T>* AddOldest(tNode<T>* node) {
    node->newer = oldest;
    node->older = nullptr;
    if (oldest)
      oldest->older = node;
    else
      newest = node;
    oldest = node;
    ++count;
    return node;
  }

  // Unlinks the node at that end and hands it to the caller; null when empty.
  tNode<T>* UnlinkNewest() {
    tNode<T>* node = newest;
    if (!node) return nullptr;
    newest = node->older;
    if (newest)
      newest->newer = nullptr;
    else
      oldest = nullptr;
    node->older = node->newer = nullptr;
    --count;
    return node;
  }

  tNode<T>* UnlinkOldest() {
    tNode<T>* node = oldest;
    if (!node) return nullptr;
    oldest = node->newer;
    if (oldest)
      oldest->older = nullptr;
    else
      newest = nullptr;
    node->older = node->newer = nullptr;
    --count;
    return node;
  }

 protected:
  tNode<T>* oldest = nullptr;
  tNode<T>* newest = nullptr;
  int count = 0;
};

template <class T>
class tList : public tBaseList<T> {};

// The tokens of a text split at any of the delimiter characters (runs of
// delimiters give no empty tokens), oldest node first.
class tTokList : public tList<tString> {
 public:
  tTokList(const char* text, const char* delimiters);

 private:
  char* tokState = nullptr;  // the re-entrant tokenizer's position while constructing
};
