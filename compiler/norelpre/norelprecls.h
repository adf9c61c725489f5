// The directive engine: preprocesses one Norel source file. compile() cuts
// the text into lines and parses it with the directive grammar, whose
// reductions (norelprered.cpp) collect each line's tokens, build rules, open
// includes and drive conditional compilation; processLines() then registers
// the main file's rules in line order, rewrites every other line with the
// rules (linerewrite.cpp) and expands each include between #line markers.
//
// An included file gets an engine of its own whose parent is the engine of
// the main file, the root; the root holds what a run shares (rule tables,
// include paths, error position, expression checker, the files being read).
//
// The engine never changes the process's working directory: a file's
// relative names are resolved against the folder it was read from (workDir),
// so several threads may run engines at once. An engine and everything it
// owns belong to one thread.
#pragma once

#include <memory>
#include <vector>

#include "compiler/norelpre/rules.h"
#include "compiler/norelpre/runmemory.h"
#include "compiler/norelpre/ssruntime.h"
#include "lib_base/diskman.h"
#include "lib_base/memstream.h"

namespace precomp {

class AYaccClass;
class NorelPreYaccClass;

// A token list of the grammar's values, in the run's blocks: every line
// makes one.
class tTokenList : public tAutoArray<tSpcString> {
 public:
  static void* operator new(size_t size) { return tBlockPool::Allocate(size); }
  static void operator delete(void* block, size_t size) { tBlockPool::Release(block, size); }
};

// The directive parser's stack element: the values the reductions pass from
// the right side to the left side. A value still held when the element is
// deleted (the parse failed half-way) is deleted with it.
//
// A token the grammar reads off an ordinary line is the line's own token:
// the element only points at it (shared), and so does a token list made of
// such tokens, since a plain line's list is dropped as soon as the line ends.
// Whoever takes a shared token or list for keeps (a rule, a #define body)
// gets copies; the line's tokens outlive every element that points at them
// until the line's reduction is done.
class tNorelPreStackElement : public SSYaccStackElement {
 public:
  ~tNorelPreStackElement() override;

  tMatchMarker* TakeMatchMarker() { return Take(matchMarker); }
  tMatchMarker* TakeResultMarker() { return Take(resultMarker); }
  // The token list for keeps: shared tokens are copied.
  tAutoArray<tSpcString>* TakeTokenList();
  // The token for keeps: a shared one is copied.
  tSpcString* TakeToken();
  // Points at a token the element does not own.
  void ShareToken(tSpcString* t) {
    token = t;
    tokenShared = true;
  }
  // Moves the token of another element here as it is, shared or owned.
  void MoveTokenFrom(tNorelPreStackElement& other);
  // Appends the token of another element to this element's list (made when
  // missing): shared tokens stay shared while every token of the list is.
  void AppendTokenFrom(tNorelPreStackElement& other);
  // Deletes the token list (not the tokens it shares).
  void DropTokenList();
  void DeleteValues();

  tMatchMarker* matchMarker = nullptr;
  tMatchMarker* resultMarker = nullptr;
  tAutoArray<tSpcString>* tokenList = nullptr;
  tSpcString* token = nullptr;
  int value = 0;
  bool tokenShared = false;  // token belongs to its line
  bool listShared = false;   // the tokens of tokenList belong to their lines

 private:
  template <class T>
  static T* Take(T*& slot) {
    T* held = slot;
    slot = nullptr;
    return held;
  }
  // Replaces the shared tokens of the list by copies of its own.
  void OwnList();
};

// The directive lexer (norelpre.l).
class NorelPreLexClass : public SSLex {
 public:
  using SSLex::SSLex;
  const char* tokenToConstChar(int n) override;
};

// One open conditional.
struct tIFDef {
  unsigned char kind = 1;
  tString name;  // the macro tested, or "ignore" inside a skipped region
  unsigned line = 0;
  unsigned char state = 0;  // the lines under it are skipped
};

// One open control structure: the line that opened it (not owned).
class tBlockCmd {
 public:
  explicit tBlockCmd(tTknString* opener_) : opener(opener_) {}
  // Checks a closing keyword, ELSE or ELSEIF against the opening keyword.
  void checkEnd(NorelPreYaccClass& engine, tTknString& line);

  tTknString* opener;
};

// A stack of open control structures. Entries beyond `innermost` stay
// allocated and are reused by the next push.
class tPrgStack : public tAutoArray<tBlockCmd> {
 public:
  bool IsOpen() const { return innermost >= 0; }
  int OpenCount() const { return innermost + 1; }
  tBlockCmd* Innermost() const { return Get(innermost); }
  void Push(tTknString* line);
  void Pop();
  // No open entry.
  void Empty();
  // Whether an open entry was opened by one of these lines.
  bool PointsInto(const tSourceCode& lines) const;
  // Checks EXIT, LOOP, ELSE and ELSEIF against the open structures.
  void checkErr(NorelPreYaccClass& engine, tTknString& line);

