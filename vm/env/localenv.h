// Frames: the scopes of names at run time. A frame holds the variables,
// functions and classes declared in its scope, the owner link that the name
// lookup follows next, the links of the recursion chain, a reference count
// held by calls and code blocks, and its named file channels.
//
// Kinds (signed byte; the label is what a variable dump writes in front of
// each variable):
//   0 "Unscoped "         the compiler's scratch frame for constant expressions
//   1 "Public "           the application's outermost frame
//   2 "Private "          private frame of a call; the frame of a program's body
//   3 "Static "           a program's static frame and each call's static frame
//   4 "Local "            local frame of a call; work areas, web requests
//   5 "DB "               the database environment
//   6 "Class "            the member frame of an object
//   7 "Local CodeBlock "  a code-block evaluation
//   8, 9 "Local Macro "   label only
//
// Lists are made on demand. A frame built over another frame's lists
// (sharesLists) points at them and never frees them.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/values/vmdiag.h"

class tCallFunctionList;
class tClassInterface;
class tClassInterfaceList;
class tCodeBlock;
class tDBEnv;
class tDiskManAbs;
class tFunction;
class tFunctionList;
class tInstrVar;
class tIntFunctionList;
class tProgram;
class tPublicEnv;
class tVariableList;
class tNamedVar;
struct name_as_number;

// The function of that name in a list kept sorted by the case-folded
// comparison (each byte masked with 0xDF, at most `length` bytes, a byte
// that masks to 0 ending its name): true with its position, else false with
// the position it would be inserted at. A length of 0 matches the first
// probe.
bool FunctionListFind(tArray<tFunction>* list, const char* name, int& position, int length);

// What a lookup with the check-only flag answers for a name whose program
// exists in a repository: not a function, only a mark.
tFunction* CheckOnlyFunctionMark();

// The memory summary of variable dumps: per frame kind 0 to 9, the number
// of variables and the bytes their values report.
struct stackMemInfo {
  struct {
    unsigned count = 0;
    unsigned size = 0;
  } kinds[10];
};

// A node of an intrusive list: it lives inside the listed object, and its
// object pointer is set only while it is listed.
template <class T>
struct tRefNode {
  tRefNode* previous = nullptr;
  tRefNode* next = nullptr;
  T* object = nullptr;
};

// An intrusive doubly linked list of tRefNode nodes. It never deletes what
// it lists: the nodes belong to their objects.
template <class T>
class tRefList {
 public:
  tRefList() = default;
  tRefList(const tRefList&) = delete;
  tRefList& operator=(const tRefList&) = delete;

  tRefNode<T>* First() const { return first; }
  int Count() const { return count; }

  void Append(tRefNode<T>* node, T* object) {
    node->previous = last;
    node->next = nullptr;
    if (last)
      last->next = node;
    else
      first = node;
    last = node;
    node->object = object;
    ++count;
  }
  void Unlink(tRefNode<T>* node) {
    if (node->previous)
      node->previous->next = node->next;
    else
      first = node->next;
    if (node->next)
      node->next->previous = node->previous;
    else
      last = node->previous;
    node->previous = node->next = nullptr;
    node->object = nullptr;
    --count;
  }

 protected:
  tRefNode<T>* first = nullptr;
  tRefNode<T>* last = nullptr;
  int count = 0;
};

// The code blocks of one frame: either those that hold a reference to it or
// all those bound to it.
class tCodeBlockManager : public tRefList<tCodeBlock> {
 public:
  tCodeBlockManager() = default;
  // Logs every block still listed as a leak, then unlinks them all.
  ~tCodeBlockManager();
  // A node that already holds a block is the assertion "Unexpected
  // tCodeBlockManager::Add() -- tCodeBlock already on list".
  void Add(tCodeBlock* block, tRefNode<tCodeBlock>* node);
  // False when the node holds no block.
  bool Remove(tCodeBlock* block, tRefNode<tCodeBlock>* node);
};

class tLocalEnv;

// An object a frame may carry and frees with its own lists.
class tLocalEnvAux {
 public:
  virtual ~tLocalEnvAux() = default;
};

// The frames of one application kept alive by code blocks after their call
// ended. The nodes are the frames' own.
class tLocalEnvManager : public tRefList<tLocalEnv> {
 public:
  tLocalEnvManager() = default;
  // Unlinks every frame still listed without deleting it (each logged as a
  // leak when memory accounting is on).
  ~tLocalEnvManager();
  // Nothing when the frame is listed already.
  void Add(tLocalEnv* frame);
  // Frees the values of the application's parked frames, unbinds the code
  // blocks holding them and deletes those whose count drops to 0.
  void CleanUp(tPublicEnv* app);
  // Logs each parked frame of the application as a leak.
  void ShowLocalEnvs(tPublicEnv* app);
};

// A named file channel of the 4GL channel functions.
class tChannelHandleBind {
 public:
  VM_CLASS_ALLOC("localenv")
  tChannelHandleBind(const char* name, tDiskManAbs* files);
  // A handle above 0 is closed through the file system first.
  ~tChannelHandleBind();
  tChannelHandleBind(const tChannelHandleBind&) = delete;
  tChannelHandleBind& operator=(const tChannelHandleBind&) = delete;

