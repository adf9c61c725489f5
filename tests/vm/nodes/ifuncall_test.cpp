#include "vm/nodes/ifuncall.h"
#include "error_answer.h"

#include <gtest/gtest.h>

#include "tests/vm/fake_debugger.h"
#include "tests/vm/replay_recording.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/vekmem.h"
#include "known_functions.h"
#include "test_hooks.h"
#include "lib_base/quitexception.h"
#include "vm/env/codecoverage.h"
#include "vm/env/connerror.h"
#include "vm/values/contenttype.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/vars.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/print/srcfile.h"
#include "vm/env/staticenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"

namespace {

// A node that runs a test's code and answers its statement code.
class Step : public tInstrVar {
 public:
  using Fn = std::function<int(tLocalEnv*)>;
  explicit Step(Fn fn_) : fn(std::move(fn_)) {}
  int run(tLocalEnv* frame, tDebugger*) override { return fn(frame); }
  Fn fn;
};

// A built-in registered under a name a user function might have.
class BuiltIn : public tFunction {
 public:
  explicit BuiltIn(const char* name_) : text(name_) {}
  const char* name() override { return text.c_str(); }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  std::string text;
};

tNamedVar* Var(tLocalEnv* frame, const char* name) { return frame->VarList()->getVar(name, 10, frame, 1); }

tInstrVar* Num(double n) {
  auto* value = new tInstrVar();
  *value = n;
  return value;
}

tInstrVar* Text(const char* text) { return new tInstrVar(tString(text)); }

class CallTest : public HookedTest {
 protected:
  CallTest() { AnswerErrors(app); }
  ~CallTest() override {
    calls.clear();
    Drop();
  }

  // Deletes the test's functions, as unloading their program would.
  void Drop() {
    for (auto& f : functions) app.baseFrame.unregister(f.get());
    functions.clear();
  }

  // A function of the test's program; the body's steps get the body to
  // leave a return value in.
  tInterFunction* Define(const char* name, std::vector<std::pair<const char*, char>> parms,
                         std::function<void(tStatList* body, tInterFunction* self)> build, bool method = false) {
    tInterFunction* f = method ? new tInterMethod() : new tInterFunction();
    f->fname = name;
    f->setFName(f->fname.Str());
    f->program = &program;
    for (auto& [parm, type] : parms) f->Add(new tParmDefDet(parm, type, nullptr));
    auto* body = new tStatList(1u);
    f->body = body;
    if (build) build(body, f);
    app.baseFrame.func(f, 255);
    functions.emplace_back(f);
    return f;
  }

  tInterFunctionCall* Call(const char* name, std::vector<tInstrVar*> arguments = {}) {
    auto* args = new tStatList(1u);
    for (tInstrVar* a : arguments) args->Add(a);
    auto* call = new tInterFunctionCall(7u, nullptr, args, nullptr);
    call->SetFuncName(name);
    calls.emplace_back(call);
    return call;
  }

  // RETURN <value of fn>: the value stays in the node, which the list refers to.
  static Step* Return(tStatList*, std::function<void(tLocalEnv*, tInstrVar&)> fn) {
    auto* step = new Step(nullptr);
    step->fn = [step, fn](tLocalEnv* frame) {
      tInstrVar value;
      fn(frame, value);
      step->assign(value);
      return 1;
    };
    return step;
  }

  int Run(tInterFunctionCall* call) { return call->run(&app.baseFrame, nullptr); }

  tPublicEnv app;
  tProgram program{&app};
  std::vector<std::unique_ptr<tInterFunction>> functions;
  std::vector<std::unique_ptr<tInterFunctionCall>> calls;
};

// ---- Binding arguments ------------------------------------------------------------------

TEST_F(CallTest, MissingArgumentIsNilAndTheCountIsWhatWasPassed) {
  int passed = -1;
  tInterFunction* f = Define("F", {{"A", 'U'}, {"B", 'U'}}, [&](tStatList* body, tInterFunction*) {
    body->Add(Return(body, [](tLocalEnv* frame, tInstrVar& out) {
      out = static_cast<double>(Var(frame, "B")->Type() == 'U' ? 1 : 0);
    }));
  });
  tInterFunctionCall* call = Call("F", {Num(4)});
  EXPECT_EQ(Run(call), 0);
  EXPECT_EQ(call->get_vekdouble(), 1.0);
  auto* args = new tStatList(1u);
  args->Add(Num(1));
  std::unique_ptr<tStatList> owned(args);
  passed = f->createParmVars(f->LocalFrame(), &args->stats, 0);
  EXPECT_EQ(passed, 1);
}

TEST_F(CallTest, ArraysAreSharedAndNumbersCopied) {
  Define("F", {{"ARR", 'U'}, {"N", 'U'}}, [](tStatList* body, tInterFunction*) {
    body->Add(new Step([](tLocalEnv* frame) {
      *(*Var(frame, "ARR")->get_tVarList())[0] = 42.0;
      *Var(frame, "N") = 9.0;
      return 0;
    }));
  });
  tInstrVar* array = new tInstrVar();
  auto* list = new tVarList(nullptr);
  *list->newEle() = 1.0;
  *array = list;
  tInstrVar* number = Num(5);
  Run(Call("F", {array, number}));
  EXPECT_EQ((*array->get_tVarList())[0]->get_vekdouble(), 42.0);
  EXPECT_EQ(number->get_vekdouble(), 5.0);
}

TEST_F(CallTest, RestParameterGathersTheRemainingArguments) {
  double count = -1;
  std::vector<double> gathered;
  Define("F", {{"A", 'U'}, {"REST", 'H'}}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv* frame) {
      tHashMap* object = Var(frame, "REST")->get_tJsonObj();
      tInstrVar* n = nullptr;
      tInstrVar* list = nullptr;
      object->GetPropertyRef(tString("VCOUNT"), frame, &n);
      object->GetPropertyRef(tString("VARGS"), frame, &list);
      count = n->get_vekdouble();
      gathered.clear();
      tVarList* values = list->get_tVarList();
      for (int i = 0; values && i < values->Count(); ++i) gathered.push_back((*values)[i]->get_vekdouble());
      return 0;
    }));
  });
  Run(Call("F", {Num(1), Num(2), Num(3), Num(4)}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(gathered, (std::vector<double>{2, 3, 4}));
  Run(Call("F", {Num(1)}));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(gathered.empty());
}

TEST_F(CallTest, RefusedTypedArgumentWarnsOrRaisesInYelk) {
  char seen = 0;
  Define("F", {{"A", 'U'}, {"B", 'N'}}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv* frame) {
      seen = Var(frame, "B")->Type();
      return 0;
    }));
  });
  const std::string warning = "*** Warning - Mismatched parameters type calling F at parameter 2 - expected N->C\n";
  Run(Call("F", {Num(1), Text("x")}));
  EXPECT_EQ(seen, 'U');
  ASSERT_EQ(testhooks::Prints().size(), 1u);
  EXPECT_EQ(testhooks::Prints()[0], warning);
  EXPECT_NE(testhooks::AllLogText().find(warning), std::string::npos);
  EXPECT_EQ(app.errorCount, 0);

  program.yelkSource = 1;
  Run(Call("F", {Num(1), Text("x")}));
  EXPECT_EQ(seen, 'U');
  EXPECT_EQ(app.lastError.genCode, 33);
  EXPECT_EQ(app.lastError.severity, 2);
  EXPECT_EQ(std::string(app.lastError.description.Str()), warning);
}

