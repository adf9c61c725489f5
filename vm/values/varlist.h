// tVarList: the array of the language (value type 'A'), an ordered list of
// owned element values, shared by the contents that hold it and counted.
// t4GLVarList: the 4GL record array ('R'), whose missing elements are made on
// first access from a creation node.
//
// Recursive walks (aClone, aCloneAll, aSetCBLocal, getSizeInfo) set the
// array's traversal guard while they are inside it: a copy that meets an
// array it is already inside refuses the circular reference, the other walks
// skip it. Every guard a failed copy set is cleared again on the way out.
#pragma once

#include "vm/values/instrvar.h"

class tVarList : public tAutoArray<tInstrVar> {
 public:
  // The array-size limit of aSize.
  static constexpr int kMaxSize = 100000;

  // An empty array made for a content of the frame.
  explicit tVarList(tLocalEnv* frame = nullptr);
  // Every content still holding the array becomes nil, then the elements go.
  ~tVarList() override;

  static void* operator new(size_t size);
  static void operator delete(void* block);

  // 0 <= index < count (the container's assertion otherwise).
  virtual tInstrVar* operator[](int index);
  // Empty in the 4GL sense: none, nil, a number strictly between -1 and 1,
  // or the date with day number 1.
  virtual bool is4GLEmptyVar(tInstrVar* value);
  virtual bool is4GLVarList() { return false; }

  // Counting holders (limit 32700; an underflow is logged and set to 0).
  // Releasing code deletes the array when the count falls below 1.
  void addRef();
  void delRef();

  // Appends a new undefined element / inserts one before the element at
  // 0 <= position < count.
  tInstrVar* newEle();
  tInstrVar* newEle(int position);
  // Grows (up to kMaxSize elements: "Array size overflow!") or shrinks
  // ("invalid negative size in aSize" below 0); 0 releases the storage.
  void aSize(int n);
  // This array becomes a copy of the source's elements: arrays copied
  // deeply, JSON objects one level, everything else assigned.
  void aClone(tVarList* source);
  // A deep copy that keeps only arrays, texts (private buffers), dates,
  // logicals and numbers; other elements stay undefined.
  void aCloneAll(tVarList* source, unsigned char append);
  static void aCloneAll(tInstrVar* value, tInstrVar* target, tVarList* containing);
  // Detaches the code blocks created in the closing frame, here and in the
  // nested arrays.
  void aSetCBLocal(tLocalEnv* closing);
  // The position (from 1) of the last row that is not empty; 0 when none.
  int CountElements(tLocalEnv* frame);
  bool isEmptyRow(tLocalEnv* frame, int index);
  void getSizeInfo(unsigned& total);

  tArray<rContent> holders;
  unsigned char createOnAccess = 1;  // read by t4GLVarList::operator[]
  unsigned char guard = 0;           // traversal guard
  unsigned char inspectGuard = 0;    // cycle guard of the variable-inspection functions
  unsigned char elementFlag = 0;     // handed to the value factory
  unsigned char accessFlag = 0;      // set by the array-element node
  short refCount = 0;
  tLocalEnv* frame;
};

class t4GLVarList : public tVarList {
 public:
  explicit t4GLVarList(tLocalEnv* frame = nullptr);
  ~t4GLVarList() override;

  static void* operator new(size_t size);
  static void operator delete(void* block);

  // A missing element is made from the template when creation on access is
  // on; otherwise the template value itself is returned (not stored).
  tInstrVar* operator[](int index) override;
  bool is4GLVarList() override { return true; }

  // Runs the creation node for the element template (its 4GL null) and
  // switches creation on access on.
  void setCreateInstr(tLocalEnv* frame, tInstrVar* node);
  // A new element from the creation node, inserted at the index or stored in
  // its slot.
  tInstrVar* CreateVar(int index, unsigned char insert);

  tLocalEnv* createFrame = nullptr;
  tInstrVar* createNode = nullptr;  // belongs to the program tree
  tInstrVar templateValue;
  unsigned char nullNewElements = 0;
};
