#include "vm/nodes/vars.h"
#include "error_answer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "lib_base/datetime.h"
#include "lib_base/vekmem.h"
#include "vm/nodes/assign.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ilist.h"
#include "vm/values/namedvar.h"
#include "vm/env/privateenv.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/values/variablelist.h"

namespace {

// A node that runs a test's code; its C++ form is a fixed text.
class Probe : public tInstrVar {
 public:
  explicit Probe(std::function<int(tLocalEnv*)> fn_ = nullptr, std::string cpp_ = "") : fn(std::move(fn_)), cpp(cpp_) {}
  int run(tLocalEnv* frame, tDebugger*) override { return fn ? fn(frame) : 0; }
  bool transCpp(tLocalEnv*, tSrcFile& target) override {
    target.expr = cpp.c_str();
    return !cpp.empty();
  }
  std::function<int(tLocalEnv*)> fn;
  std::string cpp;
};

// A call's frames: local (kind 4) under private (2) under the public frame.
class VarTest : public HookedTest {
 protected:
  VarTest() : privates(&app.baseFrame, &app, nullptr), local(&privates, &app, nullptr) { AnswerErrors(app); }

  tNamedVar* In(tLocalEnv& frame, const char* name) {
    tVariableList* vars = frame.getVarListPointer();
    for (int i = 0; vars && i < vars->Count(); ++i)
      if (strcmp((*vars)[i]->varName, name) == 0) return (*vars)[i];
    return nullptr;
  }

  std::unique_ptr<tVarRefIdConst> Ref(const char* name, bool target = false) {
    auto ref = std::make_unique<tVarRefIdConst>(app.symTab.getSymTabRef(name, 0), 4u);
    ref->linkedRun = target ? 1 : 0;
    return ref;
  }