// A number of 4GL content type 3 (integer), with its descriptor.
tInstrVar* TypedNum(double n) {
  auto* value = new tInstrVar();
  value->takeOwnContent();
  value->Content()->setContType(3);
  *value = n;
  return value;
}

TEST_F(CallTest, TypedArgumentsGiveTheParameterACopyOfTheirType) {
  rContent* seen = nullptr;
  rContentTypeAbs* descriptor = nullptr;
  Define("F", {{"A", 'U'}}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv* frame) {
      seen = Var(frame, "A")->Content();
      descriptor = seen->pType;
      return 0;
    }));
  });
  tInstrVar* arg = TypedNum(5);
  Run(Call("F", {arg}));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->contType, 3);
  EXPECT_NE(descriptor, nullptr);
  EXPECT_NE(descriptor, arg->Content()->pType);
}

TEST_F(CallTest, FourGLActivationsBindThroughTheirDeclarationsAndKeepTheResultType) {
  std::vector<std::string> order;
  tInterFunction* f = Define("F", {{"A", 'U'}, {"B", 'U'}}, nullptr);
  f->decl4GL = new Step([&](tLocalEnv*) {
    order.push_back("declarations");
    return 0;
  });
  ASSERT_FALSE(f->createEnvs(&app.baseFrame, &app, true));
  ++f->depth;
  std::unique_ptr<tStatList> args(new tStatList(1u));
  args->Add(Num(2));
  EXPECT_EQ(f->createParmVars(f->LocalFrame(), &args->stats, 0), 1);
  order.push_back(std::to_string(Var(f->LocalFrame(), "A")->get_vekdouble()).substr(0, 1));
  EXPECT_EQ(order, (std::vector<std::string>{"declarations", "2"}));

  // The body leaves a typed value; RETURN hands it and its type back.
  f->body->takeOwnContent();
  f->body->Content()->setContType(3);
  *f->body = 7.0;
  tInterFunctionCall* call = Call("F");
  int code = 1;
  f->exit4GLProc(&app.baseFrame, &app, call, nullptr, code, f->resultValue, &app.baseFrame, false);
  EXPECT_EQ(call->get_vekdouble(), 7.0);
  ASSERT_NE(call->Content(), nullptr);
  EXPECT_EQ(call->Content()->contType, 3);
  EXPECT_EQ(f->depth, 0);
  EXPECT_EQ(f->StaticFrame()->owner(), nullptr);
}

// ---- Frames ---------------------------------------------------------------------------------

TEST_F(CallTest, FramesAreReusedUnlessABlockStillHoldsTheLocalOne) {
  tInterFunction* f = Define("F", {}, nullptr);
  Run(Call("F"));
  tLocalEnv* first = f->LocalFrame();
  Run(Call("F"));
  EXPECT_EQ(f->LocalFrame(), first);

  first->IncRefs();  // as a code block made in the call would
  Run(Call("F"));
  EXPECT_NE(f->LocalFrame(), first);
  EXPECT_EQ(first->Refs(), 1);
  first->DecRefs();
  app.LocalEnvManager()->CleanUp(&app);
}

TEST_F(CallTest, EachRecursionLevelKeepsItsOwnBindingsAndResult) {
  // F(n) = n + F(n - 1), F(0) = 0; after the inner call n is read again.
  std::vector<double> after;
  Define("F", {{"N", 'U'}}, [&](tStatList* body, tInterFunction*) {
    body->Add(Return(body, [&](tLocalEnv* frame, tInstrVar& out) {
      const double n = Var(frame, "N")->get_vekdouble();
      if (n == 0) {
        out = 0.0;
        return;
      }
      std::unique_ptr<tStatList> args(new tStatList(1u));
      auto inner = std::make_unique<tInterFunctionCall>(7u, nullptr, args.release(), nullptr);
      inner->SetFuncName("F");
      inner->args->Add(Num(n - 1));
      inner->run(frame, nullptr);
      after.push_back(Var(frame, "N")->get_vekdouble());
      out = n + inner->get_vekdouble();
    }));
  });
  tInterFunctionCall* call = Call("F", {Num(4)});
  Run(call);
  EXPECT_EQ(call->get_vekdouble(), 10.0);
  EXPECT_EQ(after, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(app.callStack->Count(), 0);
  after.clear();
  Run(call);
  EXPECT_EQ(call->get_vekdouble(), 10.0);
}

// ---- Calls ------------------------------------------------------------------------------------

TEST_F(CallTest, BoundOnceAndUnboundWhenTheCalleeGoes) {
  int runs = 0;
  tInterFunction* f = Define("F", {}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv*) { return ++runs, 0; }));
  });
  tInterFunctionCall* a = Call("F");
  tInterFunctionCall* b = Call("F");
  Run(a);
  Run(b);
  EXPECT_EQ(f->callRefLst.Count(), 2);
  app.baseFrame.unregister(f);
  Run(a);  // no lookup: still bound
  EXPECT_EQ(runs, 3);
  calls.erase(calls.begin() + 1);  // b goes: exactly its entry leaves
  ASSERT_EQ(f->callRefLst.Count(), 1);
  EXPECT_EQ(f->callRefLst[0], a);

  testhooks::Clear();
  Drop();
  EXPECT_EQ(a->function, nullptr);
  EXPECT_FALSE(a->registered);
  EXPECT_TRUE(testhooks::Logs().empty());
  Define("F", {}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv*) { return runs += 10, 0; }));
  });
  Run(a);
  EXPECT_EQ(runs, 13);
}

