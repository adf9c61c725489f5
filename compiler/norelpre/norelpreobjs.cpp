#include "compiler/norelpre/norelpreobjs.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/vekmem.h"

namespace precomp {

namespace {
// Memory type and source of the engine's token and line allocations.
constexpr int kMemType = 1;
constexpr char kObjsFile[] = "norelpreobjs";

void* Allocate(size_t size, int line) {
  void* block = _vekcalloc(1, size, kMemType, kObjsFile, line);
  if (!block) DoAssertAllocFailure(kObjsFile, static_cast<unsigned>(line), size);
  return block;
}
}  // namespace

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

void* tSpcString::operator new(size_t size) { return Allocate(size, 77); }

void tSpcString::operator delete(void* block) { _vekfree(block, kMemType, kObjsFile, 77); }

// ---- lines ----------------------------------------------------------------------

tTknString::tTknString(int lineNumber_) : lineNumber(lineNumber_) {}

tTknString::~tTknString() {
  tokens.Destroy();
  output.Destroy();
  subLines.Destroy();
}

void* tTknString::operator new(size_t size) { return Allocate(size, 125); }

void tTknString::operator delete(void* block) { _vekfree(block, kMemType, kObjsFile, 125); }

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
    const int count = tokens.Count();
    const int stop = (cursor >= 1 && cursor <= count - 1) ? cursor : count;
    for (int i = stop - 1; i >= first && i < count; --i) DeleteAt(tokens, i);
    int at = first < tokens.Count() ? first : tokens.Count();
    for (int i = 0; i < output.Count(); ++i, ++at) {
      if (at < tokens.Count())
        tokens.Insert(output[i], at);
      else
        tokens.Add(output[i]);
    }
    output.tArray<tSpcString>::Destroy();  // the tokens moved, they are not deleted
    return;
  }
  cursor = 0;
  if (tokens.Count() > 0 && output.Count() > 0) output[0]->spacing = tokens[0]->spacing;
  tokens.Destroy();
  for (int i = 0; i < output.Count(); ++i) tokens.Add(output[i]);
  output.tArray<tSpcString>::Destroy();
}

// ---- output text ----------------------------------------------------------------

void AppendText(tString& out, const char* text, int n) {
  if (n <= 0) return;
  const int need = out.Len() + n + 1;
  if (out.Capacity() < need || out.RefCount() > 1 || out.IsNullRef()) {
    long long grow = out.Len() < 256 ? need : 2LL * out.Len();
    if (grow >= glbMaxStringSize) grow = glbMaxStringSize - 1;  // the string's own check decides beyond
    if (grow < need) grow = need;
    out.Unlink(static_cast<int>(grow));
  }
  out.Concat(text, n);
}

}  // namespace precomp
