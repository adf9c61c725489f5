// Stand-ins the value-model tests bind values to: a table field, code-block
// bodies run by a function, and arrays and JSON objects that count their
// deaths.
#pragma once

#include <functional>
#include <string>

#include "test_hooks.h"
#include "vm/values/afld.h"
#include "vm/values/codeblock.h"
#include "vm/nodes/codeblockref.h"
#include "vm/env/dbenvabs.h"
#include "vm/values/hashmap.h"
#include "vm/values/varlist.h"

// A field that keeps what it was last given, over either field interface.
template <class Base>
class RecordingField : public Base {
 public:
  explicit RecordingField(std::string name_) : name(std::move(name_)) {}

  tString Name() override { return tString(name.c_str()); }
  CPP_TYPE CType() override { return CPP_TYPE{}; }
  int OffSet(int) override { return 0; }
  int Size() override { return static_cast<int>(text.size()); }
  int Decimals() override { return 0; }
  tString& toStr() override {
    shown = tString(text.c_str());
    return shown;
  }
  double toDbl() override { return number; }
  int toLong() override { return static_cast<int>(number); }
  bool toNull() override {
    text.clear();
    number = 0;
    ++nulled;
    return true;
  }
  aFld& operator=(tString& t) override {
    text = t.Str();
    return *this;
  }
  aFld& operator=(double n) override {
    number = n;
    return *this;
  }
  aFld& operator=(int n) override {
    number = n;
    return *this;
  }

  std::string name;
  std::string text;
  tString shown;
  double number = 0;
  int nulled = 0;
};

// A field of one type letter (its kind code is 0 unless a test sets one).
class FakeField : public RecordingField<aFld> {
 public:
  FakeField(const char* name_, char type_) : RecordingField(name_), type(type_) {}
  using RecordingField::operator=;
  ABSTRACT_TYPE AType() override { return static_cast<ABSTRACT_TYPE>(code); }
  char TypeLetter() override { return type; }

  char type;
  int code = 0;
};

// A dictionary field with a type code (its letter follows from the code).
class DictField : public RecordingField<tFld> {
 public:
  DictField(std::string name_, int code_) : RecordingField(std::move(name_)), code(code_) {}
  using RecordingField::operator=;
  ABSTRACT_TYPE AType() override { return static_cast<ABSTRACT_TYPE>(code); }

  int code;
};

// A compiled body that runs a function of the argument array.
class FnBody : public tCodeBlockRef {
 public:
  using Fn = std::function<void(tArray<tInstrVar>* args, tInstrVar& result)>;
  explicit FnBody(Fn fn_) : fn(std::move(fn_)) {}
  int eval(tLocalEnv*, tLocalEnv*, tArray<tInstrVar>* args, tInstrVar* result, tDebugger*) override {
    fn(args, *result);
    return 0;
  }

  Fn fn;
};

// A block (owned by the caller) on a new body.
inline tCodeBlock* MakeBlock(FnBody::Fn fn, tLocalEnv* frame = nullptr) {
  auto* block = new tCodeBlock(frame);
  block->setBody(new FnBody(std::move(fn)));
  return block;
}

// Arrays and JSON objects that count how many of them died.
struct Deaths {
  static int& arrays() {
    static int n = 0;
    return n;
  }
  static int& objects() {
    static int n = 0;
    return n;
  }
};

class CountedVarList : public tVarList {
 public:
  ~CountedVarList() override { ++Deaths::arrays(); }
};

class CountedHashMap : public tHashMap {
 public:
  explicit CountedHashMap(tLocalEnv* frame = nullptr) : tHashMap(frame) {}
  ~CountedHashMap() override { ++Deaths::objects(); }
};

// The message of the assertion f throws ("" when it throws none).
template <class F>
std::string AssertText(F&& f) {
  auto e = CatchAssert(std::forward<F>(f));
  return e && e->message ? e->message : "";
}