TEST_F(CallTest, NamesAreSignificantToTenCharactersInsideShortNamePrograms) {
  struct Case {
    const char* called;
    unsigned char longNames;
    bool insideFunction;
    bool found;
  } cases[] = {
      {"ABCDEFGHIJXYZ", 0, true, true},   // classic program: ten characters
      {"ABCDEFGHIJXYZ", 1, true, false},  // long-name program
      {"ABCDEFGHIJXYZ", 0, false, false}, // no program on the stack
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.called);
    Drop();
    calls.clear();
    program.longNames = c.longNames;
    bool reached = false;
    Define("ABCDEFGHIJ", {}, [&](tStatList* body, tInterFunction*) {
      body->Add(new Step([&](tLocalEnv*) { return reached = true, 0; }));
    });
    tInterFunctionCall* inner = Call(c.called);
    if (c.insideFunction) {
      Define("OUTER", {}, [&](tStatList* body, tInterFunction*) {
        body->Add(new Step([&](tLocalEnv* frame) { return inner->run(frame, nullptr); }));
      });
      Run(Call("OUTER"));
    } else {
      Run(inner);
    }
    EXPECT_EQ(reached, c.found);
  }
  // A name with a "." is compared whole even in a classic program.
  Drop();
  program.longNames = 0;
  Define("A.BCDEFGHIJK", {}, nullptr);
  tInterFunctionCall* inner = Call("A.BCDEFGHIJX");
  Define("OUTER", {}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv* frame) { return inner->run(frame, nullptr); }));
  });
  Run(Call("OUTER"));
  EXPECT_EQ(inner->function, nullptr);
}

TEST_F(CallTest, TheCallThatMakesTheStackDeeperThanItsLimitRaises) {
  for (unsigned char processing : {0, 1}) {
    SCOPED_TRACE(processing);
    Drop();
    StopAnsweringErrors(app);
    app.callStack->processingError = processing;
    int deepest = 0;
    tInterFunction* f = Define("DEEP", {}, [&](tStatList* body, tInterFunction*) {
      body->Add(new Step([&](tLocalEnv* frame) {
        deepest = app.callStack->Count();
        std::unique_ptr<tInterFunctionCall> again(new tInterFunctionCall(3u, nullptr, nullptr, nullptr));
        again->SetFuncName("DEEP");
        return again->run(frame, nullptr);
      }));
    });
    // Unhandled, the error ends the application.
    std::unique_ptr<tQuitException> quit;
    try {
      Run(Call("DEEP"));
    } catch (tQuitException* e) {
      quit.reset(e);
    }
    ASSERT_TRUE(quit);
    app.quitting = 0;
    EXPECT_EQ(std::string(app.lastError.description.Str()), "stack depth overflow in function DEEP");
    EXPECT_EQ(app.lastError.severity, 3);
    EXPECT_EQ(deepest, processing ? 205 : 200);
    EXPECT_EQ(app.callStack->Count(), 0);
    EXPECT_EQ(f->depth, 0);
    EXPECT_EQ(program.runningCount, 0);
  }
}

TEST_F(CallTest, NamesThatBindToNothingCallableRaise) {
  BuiltIn builtin("LEN");
  app.baseFrame.func(&builtin, 255);
  struct Case {
    const char* name;
    const char* text;
    int severity;
    int code;
  } cases[] = {
      {"LEN", "Invalid function type. Please check RPO file: LEN", 3, 56},
      {"NOWHERE", "InterFunctionCall: cannot find function NOWHERE in AppMap", 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool inTry : {false, true}) {
      app.tryDepth = inTry ? 1 : 0;
      app.protectionMode = inTry ? 1 : 0;
      if (inTry) AnswerErrorsInsideTry(app); else AnswerErrors(app);  // the error comes back to the node
      tInterFunctionCall* call = Call(c.name);
      EXPECT_EQ(Run(call), inTry ? 4096 : 0);
      EXPECT_EQ(std::string(app.lastError.description.Str()), c.text);
      EXPECT_EQ(app.lastError.severity, c.severity);
      EXPECT_EQ(app.lastError.genCode, c.code);
      EXPECT_EQ(std::string(app.lastError.operation.Str()), c.name);
      EXPECT_EQ(call->function, nullptr);
    }
  }
  app.baseFrame.unregister(&builtin);
}

// Repositories that know the source of one function name and nothing else.
class OneSourceRpo : public KnownFunctions {
 public:
  OneSourceRpo() : KnownFunctions({"ELSEWHERE"}, "LIB.PRG") {}
};

TEST_F(CallTest, ANameWhoseSourceIsKnownButNotLoadedRaises) {
  app.rpoManager = new OneSourceRpo();
  for (bool inTry : {false, true}) {
    app.tryDepth = inTry ? 1 : 0;
    app.protectionMode = inTry ? 1 : 0;
    if (inTry) AnswerErrorsInsideTry(app); else AnswerErrors(app);  // the error comes back to the node
    EXPECT_EQ(Run(Call("ELSEWHERE")), inTry ? 4096 : 0);
    EXPECT_EQ(std::string(app.lastError.description.Str()), "InterFunctionCall: cannot find program for function ELSEWHERE");
    EXPECT_EQ(app.lastError.genCode, 12);
  }
}

TEST_F(CallTest, AFunctionWithoutBodyIsAnEngineAssertion) {
  tInterFunction* f = Define("F", {}, nullptr);
  delete f->body;
  f->body = nullptr;
  auto failure = CatchAssert([&] { Run(Call("F")); });
  ASSERT_TRUE(failure);
  EXPECT_STREQ(failure->message, "Function F has no defined body.");
  EXPECT_EQ(program.runningCount, 0);
}

TEST_F(CallTest, AssertionsInTheBodyBecomeErrorsAndTheCallReturns) {
  struct Case {
    const char* name;
    std::function<int(tLocalEnv*)> step;
    std::string text;
    int severity;
  } cases[] = {
      {"LOUD", [](tLocalEnv*) -> int { DoAssert("mod", 12, "broken", 0); },
       "broken in file mod at line 12\n", 3},
      {"QUIET", [](tLocalEnv*) -> int { DoAssert("mod", 13, "soft", 1); }, "soft in file mod at line 13\n", 2},
      {"GOTO", [](tLocalEnv*) { return 64; }, "Misplaced Goto - Label is missing in file ifuncall at line 2366\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tInterFunction* f = Define(c.name, {}, [&](tStatList* body, tInterFunction*) { body->Add(new Step(c.step)); });
    EXPECT_EQ(Run(Call(c.name)), 0);
    EXPECT_EQ(std::string(app.lastError.description.Str()), c.text);
    EXPECT_EQ(app.lastError.severity, c.severity);
    EXPECT_EQ(app.lastError.genCode, 56);
    EXPECT_EQ(app.callStack->Count(), 0);
    EXPECT_EQ(f->depth, 0);
    EXPECT_EQ(program.runningCount, 0);
  }
}

TEST_F(CallTest, AnErrorLeavingTheBodyLeavesTheFramesAndCounts) {
  StopAnsweringErrors(app);
  tLocalEnv* current = app.getCurrentEnv();
  tInterFunction* f = Define("F", {}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([](tLocalEnv* frame) { return frame->RecoverableException(2, 1, "bad", 3), 0; }));
  });
  EXPECT_THROW(
      {
        try {
          Run(Call("F"));
        } catch (tQuitException* e) {
          delete e;
          throw 1;
        }
      },
      int);
  app.quitting = 0;
  EXPECT_EQ(app.callStack->Count(), 0);
  EXPECT_EQ(app.getCurrentEnv(), current);
  EXPECT_EQ(f->depth, 0);
  EXPECT_EQ(program.runningCount, 0);
}

