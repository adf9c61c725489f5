// Name resolution from frames (variables, functions, classes) and the
// application's program list, without repositories.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builtin_fixtures.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/values/namedvar.h"
#include "vm/env/privateenv.h"
#include "vm/env/program.h"
#include "vm/env/proglist.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"
#include "vm/values/variablelist.h"
#include "vm_fixtures.h"

namespace {

class EnvLookupTest : public HookedTest {};

tNamedVar* Declare(tLocalEnv& frame, const char* name, int length = 0) {
  return frame.VarList()->getVar(name, length, &frame, 1);
}

tInterFunction* UserFunction(const char* name, tProgramAbs* program = nullptr) {
  auto* f = new tInterFunction();
  f->fname = name;
  f->program = program;
  return f;
}

std::string Printed() {
  std::string out;
  for (const std::string& line : testhooks::Prints()) out += line;
  return out;
}

// Names of 11 characters that differ in the last one: one variable when 10
// characters count, two when 255 do, with and without the packed key.
TEST_F(EnvLookupTest, SignificantLengthDecidesWhetherLongNamesAreOneVariable) {
  const struct {
    int length;
    bool packed;
    bool same;
  } cases[] = {{10, false, true}, {10, true, true}, {255, false, false}, {255, true, false}};
  for (const auto& c : cases) {
    tPublicEnv app;
    app.getVarNameLen() = c.length;
    tLocalEnv local(nullptr, &app, nullptr);
    tNamedVar* stored = Declare(local, "COUNTERNUMA", c.length);
    name_as_number key{};
    tNamedVar::NameKey("COUNTERNUMB", key);
    const int bucket = tVariableList::hashfunc("COUNTERNUMB");
    tNamedVar* found = local.vars(bucket, "COUNTERNUMB", 0, c.packed ? &key : nullptr);
    EXPECT_EQ(found, c.same ? stored : nullptr) << c.length << (c.packed ? " packed" : "");
    EXPECT_EQ(local.getscope(bucket, "COUNTERNUMB", c.packed ? &key : nullptr), c.same ? 4 : 0) << c.length;
  }
}

// A call's frames (local -> private -> static) chained to a caller's
// frames and the application: which frame's variable each lookup finds.
TEST_F(EnvLookupTest, VariableLookupsFollowTheScopeOrder) {
  enum { L, P, S, CL, CP, CS, PUB, NONE };
  const struct {
    const char* what;
    std::vector<int> holders;
    int fromLocal;    // tLocalEnv::vars
    int fromPrivate;  // tPrivateEnv::vars
    int scope;        // getscope from the local frame
  } cases[] = {
      {"own table first", {L, P, S, PUB}, L, S, 4},
      {"then the first static frame", {P, S, PUB}, S, S, 3},
      {"then the call's private frame", {P, CP, PUB}, P, P, 2},
      {"then the callers' private frames", {CP, PUB}, CP, CP, 2},
      {"a caller's locals and statics are never seen", {CL, CS, PUB}, PUB, PUB, 1},
      {"nowhere visible", {CL, CS}, NONE, NONE, 0},
  };
  for (const auto& c : cases) {
    tPublicEnv app;
    tStaticEnv callerStatic(nullptr);
    callerStatic.app = &app;
    callerStatic.owner(&app.baseFrame);
    tPrivateEnv callerPrivate(&callerStatic, &app, nullptr);
    tLocalEnv callerLocal(&callerPrivate, &app, nullptr);
    tStaticEnv statics(nullptr);
    statics.app = &app;
    statics.owner(&callerLocal);
    tPrivateEnv privates(&statics, &app, nullptr);
    tLocalEnv local(&privates, &app, nullptr);
    tLocalEnv* frames[] = {&local, &privates, &statics, &callerLocal, &callerPrivate, &callerStatic, &app.baseFrame};
    tNamedVar* made[NONE + 1] = {};
    for (int holder : c.holders) made[holder] = Declare(*frames[holder], "TOTAL");
    const int bucket = tVariableList::hashfunc("TOTAL");
    EXPECT_EQ(local.vars(bucket, "TOTAL", 1, nullptr), made[c.fromLocal]) << c.what;
    EXPECT_EQ(privates.vars(bucket, "TOTAL", 1, nullptr), made[c.fromPrivate]) << c.what;
    EXPECT_EQ(local.getscope(bucket, "TOTAL", nullptr), c.scope) << c.what;
  }
}

TEST_F(EnvLookupTest, SearchVarStartsAtTheOwnerAndMakesNoVariable) {
  tPublicEnv app;
  tPrivateEnv outer(&app.baseFrame, &app, nullptr);
  tPrivateEnv inner(&outer, &app, nullptr);
  tNamedVar* own = Declare(inner, "X");
  const int bucket = tVariableList::hashfunc("X");
  EXPECT_EQ(inner.searchVar(bucket, "X", 2, nullptr), nullptr);  // the frame itself is not searched
  tNamedVar* theirs = Declare(outer, "X");
  EXPECT_EQ(inner.searchVar(bucket, "X", 2, nullptr), theirs);
  EXPECT_NE(own, theirs);
  EXPECT_EQ(outer.VarList()->Count(), 1);
  EXPECT_EQ(inner.vars(bucket, "Y", 1, nullptr), nullptr);
  EXPECT_EQ(inner.VarList()->Count(), 1);
}

TEST_F(EnvLookupTest, FunctionListsAreSearchedCaseFolded) {
  TestRegistry registry;
  tArray<tFunction> list;
  for (const char* name : {"ALPHA", "BETA", "GAMMA"}) list.Add(registry.Add(name, ""));
  const struct {
    const char* name;
    int length;
    bool found;
    int position;
  } cases[] = {
      {"beta", 255, true, 1},  {"ALPHB", 4, true, 0},   {"ALPHB", 255, false, 1}, {"A", 255, false, 0},
      {"ZETA", 255, false, 3}, {"anything", 0, true, 1},
  };
  for (const auto& c : cases) {
    int position = -1;
    EXPECT_EQ(FunctionListFind(&list, c.name, position, c.length), c.found) << c.name << "/" << c.length;
    EXPECT_EQ(position, c.position) << c.name << "/" << c.length;
  }
  tArray<tFunction> empty;
  int position = -1;
  EXPECT_FALSE(FunctionListFind(&empty, "X", position, 255));
  EXPECT_EQ(position, 0);
  list.Destroy();
}

TEST_F(EnvLookupTest, DeclaringFunctionsRefusesOnlyAVisibleOneOfTheSameKind) {
  TestRegistry registry;
  tPublicEnv& app = registry.app;
  tFunction* builtin = registry.Add("U_TOTAL", "");
  std::unique_ptr<tInterFunction> user(UserFunction("U_TOTAL"));
  // The built-in does not block a user function of its name.
  EXPECT_EQ(app.baseFrame.func(user.get(), -1), user.get());
  std::unique_ptr<tInterFunction> again(UserFunction("u_total"));
  testhooks::Clear();
  EXPECT_EQ(app.baseFrame.func(again.get(), -1), nullptr);
  EXPECT_NE(Printed().find("\nFunction u_total duplicated.\n"), std::string::npos) << Printed();
  // While dependencies are read the refusal is silent.
  app.collectDeps = 1;
  testhooks::Clear();
  EXPECT_EQ(app.baseFrame.func(again.get(), -1), nullptr);
  EXPECT_EQ(Printed().find("duplicated"), std::string::npos);
  app.collectDeps = 0;
  // Lookups fold case and go up the owners to the application frame.
  tPrivateEnv privates(&app.baseFrame, &app, nullptr);
  tLocalEnv local(&privates, &app, nullptr);
  tFunction* found = local.func("u_Total", -1, 0, 1);
  EXPECT_TRUE(found == user.get() || found == builtin);
  EXPECT_EQ(local.selfFunc("U_TOTAL", -1), nullptr);
  EXPECT_EQ(app.baseFrame.selfFunc("u_total", -1) != nullptr, true);
  EXPECT_EQ(local.func("U_MISSING", -1, 0, 1), nullptr);  // no repository set
  app.baseFrame.unregister(user.get());
  EXPECT_EQ(app.baseFrame.func("U_TOTAL", -1, 0, 1), builtin);
}

// A static function of program A is seen from A's static frame only while
// a function of A is the running call.
TEST_F(EnvLookupTest, StaticFunctionsAreSeenOnlyWhileTheirProgramRuns) {
  tPublicEnv app;
  tProgram a(&app), b(&app);
  a.SrcName("A.PRG");
  b.SrcName("B.PRG");
  tInterFunction* hidden = UserFunction("HIDDEN", &a);
  a.staticEnv()->FunctionList().Add(hidden);
  tInterFunction* inA = UserFunction("RUNA", &a);
  tInterFunction* inB = UserFunction("RUNB", &b);
  a.staticEnv()->FunctionList().Add(inA);
  b.staticEnv()->FunctionList().Add(inB);
  tStaticEnv callStatics(&app.baseFrame, a.staticEnv(), &a);
  callStatics.app = &app;

  const struct {
    tFunction* running;
    bool seen;
  } cases[] = {{nullptr, false}, {inA, true}, {inB, false}};
  for (const auto& c : cases) {
    if (c.running) app.callStack->push(nullptr, c.running, 1, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(callStatics.func("hidden", -1, 0, 0), c.seen ? hidden : nullptr)
        << (c.running ? c.running->name() : "nothing running");
    if (c.running) app.callStack->pop(c.running, 1);
  }
  // Without an application the frame sees its program's functions.
  tStaticEnv bare(nullptr, a.staticEnv(), &a);
  bare.app = nullptr;
  EXPECT_EQ(bare.func("HIDDEN", -1, 0, 0), hidden);
}

TEST_F(EnvLookupTest, ClassesAreFoundThroughTheOwnersAndTheLoadedPrograms) {
  tPublicEnv app;
  tProgram program(&app);
  auto* point = new tClassInterface("POINT", nullptr, 0, &program, 0, nullptr, nullptr);
  program.staticEnv()->ClassList().Add(point);
  app.ClassList().Add(point);
  tPrivateEnv privates(&app.baseFrame, &app, nullptr);
  tLocalEnv local(&privates, &app, nullptr);
  EXPECT_EQ(local.cls("POINT", 1), point);
  EXPECT_EQ(local.cls("Point", 1), nullptr);  // byte for byte
  EXPECT_NE(local.cls("ERRORCLASS", 1), nullptr);
  EXPECT_EQ(local.cls("", 1), nullptr);
  EXPECT_EQ(local.cls("NOSUCH", 0), nullptr);  // no repository set: nothing loads
}

TEST_F(EnvLookupTest, TheProgramListIsSortedWithoutRegardToCase) {
  tPublicEnv app;
  std::vector<std::unique_ptr<tProgram>> programs;
  for (const char* name : {"m.prg", "A.PRG", "", "z.prg", "B.prg"}) {
    programs.push_back(std::make_unique<tProgram>(&app));
    programs.back()->SrcName(name);
    app.getProgramList().Add(programs.back().get());
  }
  tProgramList& list = app.getProgramList();
  std::vector<std::string> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back(list[i]->srcName.Str());
  EXPECT_EQ(order, (std::vector<std::string>{"", "A.PRG", "B.prg", "m.prg", "z.prg"}));
  const struct {
    const char* name;
    bool found;
    int position;
  } cases[] = {{"a.prg", true, 1}, {"M.PRG", true, 3}, {"C.PRG", false, 3}, {"ZZ.PRG", false, 5}};
  for (const auto& c : cases) {
    int position = -1;
    EXPECT_EQ(list.Find(c.name, position), c.found) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
  int untouched = 42;
  EXPECT_FALSE(list.Find(nullptr, untouched));
  EXPECT_EQ(untouched, 42);
  // A second program of one name goes in front of the first.
  tProgram twin(&app);
  twin.SrcName("M.PRG");
  EXPECT_EQ(list.Add(&twin), 3);
}

// The release deletes what nothing needs: a running program, one that
// declares a class and an unmovable one stay; bodies that can be read
// again are dropped from the programs that stay and do not run.
TEST_F(EnvLookupTest, ReleaseKeepsRunningClassDeclaringAndUnmovablePrograms) {
  tPublicEnv app;
  auto make = [&](const char* name) {
    auto* program = new tProgram(&app);
    program->SrcName(name);
    app.getProgramList().Add(program);
    return program;
  };
  auto stored = [](tProgram* program, const char* name) {
    tInterFunction* f = UserFunction(name, program);
    f->body = new tStatList();
    f->bodyLength = 8;  // readable again from the stored object
    program->staticEnv()->FunctionList().Add(f);
    return f;
  };
  tProgram* fixed = make("FIXED.PRG");
  tInterFunction* idle = stored(fixed, "IDLE");
  app.getProgramList().SetProgsUnmovable(&app);
  make("PLAIN.PRG");
  tProgram* withClass = make("CLASS.PRG");
  withClass->staticEnv()->ClassList().Add(new tClassInterface("SHAPE", nullptr, 0, withClass, 0, nullptr, nullptr));
  tProgram* running = make("RUN.PRG");
  tInterFunction* runs = stored(running, "RUNS");
  app.callStack->push(nullptr, runs, 3, nullptr, 0, nullptr, nullptr);

  app.getProgramList().ReleaseProgs(&app);
  std::vector<std::string> left;
  for (int i = 0; i < app.getProgramList().Count(); ++i) left.push_back(app.getProgramList()[i]->srcName.Str());
  EXPECT_EQ(left, (std::vector<std::string>{"CLASS.PRG", "FIXED.PRG", "RUN.PRG"}));
  EXPECT_NE(runs->body, nullptr);
  EXPECT_EQ(idle->body, nullptr);

  app.callStack->pop(runs, 3);
  while (app.getProgramList().Count() > 0) delete app.getProgramList()[0];
}

// The dump the error report shows: one line per variable in creation
// order, plain or with detail, and the totals of the frame's kind.
TEST_F(EnvLookupTest, TheVariableDumpListsEachVariableInCreationOrder) {
  tPublicEnv app;
  tLocalEnv local(nullptr, &app, nullptr);
  *Declare(local, "COUNT") = 7.0;
  *Declare(local, "NOTE") = tString(std::string(90, 'x').c_str());
  tNamedVar* list = Declare(local, "ITEMS");
  list->ValueType('A');
  for (int i = 0; i < 3; ++i) *list->get_tVarList()->newEle() = 1.0;
  Declare(local, "NOTHING");

  tString plain;
  local.getVars(plain, 0, nullptr);
  const std::string x90(90, 'x');
  EXPECT_EQ(std::string(plain.Str()).rfind("  Local 1: COUNT(N) :7\n  Local 2: NOTE(C) :", 0), 0u) << plain.Str();
  EXPECT_NE(std::string(plain.Str()).find("  Local 2: NOTE(C) :" + x90 + "\n"), std::string::npos) << plain.Str();
  EXPECT_NE(std::string(plain.Str()).find("  Local 4: NOTHING(U) :NIL\n"), std::string::npos) << plain.Str();

  tString detailed;
  stackMemInfo totals;
  totals.kinds[4].count = 1;  // added to, not replaced
  local.getVars(detailed, 1, &totals);
  const std::string text = detailed.Str();
  EXPECT_NE(text.find("  Local 2: NOTE(C) :" + x90.substr(0, 80) + "[...] [memsize: "), std::string::npos) << text;
  EXPECT_NE(text.find("  Local 3: ITEMS(A) : [3 Element(s)] [memsize: "), std::string::npos) << text;
  EXPECT_EQ(totals.kinds[4].count, 5u);
  EXPECT_GT(totals.kinds[4].size, 0u);
  EXPECT_EQ(totals.kinds[2].count, 0u);
}

}  // namespace
