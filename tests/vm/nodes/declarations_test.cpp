#include <gtest/gtest.h>
#include "error_answer.h"

#include <functional>
#include <memory>
#include <string>

#include "test_hooks.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/values/contenttype.h"
#include "tests/vm/fake_debugger.h"
#include "vm/env/httpenv.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/values/namedvar.h"
#include "vm/env/privateenv.h"
#include "vm/env/publicenv.h"
#include "tests/vm/replay_recording.h"
#include "vm/print/srcfile.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"

namespace {

// A call's frames: local (kind 4) under private (2) under the public frame.
class DeclTest : public HookedTest {
 protected:
  DeclTest() : privates(&app.baseFrame, &app, nullptr), local(&privates, &app, nullptr) {
    AnswerErrors(app);
    app.setVarNameLen(10);
  }

  const char* Name(const char* text) { return app.symTab.getSymTabRef(text, 0); }
  tVarRefIdConst* Ref(const char* name, unsigned line = 0) { return new tVarRefIdConst(Name(name), line); }
  tCreateVarIdConst* Create(const char* name, unsigned line = 0) {
    auto* node = new tCreateVarIdConst(line);
    node->varName = Name(name);
    node->hash = static_cast<unsigned>(tVariableList::hashfunc(node->varName));
    return node;
  }
  tConst* Number(double n, unsigned line = 0) {
    auto* c = new tConst(line);
    *c = n;
    return c;
  }
  tNamedVar* In(tLocalEnv& frame, const char* name) {
    tVariableList* vars = frame.getVarListPointer();
    for (int i = 0; vars && i < vars->Count(); ++i)
      if (strcmp((*vars)[i]->varName, name) == 0) return (*vars)[i];
    return nullptr;
  }
  static std::string Text(tSrcFile& file) { return file.sprintf().Str(); }

