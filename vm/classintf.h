// Class members and annotations as compiled classes and functions carry them.
//
// Annotation record (no node header):
//   text       the annotation name
//   byte       number of key-value pairs (at most 127)
//   per pair:  text, the key; node, the value node
// It is written from the compile-time form (keys and value nodes) and read
// into the run-time form: a JSON object of the values, a key that occurs
// twice keeping its first value.
//
// Member record (no node header; inside the class record):
//   byte       attribute byte (visibility and scope bits)
//   text       name
//   byte       type letter
//   flag       the initial value follows ("T"), then its node
//   text       type text: the type name, and when the member has an
//              attached text: 0xAD, the text, 0xAC, the content type in
//              decimal, then per number 0xAB and the number in decimal
//              (none for content type 0; from-qualifier, from-precision, 0,
//              to-qualifier, to-precision, 0 for 7 and 8; the same six and
//              the interval's seven further fields for 13; the length and
//              the precision for any other type)
//   flag       annotations follow ("T"): then a byte with their number (at
//              most 127) and each annotation record
#pragma once

#include "lib_base/list.h"
#include "vm/instrvar.h"

class rContentTypeAbs;

// Placeholder: the class model's member and annotation records replace these classes; here they carry the fields their records need.

// A run-time annotation: its name, and its values in a JSON object that is
// the node's own value.
class tAnnotationRT : public tInstrVar {
 public:
  using tInstrVar::operator=;
  explicit tAnnotationRT(const char* name_);
  static void* operator new(size_t size);
  static void operator delete(void* block);

  tString name;
};

// A compile-time annotation: keys and value nodes (owned), pair i taking
// key i and node i.
class tAnnotation : public tAnnotationRT {
 public:
  using tAnnotationRT::tAnnotationRT;
  void AddPair(const char* key, tInstrVar* value);

  tStringArray keys;
  tAutoArray<tInstrVar> values;
};

// Writes and reads the annotation record. Writing refuses more pairs than a
// signed byte holds, and annotations read from a stream (they no longer
// have value nodes).
void SaveAnnotation(tAnnotationRT* annotation, tInstrVarStream* stream);
// Reads one record; each value node is linked against the program and the
// function given (when a function is given) before its value is stored.
tAnnotationRT* LoadAnnotation(tInstrVarStream* stream, tProgramAbs* program, tInterFunctionAbs* function);
// A count byte and that many annotation records.
void SaveAnnotations(tAutoArray<tAnnotationRT>& list, tInstrVarStream* stream);
void LoadAnnotations(tAutoArray<tAnnotationRT>& list, tInstrVarStream* stream, tProgramAbs* program,
                     tInterFunctionAbs* function);

// A data member of a compiled class.
class tClassData {
 public:
  // The name and the type name are upper-cased and the name hashed; the
  // attached value is kept only when it is a text; the initial value node is
  // owned; the annotations are moved out of the given array. A content type
  // other than 0 makes the member's type descriptor, whose length and
  // precision are set for types other than 7, 8 and 13.
  tClassData(int number, const char* name, const char* typeName, char typeLetter, char attributes,
             tInstrVar* attached, tInstrVar* initialValue, unsigned char contentType, int length, int precision,
             tAutoArray<tAnnotationRT>* annotations);
  ~tClassData();
  tClassData(const tClassData&) = delete;
  tClassData& operator=(const tClassData&) = delete;

  void save(tInstrVarStream* stream);
  static tClassData* load(tInstrVarStream* stream);
  int getHash() const { return hash; }

  tString name;
  tString typeName;
  char attributes;
  tInstrVar attached;
  tInstrVar* initialValue;  // owned
  int hash;
  int number;
  char typeLetter;
  unsigned char contentType;
  rContentTypeAbs* descriptor = nullptr;  // owned
  tAutoArray<tAnnotationRT> annotations;
};

// Members sorted by name without regard to case; owned.
class tClassDataList : public tAutoArray<tClassData> {
 public:
  // Inserts at the member's place in name order (before an equal name);
  // returns the position.
  int Add(tClassData* member);
};