  tString name;
  int handle = -1;
  tDiskManAbs* files;  // the environment's file system; not owned
  char delimiter = '|';
  unsigned char flag = 0;
};

class tChannelHandleBindList : public tAutoArray<tChannelHandleBind> {
 public:
  // The first binding of exactly that name (case counts).
  bool Find(const char* name, int& position);
};

class tLocalEnv {
 public:
  VM_CLASS_ALLOC("localenv")
  // The compiler's scratch frame (kind 0): its errors are assertions.
  tLocalEnv();
  tLocalEnv(tLocalEnv* owner, tPublicEnv* app, tDBEnv* db, char kind);
  // A local frame (kind 4).
  tLocalEnv(tLocalEnv* owner, tPublicEnv* app, tDBEnv* db);
  // A frame over the referenced frame's lists, with its application and
  // database environment.
  tLocalEnv(tLocalEnv* owner, tLocalEnv* referenced, char kind);
  virtual ~tLocalEnv();
  tLocalEnv(const tLocalEnv&) = delete;
  tLocalEnv& operator=(const tLocalEnv&) = delete;

  // ---- Functions ------------------------------------------------------------
  // Declares the function in this frame: null when a function of its name
  // and kind is already visible (traced "\nFunction %s duplicated.\n" unless
  // the application is reading dependencies). Built-ins go into the
  // internal list, others into the declared list; both stay sorted and own
  // nothing.
  virtual tFunction* func(tFunction* function, int length);
  // The function of that name (case ignored, `length` significant, -1: the
  // list's own): this frame's lists, the built-ins (with the flag), the
  // owner frames, the application frame, the auxiliary application, then
  // the repositories, whose program is loaded and the lookup repeated once.
  // With `checkOnly` a name known only to a repository answers
  // CheckOnlyFunctionMark() without reading the program.
  virtual tFunction* func(const char* name, int length, unsigned char checkOnly, unsigned char searchBuiltIns);
  // The 4GL lookup: own lists and the 4GL built-ins, owners, the
  // application frame, then the repositories (one reload at most).
  virtual tFunction* func4GL(const char* name);
  // A function declared in this very frame (its own lists only).
  tFunction* selfFunc(const char* name, int length);
  // Forgets a declared function (its program is going away).
  void unregister(tFunction* function);

  // ---- Classes -------------------------------------------------------------
  // The class of that name (byte for byte): this frame's class list, the
  // native classes (with the flag), the internal class list, the owners,
  // the auxiliary application, the application frame and then the
  // repositories, whose program is loaded and the lookup repeated once.
  // Null for a null name, or an empty one with the flag.
  tClassInterface* cls(const char* name, unsigned char searchNative);
  // Declares the class in this frame (a native class in the internal class
  // list, others in the class list, each kept sorted and made on first use)
  // and returns it. A class already visible under its upper-case name is
  // first reported as recoverable error 56 "\n%s %s %s.\n" ("Class", name,
  // "duplicated"); when the report returns the class is still declared.
  tClassInterface* cls(tClassInterface* c);
  // The program that defines the class in the application's repositories
  // (`kind` 0: any), loaded; an unqualified name not found is tried under
  // each `using` namespace of the running program, and `name` becomes the
  // qualified name that was found. Null when no repository has it.
  static tProgram* clsFindAndLoad(tPublicEnv* app, tString& name, int kind);
  // The custom repository's class of c's name when c did not come from
  // there, else c (null when c came from the custom repository).
  tClassInterface* clsFindCustom(tClassInterface* c);

  // ---- Variable lookup -------------------------------------------------------
  // The variable a name denotes from this frame: its own table, the first
  // static frame up the chain, the private frames up the chain, the
  // application frame. Lookups never create variables. `key` (may be null)
  // is the name's packed form. The database step waits for the database
  // environment.
  virtual tNamedVar* vars(int bucket, const char* name, unsigned char searchDb, name_as_number* key);
  // The first variable of the name in a frame of that kind, starting at the
  // owner.
  tNamedVar* searchVar(int bucket, const char* name, signed char kind, name_as_number* key);
  // 4 own table, 3 static, 2 private, 1 public, 0 nowhere.
  int getscope(int bucket, const char* name, name_as_number* key);
  // This frame's own table (made when missing), `length` significant.
  tNamedVar* Find(int bucket, const char* name, int length, name_as_number* key);
  // Appends one line per variable in creation order: "  <kind label><n>:
  // <name>(<type>) :<value>"; with `detail` arrays and objects are
  // summarised, long texts cut at 80 ("[...]") and memory sizes added. With
  // `totals` the frame's count and sizes go to its kind's entry.
  virtual void getVars(tString& out, unsigned char detail, stackMemInfo* totals);

