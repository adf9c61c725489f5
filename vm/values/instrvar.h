// tInstrVar: the value of the virtual machine and the base class of every
// executable-tree node. A value points at a content (rContent: a type letter
// and one data word) that it owns, borrows from another value, or borrows
// from the one shared nil content of the process. Heap data hangs off the
// data word; arrays, objects and JSON objects are shared between contents and
// counted, texts, decimals and code blocks belong to one content.
//
// Type letters of a plain (kind 0) content and what its data word holds:
//   'A' array                tVarList*, shared and counted
//   'B' code block           tCodeBlock*, owned (copies share the compiled body)
//   'C' character            tString*, owned
//   'D' date                 double, the day number
//   'F' decimal              tDecimal*, owned (precision 16, scale 2 when made)
//   'J' JSON object          tHashMap*, shared and counted
//   'L' logical              double 0 or 1
//   'N' numeric              double
//   'O' object               tClassInstance*, shared and counted
//   'R' 4GL record array     t4GLVarList*, shared and counted
//   'U' nil                  nothing
//   'Y' fixed-length text    tString*, owned
// Other letters allocate and release nothing.
//
// Content kinds: 0 holds the value; 1 (object property, tClassProp), 2 (table
// field, aFld) and 3 (property variable, tVarProp) hold in the data word the
// object that produces and stores the value. Every read follows kinds 1 and 3
// (running their getters) until it reaches a kind-0 or kind-2 content; every
// write into kind 1 or 3 stores into the property's own value and runs its
// setter.
//
// Refusals (type errors, reference-count overflow) are raised through
// DoAssert, which throws tAssertException*; a value keeps the state it had
// reached. Values belong to one thread: nothing here locks, and the reference
// counts are plain 16-bit fields.
#pragma once

#include <cstddef>
#include <cstring>

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class aFld;
class rContentTypeAbs;
class t4GLVarList;
class tClassInstance;
class tClassProp;
class tCodeBlock;
class tDebugger;
class tDecimal;
class tHashMap;
class tInstrVarStream;
class tInterFunctionAbs;
class tLocalEnv;
class tNamedVar;
class tProgramAbs;
class tSrcFile;
class tStackLinker;
class tStackSymbolTree;
class tVarList;
class tVarProp;

// Target languages of a node's source translation.
enum eLanguage : int;

// Walk operations are chosen by the walkers; the node base knows these.
enum eWalkOp : int {
  eWalkReportCounter = 5,
  eWalkReportCounterOnLastRow = 6,
};

// The data word of a content: a double or a pointer, by type letter and kind.
union rData {
  double d;
  void* p;
  tString* str;
  tDecimal* dec;
  tCodeBlock* cb;
  tVarList* arr;
  t4GLVarList* arr4gl;
  tHashMap* json;
  tClassInstance* obj;
  tClassProp* prop;
  aFld* fld;
  tVarProp* varProp;
};

enum eContentKind : unsigned char { ckPlain = 0, ckObjProp = 1, ckField = 2, ckVarProp = 3 };

// A content: what a value points at.
class rContent {
 public:
  constexpr rContent() : data{}, frame(nullptr), type('U'), kind(0), mark(0), contType(0), pType(nullptr) {}
  // Deletes the type descriptor; the heap data is the holder's to release.
  virtual ~rContent();
  rContent(const rContent&) = delete;
  rContent& operator=(const rContent&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* block);

  // Deletes a content unless it is the shared nil content (logged and left).
  // The file and line are the caller's and are not used.
  static void freeRContent(rContent* content, const char* file, unsigned line);

  // Declared 4GL types. setContType gives an untyped content its type and a
  // new descriptor (a second, different type is refused); copyContType takes
  // another content's type and a clone of its descriptor; setPType installs a
  // descriptor after checking it against the type. All refuse the shared nil
  // content.
  void setContType(unsigned char t);
  void copyContType(rContent* other);
  void setPType(rContentTypeAbs* descriptor);

  rData data;
  tLocalEnv* frame;  // arrays and code blocks made for this content are made in it
  char type;
  unsigned char kind;      // eContentKind
  unsigned char mark;      // own content of a variable of a work-area frame
  unsigned char contType;  // eContType, 0 when untyped
  rContentTypeAbs* pType;  // owned
};

// The shared nil content: kind 0, type 'U', no data, no frame. It exists from
// program start (before any value is made), is never freed and never typed.
extern rContent* const contentVarNull;

