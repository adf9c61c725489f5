#include "compiler/norelpre/norelpreobjs.h"

#include <cstring>

#include "compiler/norelpre/runmemory.h"

namespace precomp {

// ---- tokens ---------------------------------------------------------------------

tSpcString::tSpcString() = default;

tSpcString::tSpcString(const tString& text) : tString(text) {}

tSpcString::tSpcString(const tSpcString& other) : tString(other), spacing(other.spacing), kind(other.kind) {}

tSpcString& tSpcString::operator=(const tSpcString& other) {
  if (this == &other) return *this;
  createCopy(other);
  spacing = other.spacing;
  kind = other.kind;
  column = other.column;
  delete next;
  next = nullptr;
  return *this;
}

tSpcString::~tSpcString() { DeleteChain(next); }

void* tSpcString::operator new(size_t size) { return tBlockPool::Allocate(size); }

void tSpcString::operator delete(void* block, size_t size) { tBlockPool::Release(block, size); }

// ---- lines ----------------------------------------------------------------------

tTknString::tTknString(int lineNumber_) : lineNumber(lineNumber_) {}

tTknString::~tTknString() {
  tokens.Destroy();
  output.Destroy();
  subLines.Destroy();
}

void* tTknString::operator new(size_t size) { return tBlockPool::Allocate(size); }

void tTknString::operator delete(void* block, size_t size) { tBlockPool::Release(block, size); }

tSpcString* tTknString::curToken() {
  if (cursor >= 0 && cursor < tokens.Count()) return tokens[cursor];
  emptyToken = tSpcString();
  return &emptyToken;
}

tSpcString* tTknString::nextToken() {
  if (cursor >= -1 && cursor + 1 < tokens.Count()) return tokens[cursor + 1];
  emptyToken = tSpcString();
  return &emptyToken;
}

tSpcString* tTknString::At(int i) {
  if (i >= 0 && i < tokens.Count()) return tokens[i];
  emptyToken = tSpcString();
  return &emptyToken;
}

void tTknString::doReset(NorelPreYaccClass*, int first) {
  if (first >= 0) {
    // The tokens from first up to the stop go (the last first), the output
    // takes their place: one move of the rest of the line each way.
    const int count = tokens.Count();
    const int stop = (cursor >= 1 && cursor <= count - 1) ? cursor : count;
    int kept = count;
    if (first < count && stop > first) {
      tSpcString** items = tokens.Items();
      for (int i = stop - 1; i >= first; --i) {
        tSpcString* gone = items[i];
        items[i] = nullptr;
        delete gone;
      }
      memmove(items + first, items + stop, sizeof(tSpcString*) * static_cast<size_t>(count - stop));
      kept = count - (stop - first);
      tokens.SetCount(kept);
    }
    const int at = first < kept ? first : kept;
    const int added = output.Count();
    if (added > 0) {
      if (tokens.Capacity() < kept + added) tokens.SetCapacity(kept + added);
      tokens.SetCount(kept + added);
      tSpcString** items = tokens.Items();
      memmove(items + at + added, items + at, sizeof(tSpcString*) * static_cast<size_t>(kept - at));
      memcpy(items + at, output.Items(), sizeof(tSpcString*) * static_cast<size_t>(added));
    }
    output.SetCount(0);  // the tokens moved, they are not deleted; the room stays for the next rule
    return;
  }
  cursor = 0;
  if (tokens.Count() > 0 && output.Count() > 0) output[0]->spacing = tokens[0]->spacing;
  // The statement's tokens go, their array's room stays.
  for (int i = tokens.Count() - 1; i >= 0; --i) {
    tSpcString* gone = tokens.Items()[i];
    tokens.Items()[i] = nullptr;
    delete gone;
  }
  tokens.SetCount(0);
  if (tokens.Capacity() < output.Count()) tokens.SetCapacity(output.Count());
  for (int i = 0; i < output.Count(); ++i) tokens.Add(output.Items()[i]);
  output.SetCount(0);
}

// ---- output text ----------------------------------------------------------------

void AppendTextGrowing(tString& out, const char* text, int n) {
  if (n <= 0) return;
  const int length = out.Len();
  const int need = length + n + 1;
  // A text inside out's own buffer, or a constant out, takes the string's
  // own way; the usual one is copied in place.
  const bool plain = text && !out.IsConst() && !(text >= out.Str() && text < out.Str() + out.Capacity());
  if (out.Capacity() < need || out.RefCount() > 1 || out.IsNullRef()) {
    long long grow = length < 32 ? 64 : 2LL * length;
    if (grow >= glbMaxStringSize) grow = glbMaxStringSize - 1;  // the string's own check decides beyond
    if (grow < need) grow = need;
    out.Unlink(static_cast<int>(grow));
  }
  if (!plain) {
    out.Concat(text, n);
    return;
  }
  memcpy(out.Data() + length, text, static_cast<size_t>(n));
  out.SetLength(length + n);
}

}  // namespace precomp
