// tInstrVarStream: the compiled-object stream. A compiled program is stored
// as the complete record of its root node; every record is a node header
// followed by the node's own fields and the records of its children, in the
// order its save writes them. There is no length, count or check value at
// object level: the object ends where the root's record ends.
//
// Node header:
//   offset 0  1 byte   lead byte. bit 7: a source line follows; bits 0-6:
//                      the type code when it is below 106, else 106 (0x6A),
//                      which announces an extended code
//   then      4 bytes  the type code, signed little-endian (extended codes only)
//   then      2 bytes  the source line modulo 65536, unsigned little-endian
//                      (only when bit 7 is set)
// The line is written only when it differs from the last line written; a
// reader keeps the last line read and every node takes it.
//
// Primitives (all little-endian, at the cursor):
//   logical   1 byte "T" (0x54) true, "F" (0x46) false; on reading only
//             0x54 is true
//   text      the bytes, then one zero byte (no length; a text ends at its
//             first zero byte)
//   symbol    a text, interned on reading
//   others    the value encoding of TMemoryStream
//
// Reading is bounded by the data present: every primitive that would read
// past the end of the data, and a text whose zero byte is missing, raises
// the assertion with the base reader's message ("Invalid ReadVEKChar",
// "Invalid ReadVEKInt", "Invalid ReadVEKUint16", "Invalid
// TMemoryStream::ReadVEKString", "Invalid String Len
// TMemoryStream::ReadVEKString"). The node reader (ReadInstrVar) is
// described in nodereader.cpp.
//
// A stream belongs to one thread: its environment's, or the operation that
// made it.
#pragma once

#include <atomic>

#include "lib_base/memstream.h"
#include "vm/env/rpomanager.h"

class tInstrVar;
class tPublicEnv;
class tStreamable;
class tSymTab;

class tInstrVarStream : public TMemoryStream {
 public:
  // Bound to the environment (may be none: such a stream writes, and reads
  // records that need no symbol table, repository or flags). A growth step
  // of 0 keeps the default.
  explicit tInstrVarStream(tPublicEnv* env = nullptr, unsigned growthStep = 256);
  ~tInstrVarStream() override;

  // ---- Primitives ---------------------------------------------------------
  // "T" for a nonzero value, "F" for zero; always at the cursor.
  unsigned WriteVEKBoolean(unsigned char value, int offset = -1) override;
  // One byte at the cursor: true only for "T". Both arguments are ignored;
  // the end of the data is fatal.
  unsigned char ReadVEKBoolean(int offset = -1, bool strict = true) override;
  using TMemoryStream::WriteVEKString;
  virtual unsigned WriteVEKString(tString text);
  // A text at the cursor, in the base stream's work string (valid until the
  // next text read).
  virtual tString& ReadVEKString();
  virtual tString& ReadVEKStringConst();
  // A symbol name at the cursor, interned in `table`, or in the
  // environment's symbol table when none is given (the process-wide one when
  // the stream has no environment); the flag upper-cases it first.
  using TMemoryStream::ReadVEKSymTab;
  virtual const char* ReadVEKSymTab(tSymTab* table, unsigned char flag);

  // Raises a read error of this stream: the translated message as an
  // assertion (source "ivstream").
  [[noreturn]] void Refuse(const char* message);

  // ---- Nodes --------------------------------------------------------------
  // Writes the node header of `node`.
  void WriteSrcLine(tStreamable* node);
  // Reads one node record at the cursor (both arguments are ignored) and
  // returns the node, owned by the caller; never null. A node that is not an
  // expression or statement node (a function) is refused as incompatible.
  tInstrVar* ReadInstrVar(int position = -1, unsigned char flag = 0);
  // The same for any node, functions included.
  tStreamable* ReadNode();
  // A node that must be of class T where it stands; any other node is
  // refused as incompatible (and destroyed).
  template <class T>
  T* ReadNodeAs();
  // The refusal of a node that cannot be used: "Incompatible RPO file
  // (_APOERROR_<code>_). Please check binary version." (source "ivstream").
  [[noreturn]] static void Incompatible(int code);

  // ---- Filling ------------------------------------------------------------
  // From a file: with lengthPrefixed, a 4-byte length N starts the file and
  // the N bytes after it are the object (a length beyond the file's end fails
  // the load); otherwise the whole file. False when the file cannot be read.
  bool load(const char* path, unsigned char lengthPrefixed);
  // From memory; always true.
  bool loadBuff(const char* bytes, int length);
  // A stored object found through the environment's repository manager:
  // fills the date, the entry's second number and the build type; with
  // informationOnly the stream is not touched. `kind` (may be null) gives
  // the search start and receives where the object was found.
  bool loadBtv(const char* name, long double& date, int& number, unsigned char informationOnly, eBuildType* build,
               eRpoType* kind);
  // A stored object of the given map, or found through the manager.
  bool loadBtv(const char* name, tAppMap* map, unsigned char informationOnly, eBuildType* build);
  // Only looks the object up and stores its build type (-1 when missing).
  void loadBtv(const char* name, tAppMap* map, int* build);
  // Removes an object from the repository being compiled; always true.
  bool deleteBtv(const char* name);

  tString filePath;
  tPublicEnv* env;
  tInstrVar* curProgram = nullptr;
  int loadDepth = 0;
  int saveDepth = 0;
  unsigned short currentLine = 0;

  // Depths at which the scope markers warn (process-wide; they only rise).
  static std::atomic<int> iSMaxStreamStack;
  static std::atomic<int> iLMaxStreamStack;
  // Nesting beyond this many load scopes is refused: damaged data must not
  // exhaust the thread's stack.
  static constexpr int kMaxLoadDepth = 8192;

 private:
  // Refuses a text whose zero byte is not in the data.
  void RequireTextEnd();
  // The environment's repository manager, made on first use; none while
  // the environment is being destroyed or when no repository is available.
  tManagerRpo* Manager();
  // Makes room for `size` bytes of object data and hands back where they go.
  unsigned char* Reserve(int size);
  void Filled();
};

// Save and load scopes: they count how deeply node records nest on a stream.
// Opening a scope at or beyond the process's greatest depth so far raises
// that depth and logs a warning; the scopes never stop a save or a load.
class tStreamAutoSave {
 public:
  tStreamAutoSave(const void* node, tInstrVarStream* stream);
  virtual ~tStreamAutoSave();
  tStreamAutoSave(const tStreamAutoSave&) = delete;
  tStreamAutoSave& operator=(const tStreamAutoSave&) = delete;

  tInstrVarStream* stream;
};

class tStreamAutoLoad {
 public:
  tStreamAutoLoad(const void* node, tInstrVarStream* stream);
  virtual ~tStreamAutoLoad();
  tStreamAutoLoad(const tStreamAutoLoad&) = delete;
  tStreamAutoLoad& operator=(const tStreamAutoLoad&) = delete;

  tInstrVarStream* stream;
};

// Destroys a node read where it cannot stand and refuses it as incompatible.
[[noreturn]] void RefuseNode(tStreamable* node);

template <class T>
T* tInstrVarStream::ReadNodeAs() {
  tStreamable* node = ReadNode();
  if (T* typed = dynamic_cast<T*>(node)) return typed;
  RefuseNode(node);
}
