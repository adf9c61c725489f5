// The precompiled header: the state the standard header leaves in a root
// engine (its includes and its define, translate and command tables), kept
// as a byte stream in the engine object. The first compilation of an engine
// takes the snapshot; every later one loads it instead of reading the header.
//
// The stream holds one engine record. Encodings: int 4 bytes little-endian;
// byte and boolean 1 byte (booleans 0 or 1); string the bytes and a zero
// byte. Records, field by field:
//
//   engine   int       include count n
//            n x       include record
//            boolean   root flag (0 for the engine of an included file: the
//                      record ends here)
//            3 x       define, translate and command table, each:
//                        int rule count m, then m rule records in table order
//   include  int       line of the directive (0 for the standard header)
//            string    the name as written
//            boolean   engine flag (1: the included file's engine record follows)
//   rule     boolean   abbreviation flag
//            boolean   case flag
//            string    key
//            boolean   command flag
//            marker    match chain (or the byte 0)
//            marker    result chain (or the byte 0)
//   marker   byte      kind 1 to 14 (0: no marker)
//            token     the name or literal word
//            boolean   optional-head flag
//            boolean   after-optional flag
//            marker    the next marker of the chain (or the byte 0)
//            int       clause count c, then c marker records (clause heads)
//            kind 5 only: int alternative count a, then per alternative the
//                      token of its first word, the byte 1 and a token for
//                      each further word, and the byte 0
//   token    string    text
//            string    spacing
//            int       kind
//            int       column
//
// A marker record nests the record of the next marker, so a chain is written
// as all the markers' heads, the byte 0, and then the markers' clause counts,
// clauses and words from the last marker back to the first: the same bytes,
// without one level of recursion per marker of a long chain.
//
// The stream is written and read in the same process only; reading past its
// end still raises the stream's assertion failure.
#include <memory>
#include <vector>

#include "compiler/norelpre/norelprecls.h"

