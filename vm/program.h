// Programs: the root node of every stored object.
//
// Program record (type code 1, or 104 with a resource stream):
//   the BEGIN SEQUENCE record of the body (statement list, then an optional
//   RECOVER)
//   node       the static definitions list (an empty list when none)
//   u16        number of classes, then each class record (classinst.h)
//   u16        number of functions, then each function's node record
//   text       the source name
//   then, with a resource stream: u32 length and the bytes
#pragma once

#include "lib_base/memstream.h"
#include "vm/begseq.h"
#include "vm/classinst.h"
#include "vm/funcall.h"

class tCodeBlockRef;
class tInterFunctionCall;
class tPublicEnv;

// Placeholder: the environments' programs and static frames replace these classes; here they carry the fields their records need.

// A program's own frame: its classes and functions (owned), each list made
// on first use.
class tStaticEnv {
 public:
  ~tStaticEnv();
  tClassInterfaceList& ClassList();
  tFunctionList& FunctionList();

  tClassInterfaceList* classes = nullptr;
  tFunctionList* functions = nullptr;
};

class tProgramAbs : public tBeginSequence {
 public:
  explicit tProgramAbs(tPublicEnv* env_ = nullptr) : env(env_) {}
  // Unregisters the program's classes and functions from its environment.
  ~tProgramAbs() override;
  // The body record: the statements, the static definitions, the classes
  // and the functions.
  void save(tInstrVarStream* stream) override;
  // Also registers the classes and functions with the environment.
  void load(tInstrVarStream* stream) override;
  tStaticEnv* staticEnv();

  tPublicEnv* env;
  tStatList* staticDefs = nullptr;  // owned
  tStaticEnv* statEnv = nullptr;    // owned
  tInterFunctionCall* initCall = nullptr;  // owned
  tInterFunctionCall* exitCall = nullptr;  // owned
  // Set by a load that made the INIT or EXIT call: the source name is listed
  // with the environment once the record has read it.
  unsigned char listInit = 0;
  unsigned char listExit = 0;
};

class tProgram : public tProgramAbs {
 public:
  explicit tProgram(tPublicEnv* env_ = nullptr, unsigned char hasResource_ = 0)
      : tProgramAbs(env_), hasResource(hasResource_) {}
  // Leaves the environment's program list.
  ~tProgram() override;
  // 1 for every program in memory; while the record is written, 104 when
  // the resource stream follows.
  int eType() override { return typeCode; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // With a name sets the source name; with none returns it.
  const char* SrcName(const char* name);

  int typeCode = 1;
  tString srcName;
  unsigned char hasResource;
  TMemoryStream resource;
  tFunctionCallArr calls;          // calls by name read with the program
  tArray<tCodeBlockRef> codeBlocks;  // compiled blocks read with the program (not owned)
};
