// Match and result markers: the two halves of a rule. A match chain consumes
// the tokens of a statement (literal words, expressions, lists, restricted
// words, the rest of the statement); optional clauses hang off the marker
// before them, match in any order and any number of times, and record one
// token range per match. A result chain then writes the output tokens,
// repeating each optional clause once per recorded match.
#pragma once

#include "compiler/norelpre/norelpreobjs.h"

namespace precomp {

class tBaseXChg;

// Marker kinds; stored with each marker.
enum eRuleType : int {
  rtMatchIdentifier = 1,   // a plain word
  rtMatchMarker = 2,       // <name>: an expression
  rtMatchExt = 3,          // <(name)>: name . name, else an expression
  rtMatchList = 4,         // <name,...>: an expression list
  rtMatchRestrict = 5,     // <name: w1, w2 w3, &>: one of the words
  rtMatchWild = 6,         // <*name*>: the rest of the statement
  rtMatchOpt = 7,          // any single token (never built by the grammar)
  rtResultIdentifier = 8,  // a plain word
  rtResultMarker = 9,      // <name>
  rtResultBlock = 10,      // <{name}>
  rtResultBool = 11,       // <.name.>
  rtResultDumbStr = 12,    // #<name>
  rtResultRegStr = 13,     // <"name">
  rtResultSmartStr = 14,   // <(name)>
};

// One recorded match of an optional clause.
struct tMatchInfo {
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  int start;
  int end;
  unsigned char macro;
  unsigned char macroDot;
};

// The base of every marker, and the regular match marker <name>.
//
// The statement's cursor is the token index matching stands at; "past the
// end" is -1 or the token count. A successful match leaves start and end on
// its range and the cursor on its last token.
class tMatchMarker {
 public:
  explicit tMatchMarker(const tSpcString& name, eRuleType kind = rtMatchMarker);
  // Deletes the rest of the chain, the optional clauses and the records.
  virtual ~tMatchMarker();
  tMatchMarker(const tMatchMarker&) = delete;
  tMatchMarker& operator=(const tMatchMarker&) = delete;

  virtual bool isMatchOk();
  virtual bool isMacro() { return macro != 0; }
  virtual int getRecurLevel() { return infos.Count(); }
  virtual bool isIdentifier() { return false; }
  virtual bool isList() { return false; }
  // Appends the pattern form to out (to the console print hook when null).
  virtual void print(tString* out);
  // Whether the token at the cursor could begin this marker.
  virtual bool checkMatch(tTknString& tokens) { return false; }
  virtual bool match(tTknString& tokens, tMatchMarker* parent);
  // Appends the tokens of recorded match `index` (of the current match when
  // index is not below the records) to the statement's output.
  virtual bool replace(tTknString& tokens, int index);
  virtual bool link(tBaseXChg* rule, tMatchMarker* matchMarker) { return false; }
  virtual void resetAll();
  virtual void resetMatch(unsigned char chainOnly);

  void setRecMatch();
  void setIsMacro(tTknString& tokens);

  // Matches a chain from the cursor (rule null inside optional clauses).
  static bool rmatch(tBaseXChg* rule, tMatchMarker* chain, tTknString& tokens, tMatchMarker* parent);
  // The number of markers a chain matches; 0 when it does not match.
  static int rmatchCount(tBaseXChg* rule, tMatchMarker* chain, tTknString& tokens, tMatchMarker* parent);
  // Links every marker of a match chain to its rule and to the result
  // markers of the same name.
  static void rlink(tBaseXChg* rule, tMatchMarker* chain);
  static void rlinkRM(tBaseXChg* rule, tMatchMarker* resultChain, tMatchMarker* matchMarker);
  // Writes a result chain into the statement's output.
  static bool rreplace(tBaseXChg* rule, tMatchMarker* chain, tTknString& tokens, int index);

  // The marker record of the precompiled header (pch.cpp): this marker with
  // the rest of its chain and its optional clauses. loadMM reads one back.
  void save(TMemoryStream& stream);

  tMatchMarker* next = nullptr;       // owned
  tAutoArray<tMatchMarker> optional;  // heads of the optional clauses
  tSpcString token;                   // the name (or the literal word) with its spacing
  tAutoArray<tMatchInfo> infos;       // recorded matches
  int start = -1;
  int end = -1;
  unsigned char optHead = 0;
  unsigned char matched = 0;
  tBaseXChg* owner = nullptr;
  tMatchMarker* firstReal = nullptr;
  unsigned char macro = 0;
  unsigned char macroDot = 0;
  unsigned char afterOpt = 0;
  unsigned char repCount = 0;
  eRuleType kind;

 protected:
  // The regular expression match (kinds 2, 3 and 4).
  bool RegularMatch(tTknString& tokens, tMatchMarker* parent);
  // Whether an optional-clause head or the next marker of m accepts the token.
  static bool Accepts(tMatchMarker* m, tTknString& tokens);
  bool Boundary(tTknString& tokens, tMatchMarker* parent);
  // Lowers end to the end of the expression that starts at start.
  void Validate(tTknString& tokens);
  // Takes start, end and the macro flags from recorded match `index`.
  void SelectRange(int index);
  // Appends copies of tokens start..end; the first takes this marker's
  // spacing unless the range is a macro.
  void WriteRange(tTknString& tokens);
  void ResetOne(bool records);

