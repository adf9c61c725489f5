// Rules: one #define, #translate, #xtranslate, #command or #xcommand, filed
// under its key (the text of its first match marker) in a sorted table. The
// engine looks up the rules whose key a token equals or abbreviates, lets the
// table pick the rule that matches most markers, and has it rewrite the
// statement.
#pragma once

#include "compiler/norelpre/markers.h"

namespace precomp {

class NorelPreYaccClass;

class tBaseXChg {
 public:
  // Takes both chains; links them when the match chain is given.
  tBaseXChg(NorelPreYaccClass* engine, unsigned char abbreviation, unsigned char caseSensitive,
            tMatchMarker* matchChain, tMatchMarker* resultChain, const char* name);
  // Reads a rule record of the precompiled header (pch.cpp) and links it.
  // Whatever directive made it, the rule is a plain one; its command flag
  // keeps a command rule answering isCmd.
  tBaseXChg(NorelPreYaccClass* engine, TMemoryStream& stream);
  // Deletes both chains.
  virtual ~tBaseXChg();
  tBaseXChg(const tBaseXChg&) = delete;
  tBaseXChg& operator=(const tBaseXChg&) = delete;

  virtual bool isCmd() { return cmdFlag != 0; }
  virtual void rprint(tString* out, tMatchMarker* chain);
  // "<match> => <result> \n " (to the console print hook when out is null).
  virtual void print(tString* out);
  // Tries the rule on the statement from token pos (-1: a command, the whole
  // statement) and rewrites it when it matches. An assertion failure while
  // the rule is tried is printed and counts as no match.
  virtual bool replace(NorelPreYaccClass* engine, int pos, tTknString& tokens);
  // replace; with matched, the match rmatch would make from pos is what the
  // markers and the statement's cursor hold already, and is not made again
  // (matching depends on nothing else, the token columns the expression
  // checker marks aside).
  bool Apply(NorelPreYaccClass* engine, int pos, tTknString& tokens, bool matched);

  // 0 when the key (or a literal word) and the token count as equal under
  // the rule's flags; with abbreviation a token of four or more characters
  // equals every key it begins.
  int compare(const char* key, const char* text, unsigned char exact) const;

  void save(TMemoryStream& stream);

  tMatchMarker* matchChain = nullptr;   // owned
  tMatchMarker* resultChain = nullptr;  // owned
  tString key;
  unsigned char abbreviation;
  unsigned char caseSensitive;
  unsigned char cmdFlag = 0;
  NorelPreYaccClass* engine;
  // A #define of the main source waiting in this line's slot to be
  // registered (null once registered).
  tTknString* pendingLine = nullptr;

 protected:
  // For the #define constructors, which build the chains themselves.
  tBaseXChg(NorelPreYaccClass* engine, unsigned char abbreviation, unsigned char caseSensitive, const char* name);
  void Link();
};

// #define, #translate and #xtranslate.
class tTranslate : public tBaseXChg {
 public:
  tTranslate(NorelPreYaccClass* engine, unsigned char abbreviation, unsigned char caseSensitive,
             tMatchMarker* matchChain, tMatchMarker* resultChain, const char* name)
      : tBaseXChg(engine, abbreviation, caseSensitive, matchChain, resultChain, name) {}
  // An object-like #define; consumes and deletes body (may be null).
  tTranslate(NorelPreYaccClass* engine, unsigned char abbreviation, unsigned char caseSensitive, const char* name,
             tAutoArray<tSpcString>* body);
  // A function-like #define ("NAME(" with its parameters); consumes and
  // deletes params and body (either may be null).
  tTranslate(NorelPreYaccClass* engine, unsigned char abbreviation, unsigned char caseSensitive, const char* name,
             tAutoArray<tSpcString>* params, tAutoArray<tSpcString>* body);
  void print(tString* out) override;
};

// #command and #xcommand.
class tCommand : public tBaseXChg {
 public:
  using tBaseXChg::tBaseXChg;
  bool isCmd() override { return true; }
  void print(tString* out) override;
};

// The keys a rule table holds, for a quick "no rule can be equal" answer:
// most tokens of a statement are no rule's key, and the binary search with
// string compares costs far more than this test. Each key is filed under the
// signature its rule's comparison cannot tell apart from it (see rules.cpp),
// so a token whose signature is not filed compares unequal to every key. Keys
// are only ever added: a removed rule leaves a signature that merely sends
// its tokens on to the search.
class tKeyIndex {
 public:
  tKeyIndex() = default;
  ~tKeyIndex();
  tKeyIndex(const tKeyIndex&) = delete;
  tKeyIndex& operator=(const tKeyIndex&) = delete;

  void Add(const tBaseXChg* rule);
  // False when no rule filed can compare equal to text, by its own
  // comparison or (exactToo) by the table's exact order.
  bool MayHold(const char* text, bool exactToo) const {
    unsigned bits = first_[static_cast<unsigned char>(text[0])];
    if (!exactToo) bits &= 0x0F;
    return bits && HoldsAny(text, bits);
  }
  void Clear();

 private:
  // Whether a signature of text under one of the forms in bits is filed.
  bool HoldsAny(const char* text, unsigned bits) const;
  bool Holds(unsigned long long signature) const;
  void Insert(unsigned long long signature);

  unsigned long long* slots_ = nullptr;  // open addressing; 0 marks a free slot
  unsigned mask_ = 0;
  unsigned filled_ = 0;
  // By a text's first byte, the forms its signatures are worth looking up
  // in: bits 0 to 3 the comparisons, 4 to 7 the exact orders of the rules
  // filed whose keys begin with a byte the form does not tell from it.
  unsigned char first_[256] = {};
};

// A rule table, sorted by key; owns its rules. Rules enter it through Add
// only, which keeps the key index.
class tXChgArray : public tAutoArray<tBaseXChg> {
 public:
  // Inserts at the sorted place, behind the rules whose key equals the new one.
  void Add(tBaseXChg* rule);
  void Destroy() override;
  // Picks the rule among entries lo..hi that matches most markers (the later
  // one on a tie) and applies it; false when none applies.
  virtual bool replace(NorelPreYaccClass* engine, int lo, int hi, int pos, tTknString& tokens);
  // The candidates for a token: the entries around a binary-search hit whose
  // key compares equal to it. exactToo adds a second search by exact key
  // order when the first finds nothing. False when there is none.
  // Most tokens are no rule's key: that answer costs one call.
  bool FindRange(const char* text, bool exactToo, int& lo, int& hi) const {
    return index_.MayHold(text, exactToo) && SearchRange(text, exactToo, lo, hi);
  }
  // The index of rule, or -1.
  int IndexOf(const tBaseXChg* rule) const;

 private:
  // FindRange past the key index.
  bool SearchRange(const char* text, bool exactToo, int& lo, int& hi) const;

  tKeyIndex index_;
};

// Writes a piece of a printed form: appended to out, or to the console print
// hook when out is null.
void PrintPiece(tString* out, const char* text);

}  // namespace precomp