// A content saved by newValue, with the borrowed flag it had.
struct st_refContentValue {
  unsigned char isRef;
  rContent* content;
};

// A precomputed name key: the first 16 bytes of a name (zero-padded) and its
// length, so that variable lookups compare machine words.
struct name_as_number {
  unsigned long long first;
  unsigned long long second;
  unsigned short length;
};

// Informed after a value changes (the 4GL input objects implement it).
class tValueChangeListener {
 public:
  virtual ~tValueChangeListener() = default;
  virtual int valueChanged(class tInstrVar* value) = 0;
};

// The part of a node the compiled-object stream knows: its type code and its
// source line.
class tStreamable {
 public:
  virtual ~tStreamable() = default;
  // The node type code: a node's identity in stored objects.
  virtual int eType() { return 0; }
  // Writes the node header (type code, and the line when it changed).
  void save(tInstrVarStream* stream);
  // Takes the line of the header just read; returns it.
  int load(tInstrVarStream* stream);

  int line = 0;
  unsigned char forcedLine = 0;  // a statement list keeps a line set from outside
};

class tInstrVar : public tStreamable {
 public:
  // A node or value for a source line, borrowing the shared nil content. The
  // trailing flag of every constructor is accepted and ignored.
  explicit tInstrVar(unsigned char = 0);
  explicit tInstrVar(int line, unsigned char = 0);
  explicit tInstrVar(unsigned line, unsigned char = 0);
  // A character value with a content of its own.
  explicit tInstrVar(const tString& text, unsigned char = 0);
  // A copy: line, forced-line and node flags taken over, a new own content,
  // then assign(other).
  tInstrVar(const tInstrVar& other, unsigned char = 0);
  // An empty node whose header line is taken from the stream.
  explicit tInstrVar(tInstrVarStream& stream, unsigned char = 0);
  tInstrVar& operator=(const tInstrVar&) = delete;

  // Values come from the tracked allocator, zero-filled; a failure is an
  // assertion ("Memory Allocation Failure ( n bytes )").
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // ---- Node operations (every executable-tree node overrides some) --------
  // Destruction releases an owned content and its heap data; a borrowed
  // content is never touched.
  ~tInstrVar() override;
  // 0 for a plain value; each node class returns its node type code.
  int eType() override { return 0; }
  // The node's record in a compiled-object stream. The base opens a save
  // scope and writes the node header (type code from eType(), and the line
  // when it changed); the value itself is never written. A node class calls
  // its base class's save first, then writes its own fields in one fixed
  // order and calls save on its children.
  virtual void save(tInstrVarStream* stream);
  // Reads the record after the stream's node reader has read the header and
  // constructed the node: the base opens a load scope and takes the header's
  // line. A node class calls its base class's load first, then reads its
  // fields and children in the order its save wrote them.
  virtual void load(tInstrVarStream* stream);
  virtual int RealSourceLine() { return line; }
  virtual void ForceSourceLine(unsigned l) { line = static_cast<int>(l); }
  virtual const char* name() { return ""; }
  virtual char originalType() { return *type; }
  virtual name_as_number* getNameAsNumber() { return nullptr; }
  virtual int getHash() { return -1; }
  // A bound variable-reference node unbinds itself from the variable.
  virtual void nvUnlink(tNamedVar* var) {}
  // setNil(), then the descriptor's initialised mark cleared.
  virtual void reset();
  // Releases arrays, objects and JSON objects outright at the end of a frame.
  virtual void freeVar();
  // Saves the current content and starts a fresh one / restores the saved one.
  virtual void newValue();
  virtual void deleteValue();
  // Runs the node; the result is left in the node's own value. The return
  // value is the control result (jumps, exits); 0 when the node goes on.
  virtual int runLinked(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree* path);
  virtual int runLinked(tLocalEnv* frame, tDebugger* debugger, unsigned char linked, tStackSymbolTree* path);
  virtual int run(tLocalEnv* frame, tDebugger* debugger) { return 0; }
  // Binds the node (and its children) to its program and function after
  // loading; the base has nothing to bind.
  virtual void link(tProgramAbs* program, tInterFunctionAbs* function) {}
  virtual tString vName(tLocalEnv* frame);
  // Source translations into a text buffer: back to the language's own text,
  // to C++ (the base leaves the placeholder "tInstrVar()"), or to a named
  // language; all answer true.
  virtual bool transNorel(tLocalEnv* frame, tSrcFile& target) { return true; }
  virtual bool transCpp(tLocalEnv* frame, tSrcFile& target);
  virtual bool translate(tLocalEnv* frame, eLanguage language, const char* option, tString& out) { return true; }
  // 'B' value with a block of its own on the same compiled body.
  virtual void setCB(tCodeBlock* block);
  virtual void setNil();
  // A new copy of the node with copies of its children; node classes that
  // can be copied override it, the base refuses ("method clone not implemented!").
  virtual tInstrVar* clone();
  // One step of a walk over a tree (the walker's operation and data); node
  // classes with children override it and walk them. The base passes over
  // the report-counter walks (printing the node types it does not expect),
  // ignores operations 8 to 10, refuses the rest ("method walkNode not
  // implemented!") and returns the node.
  virtual tInstrVar* walkNode(eWalkOp op, void* data);
  virtual tValueChangeListener* valueChangeListener() { return listener; }
  virtual void setValueChangeListener(tValueChangeListener* l) { listener = l; }
  virtual int emitValueChanged();
  virtual bool isEquals(tInstrVar* other) { return other == this; }
  // Records the node's label positions for the linker; the base has none.
  virtual void stackLink(tStackLinker* linker) {}
  virtual const char* instrName() { return "GENERIC INSTR"; }