  // What a kind adds to the marker record (the words of a restricted marker).
  virtual void saveWords(TMemoryStream&) {}
  virtual void loadWords(TMemoryStream&) {}

  friend tMatchMarker* loadMM(TMemoryStream& stream);
};

// Reads a marker record: the new marker with its chain, or null for the
// byte 0 (and for a kind above 14).
tMatchMarker* loadMM(TMemoryStream& stream);

class tMatchIdentifier : public tMatchMarker {
 public:
  explicit tMatchIdentifier(const tSpcString& word) : tMatchMarker(word, rtMatchIdentifier) {}
  bool isIdentifier() override { return true; }
  void print(tString* out) override;
  bool checkMatch(tTknString& tokens) override;
  bool match(tTknString& tokens, tMatchMarker* parent) override;
  bool replace(tTknString&, int) override { return true; }
};

class tMatchMarkerList : public tMatchMarker {
 public:
  explicit tMatchMarkerList(const tSpcString& name) : tMatchMarker(name, rtMatchList) {}
  bool isList() override { return true; }
  void print(tString* out) override;
  bool replace(tTknString& tokens, int index) override;
};

class tMatchMarkerRestrict : public tMatchMarker {
 public:
  // Takes the word list: one entry per alternative, chained to the words
  // that must follow it.
  tMatchMarkerRestrict(const tSpcString& name, tAutoArray<tSpcString>* words_)
      : tMatchMarker(name, rtMatchRestrict), words(words_) {}
  ~tMatchMarkerRestrict() override;
  void print(tString* out) override;
  bool checkMatch(tTknString& tokens) override;
  bool match(tTknString& tokens, tMatchMarker* parent) override;
  bool replace(tTknString& tokens, int index) override;

  tAutoArray<tSpcString>* words;  // owned

 protected:
  void saveWords(TMemoryStream& stream) override;
  void loadWords(TMemoryStream& stream) override;
};

class tMatchMarkerWild : public tMatchMarker {
 public:
  explicit tMatchMarkerWild(const tSpcString& name) : tMatchMarker(name, rtMatchWild) {}
  void print(tString* out) override;
  bool checkMatch(tTknString& tokens) override { return match(tokens, nullptr); }
  bool match(tTknString& tokens, tMatchMarker* parent) override;
};

class tMatchMarkerExt : public tMatchMarker {
 public:
  explicit tMatchMarkerExt(const tSpcString& name) : tMatchMarker(name, rtMatchExt) {}
  void print(tString* out) override;
  bool match(tTknString& tokens, tMatchMarker* parent) override;
};

// The result markers; `links` are the match markers of the same name.
class tResultMarker : public tMatchMarker {
 public:
  explicit tResultMarker(const tSpcString& name, eRuleType kind = rtResultMarker) : tMatchMarker(name, kind) {}
  ~tResultMarker() override { links.Destroy(); }
  bool isMatchOk() override;
  int getRecurLevel() override;
  void print(tString* out) override;
  bool replace(tTknString& tokens, int index) override;
  bool link(tBaseXChg* rule, tMatchMarker* matchMarker) override;

  tArray<tMatchMarker> links;

 protected:
  // Appends the output of every link (the regular result marker's output).
  bool WriteLinks(tTknString& tokens, int index);
  // The stringify and block markers' frame: appends the empty open token,
  // writes the links and returns the index of open; written counts the
  // tokens written after it.
  int OpenAndWrite(tTknString& tokens, int index, int& written);
};

class tResultIdentifier : public tResultMarker {
 public:
  explicit tResultIdentifier(const tSpcString& word) : tResultMarker(word, rtResultIdentifier) {}
  bool isIdentifier() override { return true; }
  bool replace(tTknString& tokens, int index) override;
};

class tResultMarkerBlock : public tResultMarker {
 public:
  explicit tResultMarkerBlock(const tSpcString& name) : tResultMarker(name, rtResultBlock) {}
  void print(tString* out) override;
  bool replace(tTknString& tokens, int index) override;
};

class tResultMarkerBool : public tResultMarker {
 public:
  explicit tResultMarkerBool(const tSpcString& name) : tResultMarker(name, rtResultBool) {}
  void print(tString* out) override;
  bool replace(tTknString& tokens, int index) override;
};

class tResultMarkerDumbStr : public tResultMarker {
 public:
  explicit tResultMarkerDumbStr(const tSpcString& name) : tResultMarker(name, rtResultDumbStr) {}
  void print(tString* out) override;
  bool replace(tTknString& tokens, int index) override;
};

class tResultMarkerRegStr : public tResultMarker {
 public:
  explicit tResultMarkerRegStr(const tSpcString& name, eRuleType kind = rtResultRegStr) : tResultMarker(name, kind) {}
  void print(tString* out) override;
  bool replace(tTknString& tokens, int index) override;

 protected:
  // The common part of both stringify forms; smart leaves strings and
  // parenthesised expressions unquoted.
  bool Stringify(tTknString& tokens, int index, bool smart);
};

class tResultMarkerSmartStr : public tResultMarkerRegStr {
 public:
  explicit tResultMarkerSmartStr(const tSpcString& name) : tResultMarkerRegStr(name, rtResultSmartStr) {}
  void print(tString* out) override;
  bool replace(tTknString& tokens, int index) override;
};

}  // namespace precomp