TEST_F(CallTest, ReplayLinesOfAPlainCall) {
  ReplayRecording recording(app);
  Define("F", {{"A", 'U'}}, nullptr);
  Run(Call("F", {Num(2)}));
  EXPECT_EQ(recording.Lines(),
            "<Push>F\r\n<V>A (N) (4) = 2\r\n<Pop>F\r\n<OutScope>A (N) (4)\r\n");
}

// A leaf that prints a fixed text in both forms.
class Printed : public tInstrVar {
 public:
  explicit Printed(const char* text_) : text(text_) {}
  bool transNorel(tLocalEnv*, tSrcFile& target) override {
    *target.line(line > 0 ? line : target.lastLine()) += text.c_str();
    return true;
  }
  bool transCpp(tLocalEnv*, tSrcFile& target) override {
    target.expr = text.c_str();
    return true;
  }
  std::string text;
};

TEST_F(CallTest, CallsPrintAsNorelAndCpp) {
  auto* args = new tParmList(1u);
  args->Add(new Printed("a"));
  args->Add(new Printed("b"));
  tInterFunctionCall call(1u, nullptr, args, nullptr);
  call.SetFuncName("Total");
  tSrcFile cpp;
  cpp.rpnCalc = 1;
  EXPECT_TRUE(call.transCpp(&app.baseFrame, cpp));
  EXPECT_EQ(std::string(cpp.expr.Str()), "Total(__PelmApp, &__LocalEnv, False, a,False, b)");
  EXPECT_EQ(cpp.rpnCalc, 1);

  tSrcFile norel;
  EXPECT_TRUE(call.transNorel(&app.baseFrame, norel));
  EXPECT_EQ(std::string(norel.sprintf().Str()), "Total(a,b)\n");

  tStaticFunctionCall staticCall(1u, nullptr, nullptr, nullptr);
  staticCall.SetFuncName("HELPER");
  staticCall.programName = "LIB";
  tSrcFile plain;
  EXPECT_TRUE(staticCall.transNorel(&app.baseFrame, plain));
  EXPECT_EQ(std::string(plain.sprintf().Str()), "StaticCall(LIB,HELPER)\n");
}

// ---- Methods --------------------------------------------------------------------------------

// A method call on a fixed object.
class MethodCall : public tInterFunctionCall {
 public:
  using tInterFunctionCall::tInterFunctionCall;
  bool isMethod() override { return true; }
  tClassInstance* Self() override { return object; }
  tClassInstance* object = nullptr;
};

// A method called through an object expression (node type 64).
class ObjectMethodCall : public MethodCall {
 public:
  using MethodCall::MethodCall;
  int eType() override { return 64; }
  tInstrVar* ObjectNode() override { return &objectNode; }
  tVarRefIdConst objectNode{"OPOINT"};
};