  // ---- Contents and heap data ---------------------------------------------
  // Makes the value empty data of type c (releasing old heap data); returns
  // the letter data was made for ('L' for a logical-typed content). A
  // decimal-typed content refuses 'N' ("Invalid Type Change.").
  char ValueType(char c);
  // Releases the heap data: the value becomes 'U'. A property content
  // returns to kind 0 (the property object is deleted); a field is emptied
  // and stays bound.
  void clear();
  void freeRefContentList(tArray<st_refContentValue>* list);

  // ---- Writing (copy or share by type) ------------------------------------
  void assign(tInstrVar& source);
  tInstrVar& operator=(const tString& text);
  tInstrVar& operator=(long double day);
  tInstrVar& operator=(unsigned char logical);
  tInstrVar& operator=(double number);
  tInstrVar& operator=(tVarList* array);
  tInstrVar& operator=(t4GLVarList* array);
  tInstrVar& operator=(tHashMap* object);
  void assignObj(tClassInstance* object);
  // This value gives up its content and borrows the other's.
  void assignRef(tInstrVar& other);

  // Binding a value to what produces it: a table field (kind 2, letter from
  // the field's type), an object property (kind 1) or a property variable
  // (kind 3). The value's own content is bound; its old data is released.
  // The property object becomes the content's to delete.
  void assignFld(aFld* field);
  void assignObjProp(tClassProp* property);
  void assignVarProp(tVarProp* property);

  // ---- Reading ------------------------------------------------------------
  // The text of a character value (the empty text for a value holding none).
  tString get_tString();
  double get_vekdouble();
  tDecimal* get_tDecimal();
  // Pointer readers: the data of their own letter, else none.
  tVarList* get_tVarList();
  t4GLVarList* get_t4GLVarList();
  tClassInstance* get_tClassInstance();
  tCodeBlock* get_tCodeBlock();
  tHashMap* get_tJsonObj();
  // The day number of a date that a table field keeps as "YYYY/MM/DD" text.
  long double ConvFldDate();
  // Checked conversions: a value of another type is refused with the quiet
  // assertion "invalid typecast".
  explicit operator tClassInstance*();
  // The text held by a character value itself (through property accessors
  // and indirections), for reading and writing in place.
  explicit operator tString&();
  explicit operator tVarList*();
  explicit operator unsigned char();
  explicit operator long double();
  explicit operator double();

  // ---- Comparison ---------------------------------------------------------
  // -1, 0 or 1 by this value's type letter (an object's "OperatorCompare"
  // result is passed on as it comes). prefix: a left text equals every right
  // text it begins with; caseSensitive off: texts ignore case.
  int _compare(tInstrVar& other, char leftLetter, char rightLetter, unsigned char prefix,
               unsigned char caseSensitive, tLocalEnv* frame, tDebugger* debugger);
  // The sort and search comparison: non-nil before nil; different letters
  // are refused ("invalid typecast on compare", quiet); case-sensitive.
  int compare(tInstrVar& other, unsigned char prefix, tLocalEnv* frame);

  // Adds the memory size of the value (arrays and objects deeply) to total.
  void getSizeInfo(unsigned& total);

