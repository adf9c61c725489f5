// The compiled-object stream as far as the node base uses it: the node
// header and the save and load scopes.
//
// Node header:
//   lead byte     bit 7: a source line follows; bits 0-6: the type code when
//                 it is below 106, else 106 (an extended code follows)
//   4 bytes       the type code, signed little-endian (extended codes only)
//   2 bytes       the source line modulo 65536, unsigned little-endian (bit 7 only)
#pragma once

#include "lib_base/memstream.h"

class tPublicEnv;
class tStreamable;

// Placeholder: the compiled-object stream (tInstrVarStream with its node reader and scope limits) replaces this file.
class tInstrVarStream : public TMemoryStream {
 public:
  explicit tInstrVarStream(tPublicEnv* env_ = nullptr, unsigned step = 256) : env(env_) { growStep = step; }

  // Writes the node header; the line only when it differs from currentLine.
  void WriteSrcLine(tStreamable* node);
  // Reads a node header at the cursor; returns the type code (-1 when the
  // data ends) and updates currentLine.
  int ReadNodeHeader();

  tPublicEnv* env;
  void* curProgram = nullptr;
  int loadDepth = 0;
  int saveDepth = 0;
  unsigned short currentLine = 0;
};

// Count how deeply node records nest while saving and loading.
class tStreamAutoSave {
 public:
  tStreamAutoSave(void* node, tInstrVarStream* stream_) : stream(stream_) { ++stream->saveDepth; }
  virtual ~tStreamAutoSave() { --stream->saveDepth; }
  tInstrVarStream* stream;
};

class tStreamAutoLoad {
 public:
  tStreamAutoLoad(void* node, tInstrVarStream* stream_) : stream(stream_) { ++stream->loadDepth; }
  virtual ~tStreamAutoLoad() { --stream->loadDepth; }
  tInstrVarStream* stream;
};