TEST_F(CallTest, ReplayLinesOfMethodCalls) {
  ReplayRecording recording(app);
  tClassInterface cls("POINT");
  tClassInstance object(&cls, &app);
  auto* m = static_cast<tInterMethod*>(Define("MOVE", {}, nullptr, true));
  m->cls = &cls;
  app.baseFrame.unregister(m);
  struct Case {
    bool throughObject;
    bool withObject;
    std::string expected;
  } cases[] = {
      {true, true,
       std::string(tString().sprintf("<Push0x%p>", static_cast<void*>(&object)).Str()) +
           "OPOINT:MOVE\r\n<Pop>OPOINT:MOVE\r\n<OutScope>SELF (O) (4)\r\n"},
      {true, false, "<Push>OPOINT:MOVE\r\n<Pop>OPOINT:MOVE\r\n<OutScope>SELF (U) (4)\r\n"},
      {false, true, "<Push>POINT:MOVE\r\n<Pop>POINT:MOVE\r\n<OutScope>SELF (O) (4)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    recording.Clear();
    MethodCall* call = c.throughObject ? new ObjectMethodCall(7u, nullptr, nullptr, nullptr)
                                       : new MethodCall(7u, nullptr, nullptr, nullptr);
    calls.emplace_back(call);
    call->SetFuncName("MOVE");
    call->function = m;
    call->object = c.withObject ? &object : nullptr;
    call->run(&app.baseFrame, nullptr);
    EXPECT_EQ(recording.Lines(), c.expected);
  }
  // The method and its frames go before the class and the object they name.
  calls.clear();
  Drop();
}

// ---- Printing whole functions ------------------------------------------------------------

class FunctionPrintTest : public CallTest {
 protected:
  tInterFunction* Printable(const char* name, int kind, std::vector<const char*> statements, bool method = false) {
    std::vector<std::pair<const char*, char>> parms = {{"A", 'U'}, {"B", 'U'}};
    tInterFunction* f = Define(name, method ? std::vector<std::pair<const char*, char>>{} : parms,
                               [&](tStatList* body, tInterFunction*) {
                                 body->line = 4;
                                 for (const char* text : statements) {
                                   auto* step = new Printed(text);
                                   step->line = 4;
                                   body->Add(step);
                                 }
                               },
                               method);
    f->line = 3;
    f->kind = kind;
    return f;
  }
  // The lines without their indentation.
  static std::string Text(tSrcFileBase& part) {
    std::string out;
    bool lineStart = true;
    const tString all = part.sprintf();
    for (const char* c = all.Str(); *c; ++c) {
      if (lineStart && *c == ' ') continue;
      lineStart = *c == '\n';
      out += *c;
    }
    return out;
  }
};

TEST_F(FunctionPrintTest, NorelHeaderNamesTheKindAndTheParameters) {
  struct Case {
    int kind;
    std::string header;
  } cases[] = {{eFuncNormal, "function F(A,B)"}, {eFuncM, "main function F(A,B)"}, {eFuncT, "static function F(A,B)"},
               {eFuncInit, "init function F(A,B)"}, {eFuncExit, "exit function F(A,B)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    tInterFunction* f = Printable("F", c.kind, {"return A"});
    tSrcFile file;
    EXPECT_TRUE(f->transNorel(&app.baseFrame, file));
    EXPECT_EQ(Text(file), "\n\n" + c.header + "\nreturn A\n");
    EXPECT_EQ(file.function, f);
    Drop();
  }
}

TEST_F(FunctionPrintTest, MethodsPrintUnderTheirClassAndHaveNoCppForm) {
  auto* m = static_cast<tInterMethod*>(Printable("MOVE", eFuncNormal, {"x := 1"}, true));
  tClassInterface cls("POINT");
  m->printClass = &cls;
  tSrcFile file;
  EXPECT_TRUE(m->transNorel(&app.baseFrame, file));
  EXPECT_EQ(Text(file), "\n\nmethod MOVE() class POINT\nx := 1\n");
  EXPECT_FALSE(m->transCpp(&app.baseFrame, file));
  tString out;
  EXPECT_FALSE(m->translate(&app.baseFrame, static_cast<eLanguage>(10), "", out));
}

TEST_F(FunctionPrintTest, AFunctionWithoutALineIsNotPrinted) {
  tInterFunction* f = Printable("F", eFuncNormal, {});
  f->line = 0;
  static_cast<tStatList*>(f->body)->line = 0;
  tSrcFile file;
  EXPECT_FALSE(f->transNorel(&app.baseFrame, file));
  EXPECT_NE(testhooks::AllLogText().find("[tInterFunction::transNorel]"), std::string::npos);
  EXPECT_NE(testhooks::AllLogText().find("not valid."), std::string::npos);
  tInterFunction bodiless;
  EXPECT_FALSE(bodiless.transNorel(&app.baseFrame, file));
}

TEST_F(FunctionPrintTest, CppTextIsAMemberWithItsFrameSetUpAndScopeLines) {
  tInterFunction* f = Printable("F", eFuncNormal, {});
  auto* decl = new tLocalDefs(4u);
  auto* create = new tCreateVarIdConst(4u);
  create->varName = "I";
  decl->Add(create);
  f->body->line = 4;
  static_cast<tStatList*>(f->body)->Add(decl);
  tSrcFile file;
  file.name = "PRG";
  EXPECT_TRUE(f->transCpp(&app.baseFrame, file));
  EXPECT_EQ(Text(file.Header()),
            "tLocalEnv *__FLocalEnv;\n"
            "virtual tInstrVar F(tPelmApp *sapp, tLocalEnv *ple, vekint pcnt, vekboolean __isRefA, tInstrVar &__parmA,"
            "vekboolean __isRefB, tInstrVar &__parmB,...);\n");
  const std::string text = Text(file);
  const std::string expected =
      "tInstrVar PRG::F(tPelmApp *__PelmApp, tLocalEnv *__callerLocEnv, vekint __pcnt, vekboolean __isRefA, "
      "tInstrVar &__parmA,vekboolean __isRefB, tInstrVar &__parmB,...)\n"
      "{\n"
      "tPublicEnv &__PublicEnv = __callerLocEnv->publicEnv();\n"
      "tDbEnv &__DbEnv = __callerLocEnv->dbEnv();\n"
      "tPrivateEnv __PrvtEnv(__callerLocEnv, __callerLocEnv->publicEnv(), __callerLocEnv->dbEnv());\n"
      "tVariableList &__prvtVarList = *__PrvtEnv.VarList();\n"
      "tLocalEnv &__LocalEnv = new tLocalEnv(&__PrvtEnv, __PrvtEnv->publicEnv(), __PrvtEnv->dbEnv());\n";
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  // The scope lines of the function and of its LOCAL stand before the guard.
  const std::string rest = text.substr(expected.size());
  const size_t guard = rest.find("tAutoPtrLocalEnv __apLocalEnv( &__LocalEnv);");
  ASSERT_NE(guard, std::string::npos);
  const std::string before = rest.substr(0, guard);
  EXPECT_NE(before.find("__LocalEnv.createScope(evtLocal);\n__LocalEnv.createScope(evtNone);"), std::string::npos);
  EXPECT_NE(before.find("__LocalEnv.createScope(evtLocal);\n__LocalEnv.createScope(evtNone);",
                        before.find("evtNone") + 1),
            std::string::npos);
  EXPECT_EQ(rest.substr(rest.size() - 3), "}\n\n");
  EXPECT_EQ(file.Declarations().Count(), 0);
  EXPECT_EQ(file.identLevel(), 0);
}

TEST_F(FunctionPrintTest, ConstantReferencesPrintTheEntriesOfTheFunctionBeingPrinted) {
  tInterFunction* f = Define("K", {}, [](tStatList* body, tInterFunction*) {
    body->line = 4;
    auto* ref = new tConstRef(4u);
    ref->index = 0;
    body->Add(ref);
  });
  f->line = 3;
  f->constList = new tAutoArray<tInstrVar>();
  auto* entry = new tInstrVar();
  *entry = tString("O'Brien");
  f->constList->Add(entry);
  tSrcFile file;
  ASSERT_TRUE(f->transNorel(&app.baseFrame, file));
  EXPECT_EQ(Text(file), "\n\nfunction K()\n\"O'Brien\"\n");
}

TEST_F(FunctionPrintTest, ABodyWithoutLinesPlacesItsStatementsFromTheFunctionsLine) {
  // Statement lines count from the function's; one without a line shares
  // the line before.
  tInterFunction* f = Define("F", {}, [](tStatList* body, tInterFunction*) {
    body->line = 0;
    const std::pair<const char*, unsigned> steps[] = {{"a", 0}, {"b", 0}, {"c", 2}, {"d", 0}};
    for (const auto& [text, at] : steps) {
      auto* step = new Printed(text);
      step->line = at;
      body->Add(step);
    }
  });
  f->line = 3;
  tSrcFile file;
  ASSERT_TRUE(f->transNorel(&app.baseFrame, file));
  EXPECT_EQ(Text(file), "\n\nfunction F(); a; b\n\nc; d\n");
}

TEST_F(FunctionPrintTest, AHeaderOnAnOccupiedLineFollowsASemicolon) {
  tInterFunction* f = Printable("F", eFuncNormal, {"return A"});
  tSrcFile file;
  *file.line(3) += "return 1";
  ASSERT_TRUE(f->transNorel(&app.baseFrame, file));
  EXPECT_EQ(Text(file), "\n\nreturn 1;function F(A,B)\nreturn A\n");
}

TEST_F(FunctionPrintTest, CppTextWithoutParametersOpensNoLocalScope) {
  tInterFunction* f = Define("G", {}, [](tStatList* body, tInterFunction*) { body->line = 4; });
  f->line = 3;
  tSrcFile file;
  file.name = "PRG";
  ASSERT_TRUE(f->transCpp(&app.baseFrame, file));
  EXPECT_EQ(Text(file.Header()), "tLocalEnv *__GLocalEnv;\nvirtual tInstrVar G(tPelmApp *sapp, tLocalEnv *ple, vekint pcnt, ...);\n");
  const std::string text = Text(file);
  EXPECT_EQ(text.find("evtLocal"), std::string::npos) << text;
  EXPECT_NE(text.find("tInstrVar PRG::G(tPelmApp *__PelmApp, tLocalEnv *__callerLocEnv, vekint __pcnt, ...)\n{\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\n__LocalEnv.createScope(evtNone);\ntAutoPtrLocalEnv __apLocalEnv( &__LocalEnv);\n"),
            std::string::npos)
      << text;
}

TEST_F(FunctionPrintTest, TheCppDialectPrintsAVoidFunction) {
  tInterFunction* f = Printable("F", eFuncNormal, {});
  struct Case {
    const char* indent;
    std::string expected;
  } cases[] = {{"", "void F(tInstrVar &returnValue)\n"}, {"  ", "  void F(  ,tInstrVar &returnValue)\n"}};
  for (const Case& c : cases) {
    tString out;
    EXPECT_TRUE(f->translate(&app.baseFrame, static_cast<eLanguage>(10), c.indent, out));
    EXPECT_EQ(std::string(out.Str()), c.expected);
  }
  tString other;
  EXPECT_FALSE(f->translate(&app.baseFrame, static_cast<eLanguage>(3), "", other));
}

TEST_F(CallTest, ADestroyedMethodLeavesItsProgramsStaticFrame) {
  tClassInterface cls("POINT");
  cls.program = &program;
  auto* m = new tInterMethod();
  m->fname = "MOVE";
  m->cls = &cls;
  tLocalEnv* statics = program.staticEnv();
  ASSERT_EQ(statics->func(m, 0), m);
  delete m;
  EXPECT_EQ(statics->func("MOVE", 0, 0, 0), nullptr);
}

class MethodTest : public CallTest {
 protected:
  MethodTest() : cls("POINT"), a(&cls, &app), b(&cls, &app) {}
  // The methods and their calls go before the class and the objects they name.
  ~MethodTest() override {
    calls.clear();
    Drop();
  }

  tInterMethod* DefineMethod(const char* name, char scope, std::function<void(tStatList*, tInterFunction*)> build) {
    auto* m = static_cast<tInterMethod*>(Define(name, {}, std::move(build), true));
    m->option = scope;
    m->cls = &cls;
    app.baseFrame.unregister(m);
    return m;
  }

  MethodCall* On(tClassInstance* object, tInterMethod* m) {
    auto* call = new MethodCall(7u, nullptr, nullptr, nullptr);
    call->SetFuncName(m->name());
    call->function = m;
    call->object = object;
    calls.emplace_back(call);
    return call;
  }

  tClassInterface cls;
  tClassInstance a;
  tClassInstance b;
};

TEST_F(MethodTest, SelfIsMadeOncePerFrameAndHoldsTheObject) {
  std::vector<tClassInstance*> seen;
  tInterMethod* m = DefineMethod("GET", tInterMethod::kPublic, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv* frame) {
      seen.push_back(frame->VarList()->getVar("SELF", 10, frame, 1)->get_tClassInstance());
      return 0;
    }));
  });
  Run(On(&a, m));
  tVariableList* vars = m->LocalFrame()->getVarListPointer();
  ASSERT_EQ(vars->Count(), 1);
  tNamedVar* self = (*vars)[0];
  EXPECT_NE(dynamic_cast<tSelfVar*>(self), nullptr);
  Run(On(&b, m));
  EXPECT_EQ(vars->Count(), 1);
  EXPECT_EQ((*vars)[0], self);
  EXPECT_EQ(seen, (std::vector<tClassInstance*>{&a, &b}));
}

