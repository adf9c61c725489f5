#include "compiler/norelpre/rules.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace precomp {

namespace {

// The lower case of each byte, by the C library's tolower, looked up once:
// the tables compare keys for every token.
struct tFold {
  unsigned char lower[256];
  tFold() {
    for (int i = 0; i < 256; ++i) lower[i] = static_cast<unsigned char>(tolower(i));
  }
};
const tFold& Fold() {
  static const tFold fold;
  return fold;
}

// _stricmp (the C library's lower-casing, byte by byte).
int FoldCompare(const char* a, const char* b) {
  const tFold& fold = Fold();
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    const int ca = fold.lower[*x];
    const int cb = fold.lower[*y];
    if (ca != cb || !ca) return ca - cb;
  }
}

}  // namespace

void PrintPiece(tString* out, const char* text) {
  if (out)
    *out += text;
  else
    vekprintf("%s", text);
}

// ---- the rule ---------------------------------------------------------------------

tBaseXChg::tBaseXChg(NorelPreYaccClass* engine_, unsigned char abbreviation_, unsigned char caseSensitive_,
                     const char* name)
    : key(name), abbreviation(abbreviation_), caseSensitive(caseSensitive_), engine(engine_) {}

tBaseXChg::tBaseXChg(NorelPreYaccClass* engine_, unsigned char abbreviation_, unsigned char caseSensitive_,
                     tMatchMarker* matchChain_, tMatchMarker* resultChain_, const char* name)
    : tBaseXChg(engine_, abbreviation_, caseSensitive_, name) {
  matchChain = matchChain_;
  resultChain = resultChain_;
  if (matchChain) Link();
}

tBaseXChg::~tBaseXChg() {
  delete matchChain;
  delete resultChain;
}

void tBaseXChg::Link() { tMatchMarker::rlink(this, matchChain); }