  tPublicEnv app;
  tPrivateEnv privates;
  tLocalEnv local;
};

// ---- Printing declarations -------------------------------------------------------------------

TEST_F(DeclTest, DeclarationsPrintTheirKeywordAndNames) {
  struct Case {
    const char* what;
    std::function<tInstrVar*()> make;
    std::string expected;
  } cases[] = {
      {"private takes the first element's line",
       [&] {
         auto* d = new tPrivateDefs(0u);
         d->Add(Create("A", 2));
         d->Add(Create("B", 2));
         return d;
       },
       "\nprivate A,B\n"},
      {"public", [&] {
         auto* d = new tPublicDefs(1u);
         d->Add(Create("P", 1));
         return d;
       },
       "public P\n"},
      {"static", [&] {
         auto* d = new tStaticDefs(1u);
         d->Add(Create("S", 1));
         return d;
       },
       "static S\n"},
      {"parameters", [&] {
         auto* d = new tParmDef(1u);
         d->Add(Create("X", 1));
         d->Add(Create("Y", 1));
         return d;
       },
       "Parameters X,Y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<tInstrVar> node(c.make());
    tSrcFile file;
    EXPECT_TRUE(node->transNorel(&local, file));
    EXPECT_EQ(Text(file), c.expected);
  }
}

TEST_F(DeclTest, LocalJoinsALineThatHoldsAStatement) {
  tSrcFile file;
  *file.line(3) += "x := 1";
  tLocalDefs local3(3u);
  local3.Add(Create("I", 3));
  EXPECT_TRUE(local3.transNorel(&local, file));
  EXPECT_EQ(Text(file), "\n\nx := 1; local I\n");
}

TEST_F(DeclTest, CreationNodesPrintStaticOnlyInTheFileLevelList) {
  struct Case {
    bool flag;
    bool lastLine;
    std::string expected;
  } cases[] = {{true, false, "static N\n\n"}, {true, true, "N\n"}, {false, false, "N\n\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flag << c.lastLine);
    tSrcFile file;
    file.line(c.lastLine ? 1 : 2);
    local.staticListFlag = c.flag ? 1 : 0;
    std::unique_ptr<tCreateVarIdConst> node(Create("N", 1));
    EXPECT_TRUE(node->transNorel(&local, file));
    EXPECT_EQ(Text(file), c.expected);
    file.expr = "";
    EXPECT_TRUE(node->transCpp(&local, file));
    EXPECT_EQ(std::string(file.expr.Str()), "N");
    tString out;
    EXPECT_FALSE(node->translate(&local, static_cast<eLanguage>(10), ",", out));
  }
  local.staticListFlag = 0;
}

TEST_F(DeclTest, ArgumentListsTranslateToCppTextAndDeclarationsRefuse) {
  tParmList args;
  args.Add(Number(1));
  args.Add(Number(2));
  tString out;
  EXPECT_TRUE(args.translate(&local, static_cast<eLanguage>(10), "", out));
  EXPECT_EQ(std::string(out.Str()), "1,2");

  tPrivateDefs decl(1u);
  tVarDefList defs(1u);
  tIdentList idents(1u);
  for (tInstrVar* node : {static_cast<tInstrVar*>(&decl), static_cast<tInstrVar*>(&defs),
                          static_cast<tInstrVar*>(&idents)}) {
    tString none;
    EXPECT_FALSE(node->translate(&local, static_cast<eLanguage>(10), ",", none)) << node->eType();
  }
}

// ---- Building definition lists ---------------------------------------------------------------

TEST_F(DeclTest, DefinitionListsFlattenAndMoveIntoDeclarations) {
  auto* inner = new tVarDefList(2u);
  inner->Add(Create("A", 2));
  inner->Add(Create("B", 2));
  tVarDefList defs(2u);
  defs.AddDefinitions(inner);  // flattened and deleted
  defs.AddDefinitions(Create("C", 2));
  defs.AddDefinitions(nullptr);
  ASSERT_EQ(defs.Count(), 3);
  EXPECT_STREQ(defs[2]->name(), "C");

  // Untyped creation nodes have no copy of their own.
  EXPECT_NE(CatchAssert([&] { delete defs.clone(); }), nullptr);

  tVarDefList typedDefs(2u);
  auto* typed = new tCreateTypedVarIdConst(2u);
  typed->varName = Name("T");
  typed->contentType = 3;
  typed->descriptor = rContentTypeFactory::CreateContentFor(3);
  typedDefs.Add(typed);
  typedDefs.Add(Ref("R", 2));
  std::unique_ptr<tInstrVar> copy(typedDefs.clone());
  EXPECT_EQ(copy->eType(), 3);
  auto* copied = static_cast<tVarDefList*>(copy.get());
  ASSERT_EQ(copied->Count(), 2);
  auto* typedCopy = static_cast<tCreateTypedVarIdConst*>((*copied)[0]);
  EXPECT_NE(typedCopy, typed);
  EXPECT_EQ(typedCopy->contentType, 3);
  EXPECT_NE(typedCopy->descriptor, typed->descriptor);
  EXPECT_EQ(typedCopy->keyPtr, nullptr);
}

TEST_F(DeclTest, ADeclarationTakesTheParsersDefinitions) {
  auto* defs = new tVarDefList(5u);
  defs->Add(Create("A", 5));
  defs->Add(Create("B", 5));
  tLocalDefs decl(5u, defs);
  EXPECT_EQ(decl.Count(), 2);
  tPublicDefs single(6u, Create("P", 6));
  EXPECT_EQ(single.Count(), 1);
  tPrivateDefs empty(7u, nullptr);
  EXPECT_EQ(empty.Count(), 0);
}

// ---- Walks, clones and listeners of references -----------------------------------------------

TEST_F(DeclTest, ReferenceWalksAndClones) {
  tVarRefIdConst* ref = Ref("FIELD", 9);
  *privates.VarList()->getVar("FIELD", 10, &privates, 1) = 1.0;
  ref->run(&local, nullptr);
  ASSERT_NE(ref->var, nullptr);

  std::unique_ptr<tInstrVar> copy(ref->clone());
  auto* refCopy = static_cast<tVarRefIdConst*>(copy.get());
  EXPECT_EQ(copy->eType(), 31);
  EXPECT_EQ(refCopy->var, nullptr);
  EXPECT_EQ(refCopy->varName, ref->varName);
  EXPECT_EQ(refCopy->line, 9);

  for (int op : {1, 2, 5, 6}) EXPECT_EQ(ref->walkNode(static_cast<eWalkOp>(op), nullptr), ref) << op;
  EXPECT_EQ(ref->walkNode(static_cast<eWalkOp>(7), nullptr), ref);
  EXPECT_EQ(ref->walkFlag, 1);
  std::unique_ptr<tInstrVar> named(ref->walkNode(static_cast<eWalkOp>(4), nullptr));
  EXPECT_EQ(named->eType(), 27);
  EXPECT_STREQ(named->name(), "FIELD");
  // 3 replaces the node: the reference is gone, its variable keeps no
  // binding to it.
  tNamedVar* var = ref->var;
  std::unique_ptr<tInstrVar> replaced(ref->walkNode(static_cast<eWalkOp>(3), nullptr));
  EXPECT_EQ(replaced->eType(), 27);
  EXPECT_EQ(var->boundNodes.Count(), 0);

  std::unique_ptr<tCreateVarIdConst> create(Create("C"));
  EXPECT_EQ(create->walkNode(static_cast<eWalkOp>(2), nullptr), create.get());
  EXPECT_EQ(create->walkNode(static_cast<eWalkOp>(7), nullptr), create.get());
  EXPECT_EQ(create->walkNode(static_cast<eWalkOp>(3), nullptr), nullptr);
}

class Listener : public tValueChangeListener {
 public:
  int valueChanged(tInstrVar* value) override {
    seen = value;
    return 1;
  }
  tInstrVar* seen = nullptr;
};

TEST_F(DeclTest, TheListenerBelongsToTheBoundVariable) {
  std::unique_ptr<tVarRefIdConst> ref(Ref("L"));
  Listener listener;
  ref->setValueChangeListener(&listener);  // unbound: nothing
  EXPECT_EQ(ref->valueChangeListener(), nullptr);
  EXPECT_EQ(ref->emitValueChanged(), 0);
  tNamedVar* var = privates.VarList()->getVar("L", 10, &privates, 1);
  ref->run(&local, nullptr);
  ref->setValueChangeListener(&listener);
  EXPECT_EQ(var->valueChangeListener(), &listener);
  EXPECT_EQ(ref->emitValueChanged(), 1);
  EXPECT_EQ(listener.seen, var);
}

// ---- Local and fused references --------------------------------------------------------------

TEST_F(DeclTest, ALocalReferenceBindsItsNamesakesInTheFunction) {
  tInterFunction f;
  std::unique_ptr<tLocalVarRefIdConst> first(new tLocalVarRefIdConst(Name("I")));
  std::unique_ptr<tVarRefIdConst> second(Ref("I"));
  std::unique_ptr<tVarRefIdConst> other(Ref("J"));
  for (tInstrVar* node : {static_cast<tInstrVar*>(first.get()), static_cast<tInstrVar*>(second.get()),
                          static_cast<tInstrVar*>(other.get())})
    node->link(nullptr, &f);
  EXPECT_EQ(first->run(&local, nullptr), 0);
  tNamedVar* var = In(local, "I");
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(first->var, var);
  EXPECT_EQ(second->var, var);
  EXPECT_EQ(other->var, nullptr);

  // Outside a local frame it resolves as any reference: a read of a
  // missing name is an error, not a creation.
  std::unique_ptr<tLocalVarRefIdConst> outside(new tLocalVarRefIdConst(Name("K")));
  outside->run(&privates, nullptr);
  EXPECT_EQ(outside->var, nullptr);
  EXPECT_EQ(std::string(app.lastError.description.Str()), "variable does not exist K");
}

// A local reference makes its own local even where a caller's private of
// that name is visible; inside a RECOVER USING or CATCH frame it finds the
// bound name there and any other name among the function's locals.
TEST_F(DeclTest, ALocalReferenceStaysLocal) {
  tNamedVar* callers = privates.VarList()->getVar("M", 10, &privates, 1);
  std::unique_ptr<tLocalVarRefIdConst> shadow(new tLocalVarRefIdConst(Name("M")));
  shadow->run(&local, nullptr);
  ASSERT_NE(shadow->var, nullptr);
  EXPECT_NE(shadow->var, callers);
  EXPECT_EQ(shadow->var, In(local, "M"));

  tNamedVar* functions = local.VarList()->getVar("N", 10, &local, 1);
  tBindingFrame binding(&local);
  tNamedVar* bound = binding.VarList()->getVar("E", 10, &binding, 1);
  std::unique_ptr<tLocalVarRefIdConst> inner(new tLocalVarRefIdConst(Name("N")));
  inner->run(&binding, nullptr);
  EXPECT_EQ(inner->var, functions);
  std::unique_ptr<tLocalVarRefIdConst> named(new tLocalVarRefIdConst(Name("E")));
  named->run(&binding, nullptr);
  EXPECT_EQ(named->var, bound);
  std::unique_ptr<tLocalVarRefIdConst> fresh(new tLocalVarRefIdConst(Name("F")));
  fresh->run(&binding, nullptr);
  EXPECT_EQ(fresh->var, In(local, "F"));
  EXPECT_EQ(In(binding, "F"), nullptr);
}

TEST_F(DeclTest, AFusedAssignmentCreatesAndAssignsAndKeepsLayers) {
  tInterFunction f;
  auto node = std::make_unique<tAssignVarRefIdConst>(Name("Z"));
  node->value = Number(4);
  node->link(nullptr, &f);
  EXPECT_EQ(node->run(&local, nullptr), 0);
  tNamedVar* outer = In(privates, "Z");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->get_vekdouble(), 4);

  // A recursive activation binds afresh and the outer binding comes back.
  node->newValue();
  EXPECT_EQ(node->var, nullptr);
  tPrivateEnv inner(&privates, &app, nullptr);
  *inner.VarList()->getVar("Z", 10, &inner, 1) = 0.0;
  static_cast<tConst*>(node->value)->operator=(9.0);
  node->run(&inner, nullptr);
  EXPECT_EQ(In(inner, "Z")->get_vekdouble(), 9);
  node->deleteValue();
  EXPECT_EQ(node->var, outer);
  EXPECT_EQ(outer->get_vekdouble(), 4);
}

TEST_F(DeclTest, RequestVariablesAreCreatedNilNeverReported) {
  struct Case {
    int kind;
    bool sessionLoaded;
  } cases[] = {{0, false}, {1, false}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto ref = std::make_unique<tHttpVarRefIdConst>(Name("MISSING_PARAMETER_NAME"));
    ref->kind = c.kind;
    const int errors = app.errorCount;
    EXPECT_EQ(ref->run(&local, nullptr), 0);
    EXPECT_EQ(app.errorCount, errors);
    tHttpEnv* web = app.getPublicHttpEnv();
    tNamedVar* var = In(*web->Frame(c.kind), "MISSING_PARAMETER_NAME");
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(ref->var, var);
    EXPECT_EQ(var->Type(), 'U');
    EXPECT_EQ(web->sessionLoaded != 0, c.sessionLoaded);
  }
  // Another list kind is another variable.
  EXPECT_NE(In(*app.getPublicHttpEnv()->Frame(0), "MISSING_PARAMETER_NAME"),
            In(*app.getPublicHttpEnv()->Frame(1), "MISSING_PARAMETER_NAME"));
}

class CountingDebugger : public FakeDebugger {
 public:
  int getAction() override {
    ++consulted;
    return 0;
  }
  int consulted = 0;
};

TEST_F(DeclTest, WhichNodesReportToTheDebugger) {
  *privates.VarList()->getVar("V", 10, &privates, 1) = 1.0;
  struct Case {
    const char* what;
    std::function<tInstrVar*()> make;
    int consulted;
  } cases[] = {
      {"a reference by name does not", [&] { return Ref("V"); }, 0},
      {"a creation node does", [&] { return Create("C"); }, 1},
      {"M-> does", [&] {
         auto* mem = new tMemVar();
         mem->inner = Ref("V");
         return mem;
       },
       1},
      {"@ does", [&] {
         auto* at = new tReference();
         at->inner = Ref("V");
         return at;
       },
       1},
      {"a fused assignment does", [&] {
         auto* fused = new tAssignVarRefIdConst(Name("F"));
         fused->value = Number(2);
         return fused;
       },
       1},
      {"PRIVATE does, and its element", [&] {
         auto* decl = new tPrivateDefs(1u);
         decl->Add(Create("D"));
         return decl;
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingDebugger debugger;
    std::unique_ptr<tInstrVar> node(c.make());
    node->run(&local, &debugger);
    EXPECT_EQ(debugger.consulted, c.consulted);
  }
}

TEST_F(DeclTest, ByReferenceCreatesAMissingVariableOnlyOnA4GLServer) {
  struct Case {
    int serverType;
    bool created;
  } cases[] = {{13, false}, {14, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serverType);
    app.serverType = c.serverType;
    const std::string name = "R" + std::to_string(c.serverType);
    tReference at;
    at.inner = Ref(name.c_str());
    at.run(&local, nullptr);
    EXPECT_EQ(In(privates, name.c_str()) != nullptr, c.created);
  }
  app.serverType = 13;
}

// ---- Replay lines ------------------------------------------------------------------------------

TEST_F(DeclTest, DeclarationsWriteReplayLines) {
  ReplayRecording recording(app);
  tLocalDefs decl(1u);
  auto* assignment = new tAssign(static_cast<tInstrVar*>(Ref("A")));
  assignment->value = Number(1);
  assignment->hasValue = 1;
  decl.Add(assignment);
  decl.Add(Create("B"));
  decl.run(&local, nullptr);
  EXPECT_EQ(recording.Lines(), "<V>A (N) (4) = 1\r\n<V>B (U) (4) = NIL\r\n");
  EXPECT_EQ(local.declScope, 0);
}

}  // namespace