TEST_F(MethodTest, PrivateAndProtectedMethodsOnlyFromTheirClass) {
  for (char scope : {tInterMethod::kPrivate, tInterMethod::kProtected}) {
    SCOPED_TRACE(static_cast<int>(scope));
    Drop();
    int runs = 0;
    tInterMethod* hidden = DefineMethod("HIDDEN", scope, [&](tStatList* body, tInterFunction*) {
      body->Add(new Step([&](tLocalEnv*) { return ++runs, 0; }));
    });
    Run(On(&b, hidden));  // from a plain frame: refused
    EXPECT_EQ(runs, 0);
    const std::string word = scope == tInterMethod::kPrivate ? "PRIVATE" : "PROTECTED";
    EXPECT_EQ(std::string(app.lastError.description.Str()), "Invalid call to a " + word + " method named  HIDDEN");
    EXPECT_EQ(app.lastError.genCode, 14);
    EXPECT_EQ(app.callStack->Count(), 0);

    MethodCall* inner = On(&b, hidden);
    tInterMethod* outer = DefineMethod("OUTER", tInterMethod::kPublic, [&](tStatList* body, tInterFunction*) {
      body->Add(new Step([&](tLocalEnv* frame) { return inner->run(frame, nullptr); }));
    });
    Run(On(&a, outer));  // from a method of the class on another object
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(MethodTest, ConstructorOfAMixedClassMustInitialiseItsParent) {
  class Creation : public MethodCall {
   public:
    using MethodCall::MethodCall;
    int eType() override { return 76; }
    tClassInterface* Cintf() override { return cls; }
    tClassInterface* cls = nullptr;
  };
  tClassInterface native("NATIVE");
  tClassInterface derived("C", "NATIVE", 0, &program, 0, nullptr, nullptr);
  app.ClassList().Add(&derived);
  app.ClassList().Add(&native);
  tInterMethod* m = DefineMethod("N", tInterMethod::kPublic, nullptr);
  auto* call = new Creation(7u, nullptr, nullptr, nullptr);
  call->SetFuncName("N");
  call->function = m;
  call->object = &a;
  call->cls = &derived;
  calls.emplace_back(call);
  Run(call);
  EXPECT_EQ(std::string(app.lastError.description.Str()), "constructor of class C:N must initialize the parent class NATIVE");
  EXPECT_EQ(app.lastError.severity, 3);
  EXPECT_EQ(app.lastError.genCode, 56);
  app.ClassList().Remove(app.ClassList().Count() - 1);
  app.ClassList().Remove(app.ClassList().Count() - 1);
}

// ---- STATICCALL ---------------------------------------------------------------------------

TEST_F(CallTest, StaticCallFindsTheProgramByItsExtensionsOrDoesNothing) {
  tProgram other(&app);
  other.SrcName("LIB.PRG");
  if (vmlist::IndexOf(app.getProgramList(), &other) < 0) app.getProgramList().Add(&other);
  int runs = 0;
  tInterFunction* f = Define("HELPER", {}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv*) { return ++runs, 0; }));
  });
  app.baseFrame.unregister(f);
  f->program = &other;
  other.staticEnv()->FunctionList().Add(f);

  struct Case {
    const char* programName;
    int runs;
  } cases[] = {{"LIB", 1}, {"MISSING", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programName);
    tStaticFunctionCall call(7u, nullptr, nullptr, nullptr);
    call.SetFuncName("HELPER");
    call.programName = c.programName;
    EXPECT_EQ(call.run(&app.baseFrame, nullptr), 0);
    EXPECT_EQ(runs, c.runs);
  }
  // A function listed with the program but belonging to another one.
  f->program = &program;
  tStaticFunctionCall call(7u, nullptr, nullptr, nullptr);
  call.SetFuncName("HELPER");
  call.programName = "LIB";
  call.run(&app.baseFrame, nullptr);
  EXPECT_EQ(runs, 1);
  other.staticEnv()->FunctionList().Remove(0);
}