  // ---- Errors ----------------------------------------------------------------
  // In the scratch frame an assertion ("ERROR IN CONSTANTS OPTIMIZATION ...");
  // otherwise forwarded to the application; without one the assertion
  // "invalid publicEnv".
  virtual tInstrVar* RecoverableException(int severity, double genCode, const char* description, double line,
                                          const char* subsystem = nullptr, const char* operation = nullptr,
                                          const char* text = nullptr, double subCode = 0, double extra = 0);
  virtual tInstrVar* UnRecoverableException(int severity, double genCode, const char* description, double line,
                                            const char* subsystem = nullptr, const char* operation = nullptr,
                                            const char* text = nullptr, double subCode = 0, double extra = 0);

  // ---- Links -----------------------------------------------------------------
  tLocalEnv* owner(tLocalEnv* frame) { return ownerFrame = frame; }
  tLocalEnv* owner() const { return ownerFrame; }
  // Shares the referenced frame's lists, creating them there when missing;
  // null clears every list pointer.
  void loadRefVars(tLocalEnv* referenced);
  // The next level of a private, static or local frame for a recursive call:
  // the existing one (its owner reset) or a new one; none for other kinds.
  tLocalEnv* createRecurEnv(tLocalEnv* owner, tProgram* program);
  tLocalEnv* getPreviousLocalEnv() const { return previousLevel; }
  tLocalEnv* getNextLocalEnv() const { return nextLevel; }
  void setPreviousLocalEnv(tLocalEnv* frame) { previousLevel = frame; }
  void setNextLocalEnv(tLocalEnv* frame) { nextLevel = frame; }

  // ---- References --------------------------------------------------------------
  // The count before the increment; past 32,700 the assertion "Reference
  // counter overflow ( over 32700 ) on tLocalEnv::IncRefs()".
  int IncRefs();
  // Below 0 is logged as an underflow and held at 0.
  void DecRefs();
  int Refs() const { return refs; }

  // ---- Variables -----------------------------------------------------------------
  tVariableList* VarList();
  // Detaches from this local frame the code blocks created in it that its
  // array variables hold (breaking array -> block -> frame cycles).
  void checkCircularArray(tInstrVar*);
  // reset on every variable; with the flag, decimal contents are freed too.
  void resetVars(unsigned char freeDecimals);
  // freeVar on every variable, then the code blocks holding the frame let go.
  void freeVars();
  void unlinkVarRefs();

  // ---- Members as they are (never created here) ------------------------------------
  tFunctionList* getFuncListPointer() const { return functions; }
  tIntFunctionList* getIntFuncListPointer() const { return intFunctions; }
  tVariableList* getVarListPointer() const { return varList; }
  tClassInterfaceList* getIntClassListPointer() const { return intClasses; }
  tChannelHandleBindList* getChannelHandleList() { return &channels; }

  tLocalEnv* ownerFrame = nullptr;
  tPublicEnv* app = nullptr;
  tDBEnv* dbEnv = nullptr;
  tLocalEnv* referenced = nullptr;
  tFunctionList* functions = nullptr;
  tIntFunctionList* intFunctions = nullptr;
  tCallFunctionList* callFunctions = nullptr;
  tVariableList* varList = nullptr;
  tLocalEnvAux* auxiliary = nullptr;  // owned with the lists; nothing here sets it
  tClassInterfaceList* classes = nullptr;
  tClassInterfaceList* intClasses = nullptr;
  tLocalEnv* previousLevel = nullptr;
  tLocalEnv* nextLevel = nullptr;  // owned
  tRefNode<tLocalEnv> managerNode;
  tInstrVar* value;  // owned
  tChannelHandleBindList channels;
  // The scope a variable node declares into (3 while static definitions run).
  unsigned char declScope = 0;
  signed char kind;
  tCodeBlockManager holders;  // blocks that hold a reference to the frame
  tCodeBlockManager bound;    // every block bound to the frame
  unsigned char constants;    // the scratch frame
  int refs = 0;
  unsigned char sharesLists = 0;
  unsigned char circularGuard = 0;
  // Set by the call node from the called function's program.
  unsigned char extendedDialect = 0;
  // Read by the node translations: the class syntax (never set here), and
  // the two set while a program's static definitions translate (the second
  // when they form a plain statement list).
  unsigned char classSyntax = 0;
  unsigned char translatingDefinitions = 0;
  unsigned char definitionList = 0;
  // Read by the node reader: keep every node as compiled (the debug server
  // sets it while it compares built objects), and fold no constants.
  unsigned char keepAsCompiled = 0;
  unsigned char noFolding = 0;
  // Set by a printer just before a statement-list child prints itself: the
  // list then joins its elements with ", " (it reads and clears the flag).
  unsigned char exprListFlag = 0;
  // Set while a program prints its file-level declarations: creation nodes
  // print "static " before their names.
  unsigned char staticListFlag = 0;
  // Set while the destructor runs: unbinding the last block must not delete
  // the frame a second time.
  unsigned char dying = 0;

 private:
  void Setup();
  // The frame's own part of the class lookup (steps before the owners).
  tClassInterface* ownClass(const char* name, unsigned char searchNative);
  // The user functions declared in the frame, sorted, not owned.
  tArray<tFunction> declared;
  int declaredLength;
};