namespace precomp {

namespace {

constexpr bool kStrict = true;

// A marker of the kind, with empty state.
tMatchMarker* NewMarker(int kind) {
  const tSpcString none;
  switch (kind) {
    case rtMatchIdentifier:
      return new tMatchIdentifier(none);
    case rtMatchExt:
      return new tMatchMarkerExt(none);
    case rtMatchList:
      return new tMatchMarkerList(none);
    case rtMatchRestrict:
      return new tMatchMarkerRestrict(none, new tAutoArray<tSpcString>);
    case rtMatchWild:
      return new tMatchMarkerWild(none);
    case rtResultIdentifier:
      return new tResultIdentifier(none);
    case rtResultMarker:
      return new tResultMarker(none);
    case rtResultBlock:
      return new tResultMarkerBlock(none);
    case rtResultBool:
      return new tResultMarkerBool(none);
    case rtResultDumbStr:
      return new tResultMarkerDumbStr(none);
    case rtResultRegStr:
      return new tResultMarkerRegStr(none);
    case rtResultSmartStr:
      return new tResultMarkerSmartStr(none);
    default:  // 2, and 7, which no rule is built with
      return new tMatchMarker(none, static_cast<eRuleType>(kind));
  }
}

void SaveChain(tMatchMarker* chain, TMemoryStream& stream) {
  if (chain)
    chain->save(stream);
  else
    stream.WriteVEKByte(0, -1);
}

}  // namespace

// ---- tokens -----------------------------------------------------------------------

void tSpcString::save(TMemoryStream& stream) const {
  stream.WriteVEKString(*this, -1);
  stream.WriteVEKString(spacing, -1);
  stream.WriteVEKInt(kind, -1);
  stream.WriteVEKInt(column, -1);
}

void tSpcString::load(TMemoryStream& stream) {
  static_cast<tString&>(*this) = stream.ReadVEKString(-1, kStrict);
  spacing = stream.ReadVEKString(-1, kStrict);
  kind = stream.ReadVEKInt(-1, kStrict);
  column = stream.ReadVEKInt(-1, kStrict);
}

// ---- markers ------------------------------------------------------------------------

void tMatchMarker::save(TMemoryStream& stream) {
  std::vector<tMatchMarker*> chain;
  for (tMatchMarker* m = this; m; m = m->next) {
    stream.WriteVEKByte(static_cast<unsigned char>(m->kind), -1);
    m->token.save(stream);
    stream.WriteVEKBoolean(m->optHead ? 1 : 0, -1);
    stream.WriteVEKBoolean(m->afterOpt ? 1 : 0, -1);
    chain.push_back(m);
  }
  stream.WriteVEKByte(0, -1);
  for (auto m = chain.rbegin(); m != chain.rend(); ++m) {
    stream.WriteVEKInt((*m)->optional.Count(), -1);
    for (int i = 0; i < (*m)->optional.Count(); ++i) (*m)->optional[i]->save(stream);
    (*m)->saveWords(stream);
  }
}

tMatchMarker* loadMM(TMemoryStream& stream) {
  std::unique_ptr<tMatchMarker> head;  // deleting it deletes the chain read so far
  std::vector<tMatchMarker*> chain;
  for (;;) {
    const int kind = stream.ReadVEKByte(-1, kStrict);
    if (kind == 0 || kind > rtResultSmartStr) break;
    tMatchMarker* m = NewMarker(kind);
    if (chain.empty())
      head.reset(m);
    else
      chain.back()->next = m;
    chain.push_back(m);
    m->token.load(stream);
    m->token.next = nullptr;
    m->optHead = stream.ReadVEKBoolean(-1, kStrict) ? 1 : 0;
    m->afterOpt = stream.ReadVEKBoolean(-1, kStrict) ? 1 : 0;
  }
  for (auto m = chain.rbegin(); m != chain.rend(); ++m) {
    const int clauses = stream.ReadVEKInt(-1, kStrict);
    for (int i = 0; i < clauses; ++i)
      if (tMatchMarker* clause = loadMM(stream)) (*m)->optional.Add(clause);
    (*m)->loadWords(stream);
  }
  // A literal heading an optional clause answers for the first real marker
  // behind it.
  for (tMatchMarker* m : chain) {
    if (!m->optHead || !m->isIdentifier()) continue;
    tMatchMarker* real = m->next;
    while (real && real->isIdentifier()) real = real->next;
    m->firstReal = real;
  }
  return head.release();
}

void tMatchMarkerRestrict::saveWords(TMemoryStream& stream) {
  const int count = words ? words->Count() : 0;
  stream.WriteVEKInt(count, -1);
  for (int i = 0; i < count; ++i) {
    const tSpcString* word = (*words)[i];
    word->save(stream);
    for (const tSpcString* further = word->next; further; further = further->next) {
      stream.WriteVEKByte(1, -1);
      further->save(stream);
    }
    stream.WriteVEKByte(0, -1);
  }
}

void tMatchMarkerRestrict::loadWords(TMemoryStream& stream) {
  if (!words) words = new tAutoArray<tSpcString>;
  const int count = stream.ReadVEKInt(-1, kStrict);
  for (int i = 0; i < count; ++i) {
    auto* word = new tSpcString;
    words->Add(word);
    word->load(stream);
    tSpcString* last = word;
    while (stream.ReadVEKByte(-1, kStrict) != 0) {
      last->next = new tSpcString;
      last = last->next;
      last->load(stream);
    }
  }
}

// ---- rules --------------------------------------------------------------------------------

void tBaseXChg::save(TMemoryStream& stream) {
  stream.WriteVEKBoolean(abbreviation ? 1 : 0, -1);
  stream.WriteVEKBoolean(caseSensitive ? 1 : 0, -1);
  stream.WriteVEKString(key, -1);
  stream.WriteVEKBoolean(isCmd() ? 1 : 0, -1);
  SaveChain(matchChain, stream);
  SaveChain(resultChain, stream);
}

tBaseXChg::tBaseXChg(NorelPreYaccClass* engine_, TMemoryStream& stream) : tBaseXChg(engine_, 0, 0, "") {
  abbreviation = stream.ReadVEKBoolean(-1, kStrict) ? 1 : 0;
  caseSensitive = stream.ReadVEKBoolean(-1, kStrict) ? 1 : 0;
  key = stream.ReadVEKString(-1, kStrict);
  cmdFlag = stream.ReadVEKBoolean(-1, kStrict) ? 1 : 0;
  matchChain = loadMM(stream);
  resultChain = loadMM(stream);
  if (matchChain) Link();
}

// ---- includes and engines -------------------------------------------------------------------

void tInclude::save(TMemoryStream& stream) {
  stream.WriteVEKInt(line, -1);
  stream.WriteVEKString(name, -1);
  stream.WriteVEKBoolean(child ? 1 : 0, -1);
  if (child) child->save(stream);
}

void tInclude::load(TMemoryStream& stream) {
  line = stream.ReadVEKInt(-1, kStrict);
  name = stream.ReadVEKString(-1, kStrict);
  if (stream.ReadVEKBoolean(-1, kStrict)) child->load(stream);
}

void NorelPreYaccClass::save(TMemoryStream& stream) {
  stream.WriteVEKInt(includes.Count(), -1);
  for (int i = 0; i < includes.Count(); ++i) includes[i]->save(stream);
  stream.WriteVEKBoolean(parent ? 0 : 1, -1);
  if (parent) return;
  for (tXChgArray* table : {defines(), translates(), commands()}) {
    stream.WriteVEKInt(table->Count(), -1);
    for (int i = 0; i < table->Count(); ++i) (*table)[i]->save(stream);
  }
}

void NorelPreYaccClass::load(TMemoryStream& stream) {
  const int count = stream.ReadVEKInt(-1, kStrict);
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<tInclude> include(new tInclude(Root()));
    include->load(stream);
    includes.Add(include.release());
  }
  if (!stream.ReadVEKBoolean(-1, kStrict)) return;
  for (tXChgArray* table : {defines(), translates(), commands()}) {
    table->Destroy();
    const int rules = stream.ReadVEKInt(-1, kStrict);
    for (int i = 0; i < rules; ++i) table->Add(new tBaseXChg(this, stream));
  }
}

bool NorelPreYaccClass::savePchFile() {
  if (!pch) pch = std::make_unique<tPCHStream>();
  pch->Clear();
  save(*pch);
  return true;
}

bool NorelPreYaccClass::loadPchFile() {
  if (!pch || pch->DataLength() == 0) return false;
  pch->Position(0);
  load(*pch);
  return true;
}

}  // namespace precomp