  int innermost = -1;
};

// One #include: the directive's line (0 for the standard header), the name as
// written and the engine of the included file (owned).
class tInclude {
 public:
  explicit tInclude(NorelPreYaccClass* root);
  tInclude(int line, const tString& name, NorelPreYaccClass* root);
  virtual ~tInclude();
  tInclude(const tInclude&) = delete;
  tInclude& operator=(const tInclude&) = delete;

  // Compiles the included file; false only for a database header a ".yelk"
  // main file may lack. A missing file raises 2090.
  bool process();
  // The include record of the precompiled header (pch.cpp); loading reads
  // the record of the engine, whose file is not read again.
  void save(TMemoryStream& stream);
  void load(TMemoryStream& stream);

  int line = 0;
  tString name;
  NorelPreYaccClass* child;
};

// The once-only test: sets found when name is already among the includes of
// engine (or of their engines, recursively) or is engine's own file.
void searchInclude(NorelPreYaccClass& engine, const tString& name, unsigned char& found);

// The precompiled header: the state the standard header left in an engine,
// held in memory (never in a file).
class tPCHStream : public TMemoryStream {};

class NorelPreYaccClass : public SSYacc {
 public:
  NorelPreYaccClass();
  ~NorelPreYaccClass() override;

  // Reads (or takes `source` instead of reading) and parses a file. dir is
  // the folder to resolve the file in (null: the file's own folder). True
  // when the file was parsed with no conditional left open; every error is
  // raised as SSException.
  bool compile(const char* name, const char* dir, tString& text, unsigned char include, const char* source);
  // Finds and reads a file into sourceText; false when it was not found.
  bool loadfile(const char* name, const char* dir, tString& text, tString& foundName);
  // Appends the preprocessed text of the lines to out.
  void processLines(tString& out, int& depth);
  // Rewrites one line and its sub-lines and appends their text (linerewrite.cpp).
  void processLine(tTknString& line, tString& out);
  void processLine(tTknString& line, tString& out, unsigned char noBreak);

  // The root's shared objects, created on first use.
  tXChgArray* defines();
  tXChgArray* translates();
  tXChgArray* commands();
  tXChgArray* dynDefines();
  tXChgArray* xtranslates() { return translates(); }
  tXChgArray* xcommands() { return commands(); }
  tAutoArray<tString>* IncludePath();
  unsigned* errLine();
  int* errColumn();
  AYaccClass* NorelYacc();
  NorelPreYaccClass* Root() { return parent ? parent : this; }
  // The memory of the root's runs, where the objects of compile and
  // processLines come from.
  tRunMemory* RunMemory();

  // Raises preprocessor error `code` (error line from `line` when given).
  [[noreturn]] void exception(int code, tTknString* line, const char* extra);
  void error(int state, SSLexLexeme& lexeme) override;
  SSYaccStackElement* stackElement() override;
  SSYaccStackElement* reduce(int production, int size) override;
  // At the start of a line, reads the line ahead: a plain line's terminals
  // go into the line without the grammar (plainLines), any other line's
  // are handed to the grammar one by one.
  int NextTerminal(SSLexLexeme& lexeme) override;
  tNorelPreStackElement* eleFromProd(int n) { return static_cast<tNorelPreStackElement*>(elementFromProduction(n)); }
  // Frees the state of a run (on the root also the rule tables); the
  // precompiled header stays.
  void clear();

  // The precompiled header (pch.cpp). savePchFile replaces the snapshot by
  // the engine's includes and rule tables; loadPchFile (false when there is
  // none) puts them back, replacing the three rule tables.
  bool savePchFile();
  bool loadPchFile();
  void save(TMemoryStream& stream);
  void load(TMemoryStream& stream);

  // Conditional compilation (conditional.cpp).
  void doIfDef(tSpcString* name, int line);
  void doIfNDef(tSpcString* name, int line);
  void doElseIF(int line);
  void doEndIF(int line);
  tNorelPreStackElement* ifValid(tNorelPreStackElement* element);
  // Pushes a conditional; a named one skips when the name's being defined
  // equals skipWhenDefined.
  void OpenConditional(tSpcString* name, int line, bool skipWhenDefined);
  // The control-structure checks of one rewritten line.
  void CheckBlocks(tTknString& line);

  // Appends a token to the current line (or its last sub-line); takes it.
  void AddToken(tSpcString* token);
  // The line numbered n, or null.
  tTknString* LineAt(int n) { return n >= 1 && n <= lines.Count() ? lines[n - 1] : nullptr; }

  // ---- state ----
  tString filePath;       // the path the file was found under, as the markers show it
  tString requestedName;  // the name as requested
  tString foundDir;       // the include folder (with "/") the file was found in
  tString outputName;     // filled by the preprocessor entry; not read here
  unsigned char isInclude = 0;
  unsigned char justIncluded = 0;
  unsigned char yelkMode = 0;
  unsigned char dbHeaderMissing = 0;
  NorelPreYaccClass* parent = nullptr;
  tPrgStack blockStack;
  tPrgStack funcStack;
  tString sourceText;
  tString fileDir;   // the folder the file was asked for in, as given
  tString baseDir;   // absolute folder relative names of this file start from
  tString workDir;   // absolute folder the file was read from
  tString realPath;  // the file's canonical path (empty for an in-memory text)
  tSourceCode lines;
  tString pendingSpacing;
  // The token list of the last plain line, emptied for the next one to fill
  // (its room stays), or null.
  tAutoArray<tSpcString>* spareTokenList = nullptr;
  tString prevPendingSpacing;
  tAutoArray<tIFDef> ifStack;
  unsigned char skipping = 0;
  tString stdHeader;
  unsigned prevLine = 0;
  int curLine = 0;
  tAutoArray<tInclude> includes;