// ---- Allocations -----------------------------------------------------------------------------

TEST_F(CallTest, RepeatedCallsWithNumbersAllocateNothingAfterTheFirst) {
  // The step writes its result in place and the body refers to it: the
  // test's own steps allocate nothing.
  Define("F", {{"A", 'U'}, {"B", 'U'}}, [&](tStatList* body, tInterFunction*) {
    auto* step = new Step(nullptr);
    step->fn = [step](tLocalEnv* frame) {
      static_cast<tInstrVar&>(*step) = Var(frame, "A")->get_vekdouble() + Var(frame, "B")->get_vekdouble();
      return 1;
    };
    body->Add(step);
  });
  tInterFunctionCall* call = Call("F", {Num(1), Num(2)});
  Run(call);
  Run(call);
  const unsigned long before = vekAllocCount();
  for (int i = 0; i < 50; ++i) Run(call);
  EXPECT_EQ(vekAllocCount() - before, 0u);
  EXPECT_EQ(call->get_vekdouble(), 3.0);
}

// ---- What a call reports: debugger, coverage, profiler ---------------------------------------

// Writes every consultation into a shared log, by the node that consulted.
class RecordingDebugger : public FakeDebugger {
 public:
  explicit RecordingDebugger(std::vector<std::string>& log_) : log(log_) {}
  int getAction() override {
    log.push_back(currentNode ? std::string("step:") + currentNode->vName(nullptr).Str() : "step:?");
    return 0;
  }
  std::vector<std::string>& log;
};

class RecordingCoverage : public tCodeCoverage {
 public:
  explicit RecordingCoverage(std::vector<std::string>& log_) : log(log_) {}
  int getAction() override {
    log.push_back("covered");
    return 0;
  }
  std::vector<std::string>& log;
};

// An argument or body step that logs when it runs.
class Probe : public tInstrVar {
 public:
  Probe(std::vector<std::string>& log_, const char* tag_) : log(log_), tag(tag_) {}
  int run(tLocalEnv*, tDebugger*) override {
    log.push_back(tag);
    return 0;
  }
  std::vector<std::string>& log;
  std::string tag;
};

TEST_F(CallTest, ACallReportsToTheDebuggerBeforeItsArgumentsRun) {
  std::vector<std::string> log;
  RecordingDebugger debugger(log);
  RecordingCoverage coverage(log);
  Define("F", {{"A", 'U'}}, [&](tStatList* body, tInterFunction*) { body->Add(new Probe(log, "body")); });
  struct Case {
    const char* name;
    tDebugger* given;
    tDebugger* attached;
    bool deleting;
    std::vector<std::string> expected;
  } cases[] = {
      {"F", &debugger, nullptr, false, {"step:F", "arg", "body"}},
      // The application's coverage collector follows a call run without one.
      {"F", nullptr, &coverage, false, {"covered", "arg", "body"}},
      {"F", nullptr, nullptr, false, {"arg", "body"}},
      {"F", &debugger, nullptr, true, {"arg", "body"}},
      // A name that binds to nothing still reports before it raises.
      {"NOWHERE", &debugger, nullptr, false, {"step:NOWHERE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.given ? " given" : "") + (c.attached ? " attached" : "") +
                 (c.deleting ? " deleting" : ""));
    log.clear();
    // Without an attached debugger the name that binds to nothing is answered.
    if (c.attached)
      app.Debugger(c.attached);
    else
      AnswerErrors(app);
    app.SetDeleting(c.deleting);
    tInterFunctionCall* call = Call(c.name, {new Probe(log, "arg")});
    call->run(&app.baseFrame, c.given);
    app.SetDeleting(0);
    EXPECT_EQ(log, c.expected);
  }
  app.Debugger(nullptr);
}

TEST_F(CallTest, TheCoverageCollectorIsTheAttachedDebuggerOnlyWhenItIsOne) {
  std::vector<std::string> log;
  RecordingDebugger debugger(log);
  RecordingCoverage coverage(log), other(log);
  StopAnsweringErrors(app);
  app.setCoverage(&coverage);
  EXPECT_EQ(app.getCoverage(), &coverage);
  app.setCoverage(&other);  // refused: one is attached
  EXPECT_EQ(app.getCoverage(), &coverage);
  app.setCoverage(nullptr);
  app.Debugger(&debugger);
  EXPECT_EQ(app.getCoverage(), nullptr);
  app.setCoverage(&coverage);
  EXPECT_EQ(app.Debugger(), &debugger);
  app.Debugger(nullptr);
}

TEST_F(CallTest, ProfiledCallsAreRecordedWithTheirCaller) {
  program.srcName = "MAIN.PRG";
  tInterFunctionCall* inner = Call("G");
  inner->line = 9;
  Define("G", {}, nullptr);
  Define("F", {}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv* frame) { return inner->run(frame, nullptr); }));
  });
  tInterFunctionCall* outer = Call("F");
  Run(outer);
  EXPECT_EQ(app.getFCSList().Count(), 0) << "nothing is recorded while the profiler is off";

  app.logProfile = 1;
  Run(outer);
  const tFCSList& profile = app.getFCSList();
  ASSERT_EQ(profile.Count(), 2);
  EXPECT_EQ(profile.counts[0], 2);
  // The inner call's caller is the outer function's frame.
  tFunctionCallStat* g = profile.Find("G");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->places.Count(), 1);
  EXPECT_EQ(std::string(g->places[0]->key.Str()), "F (MAIN.PRG):9");
  tFunctionCallStat* f = profile.Find("F");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->places.Count(), 1);
  EXPECT_EQ(std::string(f->places[0]->key.Str()), "(Internal Step):7");
  for (tFunctionCallStat* stat : {f, g}) {
    EXPECT_EQ(std::string(stat->program.Str()), "MAIN.PRG");
    EXPECT_EQ(stat->calls, 1);
    EXPECT_GE(stat->total, 0.0);
  }
}