  tPublicEnv app;
  tPrivateEnv privates;
  tLocalEnv local;
};

TEST_F(VarTest, AReadOfAMissingNameRaisesAndStaysUnbound) {
  for (bool inTry : {false, true}) {
    app.tryDepth = inTry ? 1 : 0;
    app.protectionMode = inTry ? 1 : 0;
    if (inTry) AnswerErrorsInsideTry(app); else AnswerErrors(app);  // the error comes back to the node
    auto ref = Ref("GHOST");
    EXPECT_EQ(ref->run(&local, nullptr), inTry ? 4096 : 0);
    EXPECT_EQ(std::string(app.lastError.description.Str()), "variable does not exist GHOST");
    EXPECT_EQ(app.lastError.genCode, 14);
    EXPECT_EQ(ref->var, nullptr);
  }
  app.tryDepth = 0;
  StopAnsweringErrors(app);
  const int errors = app.errorCount;
  auto quiet = Ref("GHOST");
  quiet->reportMissing = 0;
  EXPECT_EQ(quiet->run(&local, nullptr), 0);
  EXPECT_EQ(app.errorCount, errors);
}

TEST_F(VarTest, AnAssignmentCreatesAPrivateAndSharesItsContent) {
  auto ref = Ref("X", true);
  ref->run(&local, nullptr);
  tNamedVar* x = In(privates, "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(ref->var, x);
  static_cast<tInstrVar&>(*ref) = 5.0;
  EXPECT_EQ(x->get_vekdouble(), 5.0);
  EXPECT_EQ(In(local, "X"), nullptr);
}

TEST_F(VarTest, DeclarationModesChooseTheFrame) {
  struct Case {
    unsigned char mode;
    tLocalEnv* expected;
  } cases[] = {{1, &app.baseFrame}, {2, &privates}, {4, &local}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    local.declScope = c.mode;
    const std::string name = "V" + std::to_string(c.mode);
    auto ref = Ref(name.c_str(), true);
    ref->run(&local, nullptr);
    EXPECT_NE(In(*c.expected, name.c_str()), nullptr);
  }
  local.declScope = 0;
}

TEST_F(VarTest, BoundOnceUntilTheVariableGoes) {
  *privates.VarList()->getVar("Y", 10, &privates, 1) = 1.0;
  auto ref = Ref("Y");
  ref->run(&local, nullptr);
  tNamedVar* first = ref->var;
  ASSERT_NE(first, nullptr);
  ref->run(&local, nullptr);
  EXPECT_EQ(ref->var, first);
  privates.VarList()->Del(first->bucket, "Y", 10);
  EXPECT_EQ(ref->var, nullptr);
  *local.VarList()->getVar("Y", 10, &local, 1) = 2.0;
  ref->run(&local, nullptr);
  EXPECT_EQ(ref->get_vekdouble(), 2.0);
}

TEST_F(VarTest, ReadsOfABoundReferenceAllocateNothing) {
  *local.VarList()->getVar("R", 10, &local, 1) = 7.0;
  auto ref = Ref("R");
  ref->run(&local, nullptr);
  const unsigned long before = vekAllocCount();
  double sum = 0;
  for (int i = 0; i < 50; ++i) {
    ref->run(&local, nullptr);
    sum += ref->get_vekdouble();
  }
  EXPECT_EQ(vekAllocCount() - before, 0u);
  EXPECT_EQ(sum, 350.0);
}

TEST_F(VarTest, AnInnerActivationBindsAfreshAndTheOuterBindingReturns) {
  tNamedVar* outer = local.VarList()->getVar("N", 10, &local, 1);
  *outer = 1.0;
  auto ref = Ref("N");
  ref->run(&local, nullptr);
  ref->newValue();
  tLocalEnv inner(&privates, &app, nullptr);
  *inner.VarList()->getVar("N", 10, &inner, 1) = 2.0;
  ref->run(&inner, nullptr);
  EXPECT_EQ(ref->get_vekdouble(), 2.0);
  ref->deleteValue();
  EXPECT_EQ(ref->var, outer);
  EXPECT_EQ(ref->get_vekdouble(), 1.0);
}

TEST_F(VarTest, MemoryFormCreatesAPrivateAndRestoresTheMode) {
  local.declScope = 4;
  tMemVar mem;
  mem.inner = Ref("M1").release();
  EXPECT_EQ(mem.run(&local, nullptr), 0);
  EXPECT_NE(In(privates, "M1"), nullptr);
  EXPECT_EQ(local.declScope, 4);
  EXPECT_EQ(std::string(mem.vName(&local).Str()), "M->M1");
  EXPECT_EQ(app.getDisableDBSearchCount(), 0);
}

TEST_F(VarTest, BadInputIsRefusedWithoutACrash) {
  tVarRefIdConst unnamed;
  EXPECT_EQ(unnamed.run(&local, nullptr), 0);
  EXPECT_EQ(unnamed.var, nullptr);
  auto ref = Ref("Z", true);
  EXPECT_EQ(ref->run(nullptr, nullptr), 0);
  tPrivateDefs defs(1u);
  defs.Add(Ref("Z", true).release());
  EXPECT_EQ(defs.run(nullptr, nullptr), 0);
  tVarRef nilName;
  nilName.nameNode = new tInstrVar();
  EXPECT_EQ(nilName.run(&local, nullptr), 0);
  EXPECT_EQ(nilName.var, nullptr);
}

TEST_F(VarTest, ANameComputedAtRunTimeResolvesLikeAFixedOne) {
  *privates.VarList()->getVar("Q", 10, &privates, 1) = 4.0;
  tVarRef found;
  found.nameNode = new tInstrVar(tString("Q"));
  found.run(&local, nullptr);
  EXPECT_EQ(found.get_vekdouble(), 4.0);
  tVarRef missing;
  missing.nameNode = new tInstrVar(tString("NOPE"));
  EXPECT_EQ(missing.run(&local, nullptr), 0);
  EXPECT_EQ(std::string(app.lastError.description.Str()), "variable does not exist NOPE");
  privates.VarList()->Del(tVariableList::hashfunc("Q"), "Q", 10);
  EXPECT_EQ(found.var, nullptr);
}

// ---- Declarations ---------------------------------------------------------------------------

TEST_F(VarTest, DeclarationsSetTheModeWhileTheyRunAndRestoreIt) {
  std::vector<int> seen;
  auto record = [&](tLocalEnv* frame) { return seen.push_back(frame->declScope), 0; };
  std::unique_ptr<tPrivateDefs> kinds[] = {std::make_unique<tPrivateDefs>(1u), std::make_unique<tPublicDefs>(1u),
                                           std::make_unique<tStaticDefs>(1u), std::make_unique<tLocalDefs>(1u)};
  for (auto& defs : kinds) {
    defs->Add(new Probe(record));
    defs->run(&local, nullptr);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 3, 4}));
  EXPECT_EQ(local.declScope, 0);

  tPrivateDefs throwing(1u);
  throwing.Add(new Probe([](tLocalEnv*) -> int { throw 1; }));
  EXPECT_THROW(throwing.run(&local, nullptr), int);
  EXPECT_EQ(local.declScope, 0);
}

TEST_F(VarTest, LocalRunsTheInitialValueBeforeTheVariable) {
  std::vector<std::string> order;
  auto* value = new Probe([&](tLocalEnv*) { return order.push_back("value"), 0; });
  static_cast<tInstrVar&>(*value) = 1.0;
  auto* assignment = new tAssign(Ref("A").release());
  assignment->value = value;
  std::unique_ptr<Probe> valueOwner(value);  // an assignment without hasValue does not own its value
  tLocalDefs defs(1u);
  defs.Add(assignment);
  defs.Add(Ref("B").release());
  defs.run(&local, nullptr);
  ASSERT_NE(In(local, "A"), nullptr);
  EXPECT_EQ(In(local, "A")->get_vekdouble(), 1.0);
  EXPECT_EQ(order, (std::vector<std::string>{"value"}));
  EXPECT_EQ(local.declScope, 0);
}

