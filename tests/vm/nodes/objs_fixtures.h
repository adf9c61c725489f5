// Classes for the object-node tests: classes written in Norel whose methods
// run a test's code, and a native class COUNTER whose constructor makes the
// object and whose methods run through MethodCall.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "error_answer.h"
#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/objs.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"

// A node that runs a test's code and answers its statement code.
class ObjStep : public tInstrVar {
 public:
  using Fn = std::function<int(tLocalEnv*, tInstrVar&)>;
  explicit ObjStep(Fn fn_) : fn(std::move(fn_)) {}
  int run(tLocalEnv* frame, tDebugger*) override { return fn(frame, *this); }
  Fn fn;
};

// The object SELF names in a frame, or none.
inline tClassInstance* SelfIn(tLocalEnv* frame) {
  tNamedVar* self = frame ? frame->Find(tVariableList::hashfunc("SELF"), "SELF", 10, nullptr) : nullptr;
  return self ? self->get_tClassInstance() : nullptr;
}

class CounterObject : public tClassInstance {
 public:
  using tClassInstance::tClassInstance;
  // Initialize runs with SELF bound: it notes whom SELF named.
  void Initialize() override {
    ++initialized;
    tPublicEnv* app = getPublicEnv();
    selfAtInitialize = SelfIn(app ? app->getCurrentEnv() : nullptr);
  }
  int count = 0;
  int initialized = 0;
  int ended = 0;
  tClassInstance* selfAtInitialize = nullptr;
};

// NEW (constructor), BUMP(n) adds n and answers the count, END.
class CounterClass : public tClassInterface {
 public:
  CounterClass() : tClassInterface("COUNTER") {
    AddMethod(new tMethod("NEW", "", 0, 1));
    AddMethod(new tMethod("BUMP", "NR", 1));
    AddMethod(new tMethod("END", "", 2));
  }
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* args, tInstrVar* result) override {
    ++calls;
    if (index == 0) {
      if (refuseCreation)
        result->setNil();
      else
        result->assignObj(new CounterObject(nullptr, frame->app));
      return;
    }
    auto* counter = static_cast<CounterObject*>(object);
    selfSeen = SelfIn(frame);
    if (index == 1) {
      counter->count += static_cast<int>((*args)[0]->get_vekdouble());
      *result = static_cast<double>(counter->count);
    } else {
      ++counter->ended;
    }
  }
  int calls = 0;
  bool refuseCreation = false;
  tClassInstance* selfSeen = nullptr;
};

class ObjectNodeTest : public HookedTest {
 protected:
  ObjectNodeTest() { AnswerErrors(app); }
  ~ObjectNodeTest() override {
    for (int i = app.ClassList().Count() - 1; i >= 0; --i) app.ClassList().Remove(i);
    StopAnsweringErrors(app);
  }

  // A class written in Norel, found by name from then on.
  tClassInterface* UserClass(const char* name, const char* parent = nullptr) {
    classes.emplace_back(new tClassInterface(name, parent, 0, &program, 0, nullptr, nullptr));
    app.ClassList().Add(classes.back().get());
    return classes.back().get();
  }

  CounterClass* Counter() {
    auto* counter = new CounterClass();
    classes.emplace_back(counter);
    app.ClassList().Add(counter);
    return counter;
  }

  // A method whose body answers what `result` leaves (RETURN).
  tInterMethod* Method(tClassInterface* cls, const char* name, std::function<void(tLocalEnv*, tInstrVar&)> result,
                       char scope = tInterMethod::kPublic) {
    auto* m = new tInterMethod();
    m->fname = name;
    m->setFName(m->fname.Str());
    m->program = &program;
    m->option = scope;
    m->cls = cls;
    auto* body = new tStatList(1u);
    body->Add(new ObjStep([result](tLocalEnv* frame, tInstrVar& self) {
      tInstrVar value;
      result(frame, value);
      self.assign(value);
      return 1;
    }));
    m->body = body;
    cls->AddMethod(m);
    return m;
  }

  static tInstrVar* Text(const char* text) { return new tInstrVar(tString(text)); }
  static tInstrVar* Number(double n) {
    auto* value = new tInstrVar();
    *value = n;
    return value;
  }
  static tInstrVar* Holding(tClassInstance* object) {
    auto* value = new tInstrVar();
    value->assignObj(object);
    return value;
  }
  static tStatList* Args(std::vector<tInstrVar*> values) {
    auto* list = new tStatList(1u);
    for (tInstrVar* v : values) list->Add(v);
    return list;
  }

  // A method call on the value, the name as an identifier.
  static std::unique_ptr<tMethodCall> Call(tInstrVar* object, const char* name, std::vector<tInstrVar*> args = {}) {
    return std::make_unique<tMethodCall>(7u, object, new tIdentifier(7u, name), Args(std::move(args)));
  }
  static std::unique_ptr<tCreateDynObj> Create(const char* cls, const char* method = "NEW",
                                               std::vector<tInstrVar*> args = {}) {
    auto node = std::make_unique<tCreateDynObj>(7u, nullptr, new tIdentifier(7u, method), Args(std::move(args)));
    node->classNode = new tIdentifier(7u, cls);
    return node;
  }

  std::string LastError() const { return app.lastError.description.Str(); }
  int LastCode() const { return static_cast<int>(app.lastError.genCode); }
  void ClearError() {
    app.lastError.description = "";
    app.lastError.genCode = 0;
  }

  tPublicEnv app;
  tLocalEnv* frame = &app.baseFrame;
  tProgram program{&app};
  std::vector<std::unique_ptr<tClassInterface>> classes;
};