  // Rule construction (the grammar's actions).
  tMatchMarker* matchHead = nullptr;  // owned until the rule is built
  tMatchMarker* matchTail = nullptr;
  int matchOpen = 0;
  int matchGroups = 0;
  tArray<tMatchMarker> matchTails;
  tMatchMarker* resultHead = nullptr;  // owned until the rule is built
  tMatchMarker* resultTail = nullptr;
  int resultOpen = 0;
  int resultGroups = 0;
  tArray<tMatchMarker> resultTails;
  tMatchMarker* lastResultOptHead = nullptr;
  tString sqlColumns;             // the COLUMN definitions of the SQL block being read
  unsigned char sqlNoParser = 0;  // %noparser% was seen in the SQL block being read

  // Root only: the preprocessor entry's copy of the main file copyPath (line
  // ends, dialog blocks and time stamps adjusted), read in place of that
  // file's bytes while the file itself is still located as usual, so that
  // its includes resolve beside it; its line markers then name it copyName.
  // Set after clear(), which drops it; none while copyPath is empty.
  tString copyPath;
  tString copyText;
  tString copyName;

  // Root only: whether plain lines skip the grammar (NextTerminal), in every
  // file of a run. Their lines come out the same either way; the tests
  // compare the two.
  bool plainLines = true;

 protected:
  // Destroys the lines and what waits in their slots.
  void DestroyLines();
  // Cuts sourceText into lines.
  void CutLines();
  // Frees the rule chains under construction.
  void DropRuleConstruction();
  // The rewriting of one line without its sub-lines: appends its own text.
  void RewriteOwn(tTknString& line, tString& out);
  // Registers a main-file rule waiting in a line's slot.
  void RegisterDefine(tTknString& line);
  // A line marker, after a line feed when out does not end with one.
  void WriteMarker(tString& out, int line, const tString& name);
  void WriteMarkerText(tString& out, int line, const tString& name);
  // Reads an open file into sourceText ("#zip" sources included).
  void ReadSource(int handle);
  // Raises 2091 when the file is already being read further up the run.
  void CheckCycle();
  // baseDir, or the process's working directory when it is empty.
  tString BaseDir();
  // Opens the first of the places a file may be found in (the file's folder,
  // the root's search folder, the include paths); -1 when none.
  int Locate(const tString& foundName, tString& hostPath);
  // A handle of the file for reading, or -1.
  int Open(const tString& hostPath);

  tDiskManLocal fileService{"", ""};  // the engine's way to the files

  // Root only.
  AYaccClass* exprChecker = nullptr;
  tAutoArray<tString> includePathList;
  tXChgArray* dynDefineRules = nullptr;  // pending #defines of the main source; not owning
  tXChgArray* defineRules = nullptr;
  tXChgArray* commandRules = nullptr;
  tXChgArray* translateRules = nullptr;
  unsigned errorLine = 0;
  int errorColumn = 0;
  tArray<NorelPreYaccClass> active;  // engines whose file is being compiled, outermost first

  std::unique_ptr<tPCHStream> pch;  // root only, made by the first snapshot
  std::unique_ptr<tRunMemory> runMemory;  // root only, made by the first run

  bool destroying = false;  // the engine is being destroyed: nothing is kept
  // The rules' output room between the lines rewritten (RewriteOwn).
  tMovableArray<tSpcString>::tRoom outputRoom;
  // Frees the rules' output room.
  void FreeOutputRoom();

  // Lines read ahead (NextTerminal): the terminals of the line being read,
  // those from aheadNext on not yet handed to the grammar.
  std::vector<SSLexLexeme> ahead;
  int aheadCount = 0;
  int aheadNext = 0;
  bool lineStart = true;      // the next terminal starts a line
  bool plainLineRead = false;  // the grammar's next line end ends a plain line

  // Frees the lines read ahead.
  void DropReadAhead();

  NorelPreLexClass* lexer = nullptr;
  SSLexStringConsumer* consumer = nullptr;
  SSLexTable* lexTable;
  SSYaccTable* yaccTable;

  friend struct tReductions;
};

// Drive ("x:"), folder with its trailing "/", base name and extension (from
// the last dot) of a path; backslashes count as slashes.
void SplitSourcePath(const char* path, tString& drive, tString& dir, tString& name, tString& ext);

// The message of a preprocessor error code ("C2001  Syntax error:" ...);
// null for an unknown code.
const char* NorelPreErrorText(int code);

}  // namespace precomp
