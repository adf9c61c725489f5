// tVariableList: the named variables of one scope (a frame, an object
// environment, a work area, a saved variable set), in creation order, with a
// 512-bucket hash table over the first ten characters of each name and a
// free list of parked variables that later creations reuse. Names are
// case-sensitive.
//
// Saved form (little-endian unless the stream swaps):
//   offset 0  4 bytes    count of variables
//   then per variable:   name, zero-terminated
//                        value record (writeParm)
#pragma once

#include "vm/values/namedvar.h"

class TMemoryStream;

class tVariableList : public tArray<tNamedVar> {
 public:
  static constexpr int kBuckets = 512;

  tVariableList();
  // Parks every variable, then deletes the free list.
  ~tVariableList() override;

  // The bucket of a name: h = h * 31 + c over its first ten (signed)
  // characters, AND 511. A null name is an assertion ("NULL var name found").
  static int hashfunc(const char* name);

  // The variable of that name, created when missing. length: the characters
  // compared (0 or less: the whole names). The frame and the intern flag go
  // to a created variable.
  tNamedVar* getVar(const char* name, int length, tLocalEnv* frame, unsigned char intern);
  // The same in a bucket the caller computed; with a name number the chain
  // is searched by key (texts compared only past 16 characters).
  tNamedVar* getVar(int bucket, const char* name, int length, tLocalEnv* frame, unsigned char intern,
                    name_as_number* number);
  // Takes the variable out of its chain, the free list and the list, and deletes it.
  void Del(int bucket, const char* name, int length);

  // objects: values that are objects are written (and read) too.
  void save(TMemoryStream* stream, unsigned char objects);
  // Parks the current variables first.
  void load(tLocalEnv* frame, TMemoryStream* stream, unsigned char objects);

  tAutoArray<tNamedVar> freeList;
  tNamedVar** buckets;
  int bucketCount = kBuckets;

  // Parks every variable in the free list and empties the hash table.
  void ParkAll();

 private:
  tNamedVar* Create(int bucket, const char* name, tLocalEnv* frame, unsigned char intern);
};
