#include "lib_base/stringlist.h"

#include <cstring>

#include "lib_base/locks.h"

namespace {

char* CopyText(const char* s) {
  const size_t n = strlen(s) + 1;
  char* copy = new char[n];
  memcpy(copy, s, n);
  return copy;
}

}  // namespace

tStringList::tStringList() : lock(new tCriticalSection()) {}

tStringList::tStringList(const tStringList& other) : lock(new tCriticalSection()) {
  tCSLocker hold(other.lock);
  for (Node* n = other.first; n; n = n->next) AddString(n->text);
}

tStringList::~tStringList() {
  ClearList();
  delete lock;
}

tStringList& tStringList::operator=(const tStringList& other) {
  if (&other == this) return *this;
  // Copied under other's lock alone, then swapped in under this one: two
  // lists assigned to each other at once cannot deadlock.
  tStringList copy(other);
  tCSLocker hold(lock);
  ClearList();
  first = copy.first;
  count = copy.count;
  copy.first = nullptr;
  copy.count = 0;
  return *this;
}

tStringList::Node* tStringList::NodeAt(int i) const {
  if (i < 0 || i >= count) return nullptr;
  Node* n = first;
  while (i-- > 0) n = n->next;
  return n;
}

bool tStringList::AddString(const char* s) {
  if (!s) return false;
  tCSLocker hold(lock);
  Node* node = new Node{CopyText(s), nullptr, nullptr};
  if (!first) {
    first = node;
  } else {
    Node* last = first;
    while (last->next) last = last->next;
    last->next = node;
    node->prev = last;
  }
  ++count;
  return true;
}

int tStringList::GetCount() const {
  tCSLocker hold(lock);
  return count;
}

const char* tStringList::GetString(int i) const {
  tCSLocker hold(lock);
  Node* n = NodeAt(i);
  return n ? n->text : nullptr;
}

const char* tStringList::GetString(const char* part, int* offset) const {
  if (!part) return nullptr;
  tCSLocker hold(lock);
  for (Node* n = first; n; n = n->next) {
    if (const char* at = strstr(n->text, part)) {
      if (offset) *offset = static_cast<int>(at - n->text);
      return n->text;
    }
  }
  return nullptr;
}

bool tStringList::Exists(const char* s) const { return Find(s) >= 0; }

int tStringList::Find(const char* s) const {
  if (!s) return -1;
  tCSLocker hold(lock);
  int i = 0;
  for (Node* n = first; n; n = n->next, ++i)
    if (strcmp(n->text, s) == 0) return i;
  return -1;
}

bool tStringList::DeleteString(int i) {
  tCSLocker hold(lock);
  Node* n = NodeAt(i);
  if (!n) return false;
  if (n->prev)
    n->prev->next = n->next;
  else
    first = n->next;
  if (n->next) n->next->prev = n->prev;
  delete[] n->text;
  delete n;
  --count;
  return true;
}

bool tStringList::ClearList() {
  tCSLocker hold(lock);
  while (first) {
    Node* n = first;
    first = n->next;
    delete[] n->text;
    delete n;
  }
  count = 0;
  return true;
}