TEST_F(CallTest, ProfiledMethodCallsNameTheClassAndCatchALostObject) {
  tClassInterface cls("POINT");
  tClassInstance object(&cls, &app);
  app.logProfile = 1;
  struct Case {
    const char* method;
    bool throughObject;
    const char* profiled;  // none: the call ends in the lost-object assertion
  } cases[] = {
      {"MOVE", false, "POINT:MOVE"},
      // A destructor is named before its object goes and is not checked.
      {"DESTROY", true, "POINT:DESTROY"},
      {"MOVE", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.throughObject ? " through an object" : ""));
    app.getFCSList().Destroy();
    auto* m = static_cast<tInterMethod*>(Define(c.method, {}, nullptr, true));
    m->cls = &cls;
    app.baseFrame.unregister(m);
    MethodCall* call = c.throughObject ? new ObjectMethodCall(7u, nullptr, nullptr, nullptr)
                                       : new MethodCall(7u, nullptr, nullptr, nullptr);
    calls.emplace_back(call);
    call->SetFuncName(c.method);
    call->function = m;
    call->object = &object;
    if (c.profiled) {
      call->run(&app.baseFrame, nullptr);
      ASSERT_EQ(app.getFCSList().Count(), 1);
      EXPECT_EQ(std::string(app.getFCSList()[0]->function.Str()), c.profiled);
    } else {
      auto failure = CatchAssert([&] { call->run(&app.baseFrame, nullptr); });
      ASSERT_TRUE(failure);
      const std::string text =
          "variable OPOINT is not an object anymore in (Internal Step). You can try deactivate LOGPROFILER or "
          "check your routine";
      EXPECT_EQ(std::string(failure->message), text);
      EXPECT_EQ(std::string(app.lastError.description.Str()), text);
      EXPECT_EQ(app.lastError.genCode, 57);
      EXPECT_EQ(app.lastError.severity, 2);
      EXPECT_EQ(app.getFCSList().Count(), 0);
      EXPECT_EQ(app.callStack->Count(), 0);
    }
  }
  calls.clear();
  Drop();
}

// ---- Leaving a call by quit request or lost connection ----------------------------------------

TEST_F(CallTest, AQuitRequestLeavesTheFramesAndGoesOnAsANewRequest) {
  tLocalEnv* current = app.getCurrentEnv();
  tInterFunction* f = Define("F", {}, [&](tStatList* body, tInterFunction*) {
    body->Add(new Step([&](tLocalEnv*) -> int { throw new tQuitException(); }));
  });
  tQuitException* caught = nullptr;
  try {
    Run(Call("F"));
  } catch (tQuitException* e) {
    caught = e;
  }
  ASSERT_NE(caught, nullptr);
  delete caught;
  EXPECT_TRUE(app.IsQuitting());
  EXPECT_EQ(app.callStack->Count(), 0);
  EXPECT_EQ(app.getCurrentEnv(), current);
  EXPECT_EQ(f->depth, 0);
  EXPECT_EQ(program.runningCount, 0);
}

TEST_F(CallTest, AConnectionErrorFromTheBodyIsShownWhenAskedOtherwisePassesOn) {
  struct Case {
    int kind;
    bool showSync;
    bool shown;
  } cases[] = {{5, true, true}, {16, true, false}, {5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.showSync ? " shown in sync" : ""));
    testhooks::Clear();
    app.getGlobalShowSyncErrorStack() = c.showSync;
    tConnnErrorException* thrown = nullptr;
    tInterFunction* f = Define("F", {}, [&](tStatList* body, tInterFunction*) {
      body->Add(new Step([&](tLocalEnv*) -> int { throw thrown = new tConnnErrorException(c.kind, "lost", nullptr, 77); }));
    });
    tConnnErrorException* caught = nullptr;
    bool quit = false;
    try {
      Run(Call("F"));
    } catch (tConnnErrorException* e) {
      caught = e;
    } catch (tQuitException* e) {
      // The report ends the application; the connection error is gone with it.
      delete e;
      quit = true;
    }
    EXPECT_EQ(quit, c.shown);
    EXPECT_EQ(caught, c.shown ? nullptr : thrown);
    delete caught;
    std::string printed;
    for (const std::string& p : testhooks::Prints()) printed += p;
    EXPECT_EQ(printed.find("lost in file NULL line 77") != std::string::npos, c.shown) << printed;
    EXPECT_EQ(app.callStack->Count(), 0);
    EXPECT_EQ(f->depth, 0);
    EXPECT_EQ(program.runningCount, 0);
    Drop();
    app.quitting = 0;
  }
  app.getGlobalShowSyncErrorStack() = 0;
}

// Repositories whose every read fails with the exception a test gives.
class FailingRpo : public OneSourceRpo {
 public:
  bool GetApoInfo(const char*, long double*, eBuildType*, eBinaryType*, int*, int*, int*, eRpoType*) override {
    fail();
    return false;
  }
  std::function<void()> fail;
};

TEST_F(CallTest, FailuresWhileTheBodyLoads) {
  auto* rpo = new FailingRpo();
  app.rpoManager = rpo;
  program.srcName = "MAIN.PRG";
  tInterFunction* f = Define("F", {}, nullptr);
  delete f->body;
  f->body = nullptr;
  f->bodyLength = 10;
  tInterFunctionCall* call = Call("F");
  const char* noBody = "Function F has no defined body.";

  // An assertion becomes an error; inside TRY the call ends there.
  rpo->fail = [] { DoAssert("stream", 3, "bad stream", 0); };
  app.tryDepth = app.protectionMode = 1;
  AnswerErrorsInsideTry(app);
  EXPECT_EQ(Run(call), 4096);
  EXPECT_EQ(std::string(app.lastError.description.Str()), "bad stream in file stream at line 3\n");
  app.tryDepth = app.protectionMode = 0;
  AnswerErrors(app);
  auto failure = CatchAssert([&] { Run(call); });
  ASSERT_TRUE(failure);
  EXPECT_STREQ(failure->message, noBody);

  // A connection error is shown, which ends the application, unless it is to pass on.
  rpo->fail = [] { throw new tConnnErrorException(5, "gone", "net", 4); };
  app.getGlobalShowSyncErrorStack() = 1;
  testhooks::Clear();
  EXPECT_THROW(
      {
        try {
          Run(call);
        } catch (tQuitException* e) {
          delete e;
          throw 1;
        }
      },
      int);
  std::string printed;
  for (const std::string& p : testhooks::Prints()) printed += p;
  EXPECT_NE(printed.find("gone in file net line 4"), std::string::npos) << printed;
  app.quitting = 0;
  app.getGlobalShowSyncErrorStack() = 0;
  EXPECT_THROW(
      {
        try {
          Run(call);
        } catch (tConnnErrorException* e) {
          delete e;
          throw 1;
        }
      },
      int);
  EXPECT_EQ(program.runningCount, 0);
  EXPECT_EQ(app.callStack->Count(), 0);
}

}  // namespace