  // ---- State --------------------------------------------------------------
  char Type() const { return *type; }
  rContent* Content() const { return content; }
  bool Borrowed() const { return borrowed != 0; }
  rData* Data() const { return data; }
  unsigned char ContentKind() const { return content ? content->kind : 0; }
  // The letter of the value behind this one: the property's own letter for
  // kinds 1 and 3 (their getters are not run), this content's otherwise.
  char currentLetter();
  // Gives a value that borrows (or has nothing) a nil content of its own:
  // the embedded one when there is one, else a new one; kind, mark, letter,
  // frame and data are reset, an embedded content keeps its declared type.
  // The borrowed content is left as it is.
  void takeOwnContent();

  tArray<st_refContentValue>* refContents = nullptr;
  rContent* content = nullptr;
  rContent* ownContent = nullptr;  // embedded by a subclass; never freed by the value
  unsigned char nodeFlag = 0;
  unsigned char linkedRun = 0;
  unsigned char borrowed = 0;
  // Set by a loop that stopped because its body returned the GOTO code, so
  // that its list runs it again once the jump has landed.
  unsigned char resumeAfterJump = 0;

 protected:
  // Points the data and type pointers at a content.
  void attach(rContent* c) {
    content = c;
    data = &c->data;
    type = &c->type;
  }
  // Releases an owned content the way destruction does (the embedded own
  // content is emptied, never freed); the value is left with none.
  void releaseOwnContent();
  // Releases the heap data of any content as clear() does for this one.
  static void ClearContent(rContent* c);
  // Follows kinds 1 and 3 (running getters) to a kind-0 or kind-2 content;
  // none for any other kind or when there is no content.
  rContent* resolve();
  // After a write into a property's own value: its setter runs and this
  // content's letter is refreshed from it. True when the content was kind 1 or 3.
  template <class Write>
  bool writeThroughProperty(Write write);

  rData* data = nullptr;
  char* type = nullptr;
  tValueChangeListener* listener = nullptr;

 private:
  // Kind 0: shares an array ('A') or record array ('R'); a field refuses it.
  void storeArray(tVarList* array, char letter, unsigned refusalLine);
  void nameAssignedObject(tClassInstance* object);
  int compareTexts(tInstrVar& other, unsigned char prefix, unsigned char caseSensitive);
  int compareObjects(tInstrVar& other, tLocalEnv* frame, tDebugger* debugger);
};

// A value expected to hold a code block, with the evaluation helpers that
// guard the block against being replaced while it runs.
class tInstrVarCodeBlock : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  ~tInstrVarCodeBlock() override;

  // Runs the held block with up to five arguments from a local copy of it;
  // the result is copied into `result` when one is given.
  void Eval();
  void Eval(tInstrVar* result);
  void Eval(tInstrVar* result, tInstrVar* a1);
  void Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2);
  void Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2, tInstrVar* a3);
  void Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4);
  void Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4, tInstrVar* a5);

  // The held code block (through property getters), or none.
  explicit operator tCodeBlock*();
};

// The source text buffer that node translations write into: owned lines and
// a current indentation (two blanks per level).
class tSrcFileBase : public tAutoArray<tString> {
 public:
  tSrcFileBase() = default;
  ~tSrcFileBase() override;

  // -1: appends a new line and makes it the last line (its 0-based index).
  // 0: the scratch line, emptied. n > 0: line n (from 1), lines of blanks
  // appended up to it; an empty line gets its indentation first.
  tString* line(int n);
  int lastLine() const { return last; }
  int& identLevel() { return indent; }
  // Every line followed by "\n".
  tString sprintf();

 private:
  tString Indentation() const;

  int indent = 0;
  int last = 0;
  tString scratch;
};

// Helpers over the base pointer arrays for the holder and node lists.
namespace vmlist {
template <class T>
int IndexOf(const tArray<T>& list, const T* item) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items()[i] == item) return i;
  return -1;
}
// The first occurrence from the front, keeping the order of the others.
template <class T>
bool RemoveFirst(tArray<T>& list, const T* item) {
  const int i = IndexOf(list, item);
  if (i < 0) return false;
  list.Remove(i);
  return true;
}
// The last occurrence; the last element takes its place.
template <class T>
bool RemoveFromBack(tArray<T>& list, const T* item) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list.Items()[i] != item) continue;
    if (i != list.Count() - 1) list.Exchange(i, list.Count() - 1);
    list.RemoveLast();
    return true;
  }
  return false;
}
}  // namespace vmlist
