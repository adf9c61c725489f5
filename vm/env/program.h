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

#include <vector>

#include "lib_base/memstream.h"
#include "vm/nodes/begseq.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/funcall.h"
#include "vm/env/staticenv.h"

class tCodeBlockRef;
class tInterFunctionCall;
class tPublicEnv;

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

  // Compiles preprocessed source text into the program through the
  // environment's parser object; no exception leaves it. A program (type 1)
  // first takes its dialect from its source name: ".YELK", ".4GL", ".PER" or
  // ".PY" after the first character, or a name ending in ".P" or ".W", is the
  // extended dialect with long names; on a 4GL server (type 14) ".GD" or ".QB"
  // after the first character gives long names. A compiled program prints
  // "<source>:<lines>" to the console. False when the compile stopped: line
  // (lineOffset + the error's line, the error's line alone when the sum is
  // negative), column and message tell where and why; an engine assertion
  // becomes its message, "in file", its file, "at line" and its line.
  bool compile(const char* text, tPublicEnv* env, int& line, int& column, tString& message, int lineOffset,
               unsigned char, unsigned char noComplexityGuard);
  // Runs the file-level definitions once: a public declaration whose name
  // exists in the application with another type is the assertion "The global
  // variable '<name>' is already defined".
  void DoStaticDefs(tLocalEnv* caller, tDebugger* debugger);
  // Runs the definitions, then the body in the program's own frame; the
  // first program run becomes the application's main program.
  int run(tLocalEnv* caller, tDebugger* debugger) override;
  // Where each line of the source being compiled starts; empty outside
  // compile.
  const std::vector<const char*>& LineTable() const { return lineStarts; }

  tPublicEnv* env;
  tStatList* staticDefs = nullptr;  // owned
  tStaticEnv* statEnv = nullptr;    // owned
  tInterFunctionCall* initCall = nullptr;  // owned
  tInterFunctionCall* exitCall = nullptr;  // owned
  // Set by a load that made the INIT or EXIT call: the source name is listed
  // with the environment once the record has read it.
  unsigned char listInit = 0;
  unsigned char listExit = 0;

  // What the parser reads and writes while it compiles (the environments'
  // programs replace these).
  unsigned char yelkSource = 0;      // compiled as a Yelk source
  unsigned char longNames = 0;       // function names count to 255 characters, not 10
  unsigned char missingReturn = 0;   // no RETURN since the current function began
  unsigned char hasAnnotations = 0;  // the source defines annotations
  tString namespaceName;             // empty when the source declares none
  tStringArray usingNamespaces;      // the namespaces the source uses, in order
  int userFunctionCount = 0;
  int lastCompiledLine = 0;  // the parser's current line after a compile
  // One byte per source line, indexed by line: 0 code starts there, 255 none.
  std::vector<unsigned char> lineMap;
  unsigned char staticDefsDone = 0;
  // Calls of the program's functions now running.
  int runningCount = 0;
  tLocalEnv* runFrame = nullptr;  // owned; the frame the body runs in

  // The extended-dialect and long-names flags from the source name (set
  // when compiling, and when a program is read back: they are not stored).
  void SetDialectFlags(tPublicEnv* app);

 private:
  // A line ends at CR, LF or CR LF; a last line without its end counts only
  // with two characters or more.
  void BuildLineTable(const char* text);
  // Compares the public declarations of the static definitions with the
  // application's public variables.
  void CheckPublicDeclarations(tPublicEnv* app);

  std::vector<const char*> lineStarts;
};

class tProgram : public tProgramAbs {
 public:
  explicit tProgram(tPublicEnv* env_ = nullptr, unsigned char hasResource_ = 0)
      : tProgramAbs(env_), hasResource(hasResource_) {}
  // The compiler driver's form: an empty program of that source.
  tProgram(const char* source, tPublicEnv* env_) : tProgram(env_, 0) { SrcName(source); }
  // Leaves the environment's program list.
  ~tProgram() override;
  // 1 for every program in memory; while the record is written, 104 when
  // the resource stream follows.
  int eType() override { return typeCode; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Drops the function bodies that can be read again from the stored
  // object; a body compiled in memory stays.
  void clearBlocks();
  // 2026 for the 4GL program.
  virtual int eOriginalType() { return 1; }
  // With a name sets the source name; with none returns it.
  const char* SrcName(const char* name);

  // Regenerated Norel source: the static definitions, the body, the class
  // methods, the functions, then the class declarations written into the
  // leading empty lines. False when a part does not translate.
  bool transNorel(tLocalEnv* frame, tSrcFile& file) override;
  // A C++ class skeleton "t<file>_<EXT>" with each function's translation.
  bool transCpp(tLocalEnv* frame, tSrcFile& file) override;
  // A whole program is not translated to another language.
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  int typeCode = 1;
  tString srcName;
  // Where the stored object came from (set by the application's load).
  long double objectDate = 0;
  int directoryInformation = 0;
  int buildType = -1;
  int rpoKind = 0;
  // Raised by SetProgsUnmovable: the release only unloads its bodies.
  int unmovable = 0;
  // Loaded by the application itself, which deletes it at its end.
  unsigned char loadedByApp = 0;
  unsigned char hasResource;
  TMemoryStream resource;
  // Non-zero for a user program, whose repository entry is of the user build.
  unsigned userMark = 0;
  // Built while linting in 4GL mode.
  unsigned char fourGLFlag = 0;
  tFunctionCallArr calls;          // calls by name read with the program
  tArray<tCodeBlockRef> codeBlocks;  // compiled blocks read with the program (not owned)
};
