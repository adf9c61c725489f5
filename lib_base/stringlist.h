// tStringList: a list of C-string copies. Every operation runs under the
// list's own recursive lock; texts handed out stay valid until their entry
// is deleted.
#pragma once

class tCriticalSection;

class tStringList {
 public:
  tStringList();
  tStringList(const tStringList& other);
  virtual ~tStringList();
  tStringList& operator=(const tStringList& other);

  // Appends a copy of s; false for a null s.
  bool AddString(const char* s);
  int GetCount() const;
  // The text at index i (0-based), or null when out of range.
  const char* GetString(int i) const;
  // The first text containing part; *offset gets the match's position in it.
  const char* GetString(const char* part, int* offset) const;
  bool Exists(const char* s) const;
  // Index of the first text equal to s, or -1.
  int Find(const char* s) const;
  bool DeleteString(int i);
  bool ClearList();

 private:
  struct Node {
    char* text;
    Node* next;
    Node* prev;
  };

  Node* NodeAt(int i) const;

  tCriticalSection* lock;
  Node* first = nullptr;
  int count = 0;
};