TEST_F(VarTest, ParametersMakeTheNamedVariablesInTheRunningFrame) {
  tParmDef parms(1u);
  parms.Add(new tInstrVar(tString("P1")));
  auto* number = new tInstrVar();
  *number = 3.0;
  parms.Add(number);
  parms.run(&local, nullptr);
  EXPECT_NE(In(local, "P1"), nullptr);
  EXPECT_EQ(local.getVarListPointer()->Count(), 1);
}

TEST_F(VarTest, ArgumentListsPrintAsCppArguments) {
  tParmList list(1u);
  list.Add(new Probe(nullptr, "a"));
  list.Add(new Probe(nullptr, "True, b"));
  tSrcFile plain;
  EXPECT_TRUE(list.transCpp(&local, plain));
  EXPECT_EQ(std::string(plain.expr.Str()), "False, a,True, b");

  tSrcFile calc;
  calc.rpnCalc = 1;
  EXPECT_TRUE(list.transCpp(&local, calc));
  EXPECT_EQ(std::string(calc.expr.Str()), "__rpnCalc.Use()");
  EXPECT_EQ(std::string(calc.sprintf().Str()), "__rpnCalc.Enter(a);\n__rpnCalc.Enter(True, b);\n");
}

TEST_F(VarTest, DeclarationsOpenAndCloseTheirScopeInTheDeclarationPart) {
  struct Case {
    std::unique_ptr<tPrivateDefs> defs;
    const char* scope;
  } cases[] = {{std::make_unique<tPrivateDefs>(1u), "evtPrivate"},
               {std::make_unique<tPublicDefs>(1u), "evtPublic"},
               {std::make_unique<tLocalDefs>(1u), "evtLocal"}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.scope);
    c.defs->Add(new Probe(nullptr, "x"));
    tSrcFile file;
    EXPECT_TRUE(c.defs->transCpp(&local, file));
    EXPECT_EQ(std::string(file.Declarations().sprintf().Str()),
              std::string("__LocalEnv.createScope(") + c.scope + ");\n__LocalEnv.createScope(evtNone);\n");
  }
}

}  // namespace

namespace {

// ---- Creation -----------------------------------------------------------------------------------

class CreateTest : public VarTest {
 protected:
  std::unique_ptr<tCreateVarIdConst> Create(const char* name, unsigned char contentType) {
    auto node = std::make_unique<tCreateVarIdConst>(4u);
    node->varName = app.symTab.getSymTabRef(name, 0);
    node->hash = static_cast<unsigned>(tVariableList::hashfunc(node->varName));
    node->contentType = contentType;
    if (contentType) node->descriptor = rContentTypeFactory::CreateContentFor(contentType);
    return node;
  }
};

TEST_F(CreateTest, ANewTypedVariableGetsItsInitialValueAndAnOldOneKeepsItsOwn) {
  struct Case {
    unsigned char contentType;
    char letter;
    double value;
  } cases[] = {{3, 'N', 0}, {6, 'L', 0}, {7, 'D', static_cast<double>(EncodeDate(1899, 12, 31, 1900, false))}, {0, 'U', 0}};
  local.declScope = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.contentType));
    const std::string name = "T" + std::to_string(c.contentType);
    auto node = Create(name.c_str(), c.contentType);
    node->run(&local, nullptr);
    tNamedVar* var = In(local, name.c_str());
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->Type(), c.letter);
    if (c.letter == 'N' || c.letter == 'D') {
      EXPECT_EQ(static_cast<double>(var->get_vekdouble()), c.value);
    }
    if (c.letter == 'L') {
      EXPECT_EQ(static_cast<unsigned char>(*var), 0);
    }
    *var = 5.0;
    node->run(&local, nullptr);
    EXPECT_EQ(var->get_vekdouble(), 5.0);
  }
  local.declScope = 0;
}

TEST_F(CreateTest, PrivateBindsTheFunctionsReferencesAtOnce) {
  tInterFunction f;
  auto ref = Ref("P");
  ref->link(nullptr, &f);
  auto node = Create("P", 0);
  node->link(nullptr, &f);
  local.declScope = 2;
  node->run(&local, nullptr);
  local.declScope = 0;
  ASSERT_NE(In(privates, "P"), nullptr);
  EXPECT_EQ(ref->var, In(privates, "P"));
  ref.reset();
  EXPECT_EQ(f.localSlots.Count(), 0);
}

TEST_F(CreateTest, ADeclarationWithoutItsTargetFrameCreatesNothing) {
  tLocalEnv outermost(nullptr, &app, nullptr, 2);
  outermost.declScope = 4;
  Create("NOWHERE", 3)->run(&outermost, nullptr);
  EXPECT_EQ(In(outermost, "NOWHERE"), nullptr);
  tCreateVar unnamed;
  EXPECT_EQ(unnamed.run(&outermost, nullptr), 0);
}

}  // namespace
