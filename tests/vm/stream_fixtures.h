// Helpers of the compiled-object stream tests: expected bytes spelled out
// item by item, an in-memory repository, and built-ins to bind calls to.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "tests/support/memory_repository.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/nodes/ivstream.h"
#include "vm/nodes/statlist.h"

// Item builders for expected records.
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes Txt(const char* text) {
  Bytes b(text, text + strlen(text));
  b.push_back(0);
  return b;
}
inline Bytes I32(int v) {
  Bytes b(4);
  memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes U16(unsigned short v) {
  Bytes b(2);
  memcpy(b.data(), &v, 2);
  return b;
}
inline Bytes Dbl(double v) {
  Bytes b(8);
  memcpy(b.data(), &v, 8);
  return b;
}

inline Bytes StreamBytes(tInstrVarStream& stream) { return Bytes(stream.Data(), stream.Data() + stream.DataLength()); }

// The record of a node written on a fresh stream.
inline Bytes Record(tInstrVar& node) {
  tInstrVarStream stream;
  node.save(&stream);
  return StreamBytes(stream);
}

// Fills a stream with the bytes, cursor at 0.
inline void Fill(tInstrVarStream& stream, const Bytes& bytes) {
  stream.loadBuff(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Reads one node from the bytes (owned by the caller).
inline std::unique_ptr<tInstrVar> ReadBack(const Bytes& bytes, tPublicEnv* env = nullptr) {
  tInstrVarStream stream(env);
  Fill(stream, bytes);
  return std::unique_ptr<tInstrVar>(stream.ReadInstrVar());
}

// The text of the assertion f throws ("" when none).
template <class F>
std::string Refusal(F&& f) {
  auto e = CatchAssert(std::forward<F>(f));
  return e && e->message ? e->message : "";
}


// A built-in whose calls fold: it returns its first argument's number plus 100.
class PlusHundred : public tFunction {
 public:
  explicit PlusHundred(const char* name_ = "ASC", bool foldable_ = true) : fname(name_), foldable(foldable_) {}
  const char* name() override { return fname.c_str(); }
  bool canOptimize() override { return foldable; }
  void execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    ++runs;
    if (!args || args->Count() < 1 || (*args)[0]->Type() != 'N') RaiseRunError(frame, "argument error");
    *result = (*args)[0]->get_vekdouble() + 100;
  }

  std::string fname;
  bool foldable;
  int runs = 0;
};