int tBaseXChg::compare(const char* keyText, const char* text, unsigned char exact) const {
  const auto* a = reinterpret_cast<const unsigned char*>(keyText);
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  const bool abbreviate = !exact && abbreviation;
  if (caseSensitive && !abbreviate) return strcmp(keyText, text);
  if (!caseSensitive && !abbreviate) return FoldCompare(keyText, text);
  int n = static_cast<int>(strlen(text));
  if (n < 4) n = 4;
  for (int i = 0; i < n; ++i) {
    unsigned char ca = a[i];
    unsigned char cb = b[i];
    if (caseSensitive) {
      if (ca != cb) return ca - cb;
      if (ca == 0) return 0;  // both ended
      continue;
    }
    ca &= ~0x20;
    cb &= ~0x20;
    if (ca == 0 || cb == 0) return ca < cb ? -1 : (ca > cb ? 1 : 0);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

bool tBaseXChg::replace(NorelPreYaccClass* engineArg, int pos, tTknString& tokens) {
  return Apply(engineArg, pos, tokens, false);
}

bool tBaseXChg::Apply(NorelPreYaccClass* engineArg, int pos, tTknString& tokens, bool matched) {
  const int outputBefore = tokens.output.Count();
  try {
    tokens.replacePos = pos;
    if (!matched) {
      if (matchChain) matchChain->resetAll();
      if (resultChain) resultChain->resetAll();
      tokens.cursor = pos < 0 ? 0 : (pos < tokens.tokens.Count() ? pos : -1);
    }
    const bool applied = (matched || tMatchMarker::rmatch(this, matchChain, tokens, nullptr)) &&
                         tMatchMarker::rreplace(this, resultChain, tokens, 0);
    if (applied) {
      if (pos != -1) {
        tokens.doReset(engineArg, pos);
      } else {
        for (int i = tokens.cursor; i >= 0 && i < tokens.tokens.Count(); ++i)
          Push(tokens.output, new tSpcString(*tokens.tokens[i]));
        tokens.doReset(engineArg, -1);
      }
      return true;
    }
  } catch (tAssertException* e) {
    vekprintf("%s %s %s %s %u", e->message && *e->message ? e->message : "assert failed", vekTr("in file").Str(),
              e->file ? e->file : "", vekTr("at line").Str(), e->line);
    delete e;
  }
  // Tokens a failed attempt wrote would otherwise end up in the next
  // replacement of this statement.
  while (tokens.output.Count() > outputBefore) DeleteAt(tokens.output, tokens.output.Count() - 1);
  return false;
}

void tBaseXChg::rprint(tString* out, tMatchMarker* chain) {
  bool hadHead = false;
  for (tMatchMarker* m = chain; m; m = m->next) {
    if (!m->optHead) m->print(out);
    for (int i = 0; i < m->optional.Count(); ++i) rprint(out, m->optional[i]);
    if (m->optHead) {
      PrintPiece(out, "[");
      m->print(out);
      hadHead = true;
    }
  }
  if (hadHead) PrintPiece(out, "]");
}

void tBaseXChg::print(tString* out) {
  rprint(out, matchChain);
  PrintPiece(out, " => ");
  rprint(out, resultChain);
  PrintPiece(out, " \n ");
}

// ---- #define ----------------------------------------------------------------------

namespace {

tSpcString Word(const char* text) { return tSpcString(tString(text)); }

// Appends m behind the last marker of the chain.
void Chain(tMatchMarker*& head, tMatchMarker*& tail, tMatchMarker* m) {
  if (!head)
    head = m;
  else
    tail->next = m;
  tail = m;
}

}  // namespace

tTranslate::tTranslate(NorelPreYaccClass* engine_, unsigned char abbreviation_, unsigned char caseSensitive_,
                       const char* name, tAutoArray<tSpcString>* body)
    : tBaseXChg(engine_, abbreviation_, caseSensitive_, name) {
  matchChain = new tMatchIdentifier(Word(name));
  tMatchMarker* tail = nullptr;
  for (int i = 0; body && i < body->Count(); ++i) {
    auto* literal = new tResultIdentifier(tSpcString());
    literal->token = *(*body)[i];
    Chain(resultChain, tail, literal);
  }
  delete body;
  Link();
}

tTranslate::tTranslate(NorelPreYaccClass* engine_, unsigned char abbreviation_, unsigned char caseSensitive_,
                       const char* name, tAutoArray<tSpcString>* params, tAutoArray<tSpcString>* body)
    : tBaseXChg(engine_, abbreviation_, caseSensitive_, name) {
  tMatchMarker* tail = nullptr;
  tMatchMarker* head = nullptr;
  tString word(name);
  const bool call = word.Len() > 0 && word.Str()[word.Len() - 1] == '(';
  if (call) {
    word.Remove(word.Len() - 1, 1);
    key = word;
  }
  Chain(head, tail, new tMatchIdentifier(tSpcString(word)));
  if (call) Chain(head, tail, new tMatchIdentifier(Word("(")));
  for (int i = 0; params && i < params->Count(); ++i) {
    if (i > 0) Chain(head, tail, new tMatchIdentifier(Word(",")));
    auto* marker = new tMatchMarker(tSpcString());
    marker->token = *(*params)[i];
    Chain(head, tail, marker);
  }
  Chain(head, tail, new tMatchIdentifier(Word(")")));
  matchChain = head;

  tMatchMarker* resultTail = nullptr;
  for (int i = 0; body && i < body->Count(); ++i) {
    tSpcString* t = (*body)[i];
    bool isParam = false;
    for (int j = 0; params && j < params->Count() && !isParam; ++j) isParam = strcmp(t->Str(), (*params)[j]->Str()) == 0;
    tMatchMarker* r = isParam ? static_cast<tMatchMarker*>(new tResultMarker(tSpcString()))
                              : static_cast<tMatchMarker*>(new tResultIdentifier(tSpcString()));
    r->token = *t;
    Chain(resultChain, resultTail, r);
  }
  delete params;
  delete body;
  Link();
}

void tTranslate::print(tString* out) {
  if (!out) vekprintf("%s", vekTr("tTranslate ").Str());
  tBaseXChg::print(out);
}

void tCommand::print(tString* out) {
  if (out)
    *out += "#xcommand ";
  else
    vekprintf("%s", vekTr("xCommand ").Str());
  tBaseXChg::print(out);
}

// ---- the key index ------------------------------------------------------------------
//
// A signature is what a comparison cannot tell apart. The four comparisons
// (rules.h, compare and the tables' exact order):
//   whole keys, bytes          (strcmp)        the whole text, bytes
//   whole keys, letter case    (_stricmp)      the whole text, lower-cased by tolower
//   abbreviated, bytes                         the first four bytes, up to a NUL
//   abbreviated, letter case                   the first four bytes with bit 0x20
//                                              cleared, up to the first that is 0
// An abbreviated comparison looks at four bytes at least and answers equal
// only when all four agree or both texts end (a cleared blank counts as an
// end) at the same place before; whole comparisons need every byte to agree.
// Equal texts therefore have equal signatures, whatever else they hold.

namespace {

enum tKeyMode : unsigned { kmBytes = 0, kmFolded = 1, kmAbbrevBytes = 2, kmAbbrevMasked = 3 };

unsigned long long Signature(const char* text, unsigned mode) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  unsigned long long h = 1469598103934665603ULL ^ mode;  // FNV-1a
  if (mode >= kmAbbrevBytes) {
    const unsigned char mask = mode == kmAbbrevMasked ? static_cast<unsigned char>(~0x20) : 0xFF;
    for (int i = 0; i < 4; ++i) {
      const unsigned char c = static_cast<unsigned char>(p[i] & mask);
      h = (h ^ c) * 1099511628211ULL;
      if (c == 0 || p[i] == 0) break;
    }
  } else if (mode == kmFolded) {
    const tFold& fold = Fold();
    for (; *p; ++p) h = (h ^ fold.lower[*p]) * 1099511628211ULL;
  } else {
    for (; *p; ++p) h = (h ^ *p) * 1099511628211ULL;
  }
  h ^= h >> 29;
  return h | 1;  // never the free slot's 0
}

unsigned CompareMode(const tBaseXChg* rule) {
  if (rule->abbreviation) return rule->caseSensitive ? kmAbbrevBytes : kmAbbrevMasked;
  return rule->caseSensitive ? kmBytes : kmFolded;
}

unsigned ExactMode(const tBaseXChg* rule) { return rule->caseSensitive ? kmBytes : kmFolded; }

// What a form makes of one byte.
unsigned char FoldedByte(unsigned char c, unsigned mode) {
  switch (mode) {
    case kmFolded:
      return Fold().lower[c];
    case kmAbbrevMasked:
      return static_cast<unsigned char>(c & ~0x20);
    default:
      return c;
  }
}

}  // namespace

tKeyIndex::~tKeyIndex() { delete[] slots_; }

void tKeyIndex::Clear() {
  delete[] slots_;
  slots_ = nullptr;
  mask_ = filled_ = 0;
  for (unsigned char& f : first_) f = 0;
}

bool tKeyIndex::Holds(unsigned long long signature) const {
  if (!slots_) return false;
  for (unsigned i = static_cast<unsigned>(signature) & mask_;; i = (i + 1) & mask_) {
    if (slots_[i] == signature) return true;
    if (slots_[i] == 0) return false;
  }
}

void tKeyIndex::Insert(unsigned long long signature) {
  if (Holds(signature)) return;
  if (2 * (filled_ + 1) > mask_ + 1 || !slots_) {
    const unsigned size = slots_ ? 2 * (mask_ + 1) : 64;
    unsigned long long* old = slots_;
    const unsigned oldSize = slots_ ? mask_ + 1 : 0;
    slots_ = new unsigned long long[size]();
    mask_ = size - 1;
    filled_ = 0;
    for (unsigned i = 0; i < oldSize; ++i)
      if (old[i]) Insert(old[i]);
    delete[] old;
  }
  unsigned i = static_cast<unsigned>(signature) & mask_;
  while (slots_[i]) i = (i + 1) & mask_;
  slots_[i] = signature;
  ++filled_;
}

void tKeyIndex::Add(const tBaseXChg* rule) {
  const auto* key = reinterpret_cast<const unsigned char*>(rule->key.Str());
  const unsigned forms[2] = {CompareMode(rule), ExactMode(rule)};
  for (int k = 0; k < 2; ++k) {
    const unsigned mode = forms[k];
    const unsigned char bit = static_cast<unsigned char>(1u << (mode + 4 * k));
    if (mode == kmFolded) {
      const tFold& fold = Fold();
      const unsigned char head = fold.lower[key[0]];
      for (int c = 0; c < 256; ++c)
        if (fold.lower[c] == head) first_[c] |= bit;
    } else {
      // The bytes and the masked forms tell at most bit 0x20 apart.
      const unsigned char head = FoldedByte(key[0], mode);
      for (const unsigned char c : {key[0], static_cast<unsigned char>(key[0] ^ 0x20)})
        if (FoldedByte(c, mode) == head) first_[c] |= bit;
    }
    Insert(Signature(rule->key.Str(), mode));
  }
}

bool tKeyIndex::HoldsAny(const char* text, unsigned bits) const {
  bits = (bits | bits >> 4) & 0x0F;
  for (unsigned mode = 0; bits; ++mode, bits >>= 1)
    if ((bits & 1) && Holds(Signature(text, mode))) return true;
  return false;
}

// ---- rule tables --------------------------------------------------------------------

namespace {

// The table's sort order: bytes for a case-sensitive probe, else _stricmp.
int ExactOrder(const tBaseXChg* probe, const char* text) {
  return probe->caseSensitive ? strcmp(probe->key.Str(), text) : FoldCompare(probe->key.Str(), text);
}

}  // namespace

namespace {

// A binary search of the table by an order of its rules against a text
// (negative: the probe sorts before it). The index of a probe that orders
// equal, or -1; insertAt receives where the search ended.
template <class Order>
int Search(tBaseXChg* const* items, int count, Order order, int* insertAt = nullptr) {
  int lo = 0;
  int hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = order(items[mid]);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  if (insertAt) *insertAt = lo;
  return -1;
}

bool ComparesEqual(const tBaseXChg* rule, const char* text) { return rule->compare(rule->key.Str(), text, 0) == 0; }

}  // namespace

void tXChgArray::Add(tBaseXChg* rule) {
  const char* key = rule->key.Str();
  int at = 0;
  const int hit = Search(items, Count(), [key](const tBaseXChg* probe) { return ExactOrder(probe, key); }, &at);
  if (hit >= 0) {
    // Behind every following rule whose key its own comparison finds equal.
    at = hit + 1;
    while (at < Count() && ComparesEqual(items[at], key)) ++at;
  }
  if (at < Count())
    Insert(rule, at);
  else
    tAutoArray<tBaseXChg>::Add(rule);
  index_.Add(rule);
}

void tXChgArray::Destroy() {
  index_.Clear();
  tAutoArray<tBaseXChg>::Destroy();
}

bool tXChgArray::SearchRange(const char* text, bool exactToo, int& lo, int& hi) const {
  int hit = Search(items, Count(), [text](const tBaseXChg* probe) { return probe->compare(probe->key.Str(), text, 0); });
  if (hit < 0 && exactToo) hit = Search(items, Count(), [text](const tBaseXChg* probe) { return ExactOrder(probe, text); });
  if (hit < 0) return false;
  lo = hi = hit;
  while (lo > 0 && ComparesEqual(items[lo - 1], text)) --lo;
  while (hi + 1 < Count() && ComparesEqual(items[hi + 1], text)) ++hi;
  return true;
}

int tXChgArray::IndexOf(const tBaseXChg* rule) const {
  for (int i = 0; i < Count(); ++i)
    if (items[i] == rule) return i;
  return -1;
}

bool tXChgArray::replace(NorelPreYaccClass* engine, int lo, int hi, int pos, tTknString& tokens) {
  if (hi < lo) return false;
  tBaseXChg* best = nullptr;
  int bestCount = 0;
  for (int i = hi; i >= lo; --i) {
    tBaseXChg* rule = items[i];
    if (rule->matchChain) rule->matchChain->resetAll();
    if (rule->resultChain) rule->resultChain->resetAll();
    tokens.cursor = pos < 0 ? 0 : (pos < tokens.tokens.Count() ? pos : -1);
    const int count = tMatchMarker::rmatchCount(rule, rule->matchChain, tokens, nullptr);
    if (count > bestCount) {
      best = rule;
      bestCount = count;
    }
  }
  // The rule tried last (the usual single candidate) still holds its match,
  // the one it would make again: it writes at once.
  return best && best->Apply(engine, pos, tokens, best == items[lo]);
}

}  // namespace precomp
