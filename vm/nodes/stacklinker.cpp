#include "vm/nodes/stacklinker.h"

#include <memory>

#include "lib_base/vekmem.h"
#include "vm/nodes/ivstream.h"
#include "vm/values/vmdiag.h"

namespace {
constexpr char kLinkerFile[] = "instrvar";

// Label names compare with only the ASCII letters folded, whatever the locale.
bool SameLabel(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    if (ca != cb) return false;
    if (!ca) return true;
  }
}
}  // namespace

tStackTree::tStackTree(int capacity) : highIndex(capacity > 0 ? capacity - 1 : -1) {
  positions = capacity > 0 ? new int[static_cast<size_t>(capacity)]() : nullptr;
}

tStackTree::~tStackTree() { delete[] positions; }

void tStackTree::push(int position) {
  if (static_cast<long long>(count) > highIndex) vmAssert(kLinkerFile, 1190, "Invalid stack position. Deep overflow.");
  positions[count++] = position;
}

int tStackTree::pop() {
  if (count == 0) vmAssert(kLinkerFile, 1196, "Invalid stack position.");
  return positions[--count];
}

unsigned tStackTree::prepare() {
  count = static_cast<unsigned>(highIndex + 1);
  return count;
}

tStackSymbolTree::tStackSymbolTree(const tString& name_, tStackTree* current) : name(name_) {
  const int capacity = current ? current->Capacity() : 0;
  path = new tStackTree(capacity);
  for (unsigned i = 0; current && i < current->count; ++i) path->positions[i] = current->positions[i];
  path->count = current ? current->count : 0;
}

tStackSymbolTree::tStackSymbolTree(tInstrVarStream* stream) {
  name = stream->ReadVEKString();
  const int depth = stream->ReadVEKInt(-1, true);
  // The positions must be in the data: a depth the bytes cannot hold is the
  // shortage of the reads that would follow.
  if (depth < 0 || static_cast<unsigned long long>(depth) * 4 > stream->Remaining())
    stream->Refuse("Invalid ReadVEKInt");
  std::unique_ptr<tStackTree> read(new tStackTree(depth));
  for (int i = 0; i < depth; ++i) read->push(stream->ReadVEKInt(-1, true));
  path = read.release();
}

tStackSymbolTree::~tStackSymbolTree() { delete path; }

tStackLinker::tStackLinker() : current(new tStackTree(256)) {}

tStackLinker::tStackLinker(tInstrVarStream* stream) {
  const int n = stream->ReadVEKInt(-1, true);
  for (int i = 0; i < n; ++i) paths.Add(new tStackSymbolTree(stream));
}

tStackLinker::~tStackLinker() { delete current; }

int tStackLinker::saveSymbolTree(const tString& name) {
  paths.Add(new tStackSymbolTree(name, current));
  return paths.Count();
}

tStackSymbolTree* tStackLinker::getSymbolTree(const tString& name) {
  for (int i = 0; i < paths.Count(); ++i) {
    tStackSymbolTree* p = paths[i];
    if (p && SameLabel(p->name.Str(), name.Str())) return p;
  }
  return nullptr;
}

void tStackLinker::save(tInstrVarStream* stream) {
  stream->WriteVEKInt(paths.Count(), -1);
  for (int i = 0; i < paths.Count(); ++i) {
    tStackSymbolTree* p = paths[i];
    stream->WriteVEKString(p->name);
    // A path made by linking holds its pushed positions bottom first; one
    // read back holds all of its positions last pushed first, whatever a
    // jump has popped since (so a program read back saves as it was read).
    const bool linked = current != nullptr;
    const int depth = linked ? static_cast<int>(p->path->count) : p->path->Capacity();
    stream->WriteVEKInt(depth, -1);
    for (int k = 0; k < depth; ++k) stream->WriteVEKInt(p->path->positions[linked ? depth - 1 - k : k], -1);
  }
}
