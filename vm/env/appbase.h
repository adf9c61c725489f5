// The part of every application that an interactive client sees: the
// issuer of component ids, the open forms with the current one, and the
// SET KEY bindings.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/values/instrvar.h"

class tClassInstance;
class tCodeBlock;
class tProtocolHandler;

// Placeholder: the object model's SET KEY binding replaces this class.
// One SET KEY binding: the code block to run, its key and its cargo text.
class tSetKeyItem {
 public:
  tSetKeyItem(short key_, const char* cargo_) : key(key_), cargo(cargo_) {}
  // Binds the block (its defining frame, when it has one, gets a reference
  // so that it outlives the binding) and copies the cargo.
  tSetKeyItem(short key_, tCodeBlock* block_, const tString& cargo_);
  tInstrVar block;
  short key;
  tString cargo;
};

// Objects in the order they were added, not owned: removing one frees only
// its node.
template <class T>
class tRefItList {
 public:
  struct Node {
    Node* previous;
    Node* next;
    T* item;
    unsigned char owned;
  };
  tRefItList() = default;
  ~tRefItList() {
    while (head) Unlink(head);
  }
  tRefItList(const tRefItList&) = delete;
  tRefItList& operator=(const tRefItList&) = delete;

  void Append(T* item) {
    Node* node = new Node{tail, nullptr, item, 1};
    (tail ? tail->next : head) = node;
    tail = node;
    ++count;
  }
  // The first node holding the item, unlinked and freed; false when none.
  bool Remove(T* item) {
    for (Node* node = head; node; node = node->next)
      if (node->item == item) {
        Unlink(node);
        return true;
      }
    return false;
  }
  T* First() const { return head ? head->item : nullptr; }
  // Calls `visit` with each item in order until it answers true; answers that item, none when none did.
  template <class F>
  T* FindIf(F visit) const {
    for (Node* node = head; node; node = node->next)
      if (visit(node->item)) return node->item;
    return nullptr;
  }
  T* Last() const { return tail ? tail->item : nullptr; }
  int Count() const { return count; }

 private:
  void Unlink(Node* node) {
    (node->previous ? node->previous->next : head) = node->next;
    (node->next ? node->next->previous : tail) = node->previous;
    delete node;
    --count;
  }

  Node* head = nullptr;
  Node* tail = nullptr;
  int count = 0;
};

class tAppAbs {
 public:
  // `lastId` is the last component id issued (the applications pass 2).
  explicit tAppAbs(unsigned short lastId) : lastComponentId(lastId) {}
  virtual ~tAppAbs() = default;
  tAppAbs(const tAppAbs&) = delete;
  tAppAbs& operator=(const tAppAbs&) = delete;

  // The next component id; 65,535 is followed by 0.
  virtual unsigned short NewID() { return ++lastComponentId; }
  virtual void SetCurrentID(unsigned short id) { lastComponentId = id; }
  virtual const char* clName() { return "tAppAbs"; }
  virtual tClassInstance* CurrentForm() { return currentForm; }
  virtual tClassInstance* firstForm() { return forms.First(); }
  virtual void CurrentForm(tClassInstance* form) { currentForm = form; }
  // Appends the form and makes it current.
  virtual void AddForm(tClassInstance* form);
  // Forgets the first entry of the form (if any); the last remaining form
  // becomes current, none when the list is empty.
  virtual void RemoveForm(tClassInstance* form);
  // Asks the client to bring its window to the front.
  virtual void VEKAppBringToFront();
  // The thin-client session releases a form's objects; nothing to do here.
  virtual void FreeChildObjects(tClassInstance*) {}
  virtual void FreeObject(tClassInstance*, unsigned char) {}
  // Every concrete application supplies its session handle.
  virtual tProtocolHandler* getProtocolHandler() = 0;
  // The client's temporary folder when `remote`, else the server's.
  virtual tString GetTempDir(bool remote) = 0;

  // The first binding of the key, in the order they were added; none when
  // the key is unbound.
  tSetKeyItem* FindSetKey(short key);
  tAutoArray<tSetKeyItem>& SetKeyList() { return setKeys; }
  int FormCount() const { return forms.Count(); }
  const tRefItList<tClassInstance>& Forms() const { return forms; }

 protected:
  tAutoArray<tSetKeyItem> setKeys;
  tRefItList<tClassInstance> forms;
  tClassInstance* currentForm = nullptr;
  unsigned short lastComponentId;
};
