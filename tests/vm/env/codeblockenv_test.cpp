// Name resolution inside a code block's frame: parameters, the creation
// frame (while its function runs and after it returned), the evaluating
// frame, work-area fields, the block program's statics, privates and
// publics; and the parameter records argument binding reads.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vm/env/codeblockenv.h"
#include "vm/env/dbenvabs.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/values/namedvar.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"
#include "vm/values/variablelist.h"
#include "vm_fixtures.h"

namespace {

class CodeBlockEnvTest : public HookedTest {};

tNamedVar* Declare(tLocalEnv& frame, const char* name, int length = 10) {
  return frame.VarList()->getVar(name, length, &frame, 1);
}

// A database environment whose current work area's fields are the
// variables of one frame.
class FakeDb : public tDBEnv {
 public:
  FakeDb(tPublicEnv* app, tLocalEnv& fields_) : tDBEnv(app, nullptr), fields(fields_) {}
  tNamedVar* vars(int hash, const char* name, unsigned char, name_as_number*) override {
    return fields.Find(hash, name, 10, nullptr);
  }
  tLocalEnv& fields;
};

enum Holder { kParam, kCreation, kEvaluating, kField, kStatic, kPrivate, kPublic, kNone };

// Where "X" is declared, whether the creating function still runs below
// the evaluation, and which variable a block frame finds.
TEST_F(CodeBlockEnvTest, LookupOrderOverBothPasses) {
  const struct {
    const char* what;
    std::vector<Holder> holders;
    bool creatorRunning;
    unsigned char searchFields;
    unsigned short fieldsDisabled;
    Holder found;
  } cases[] = {
      {"a parameter hides the creator's local", {kParam, kCreation}, true, 1, 0, kParam},
      {"a parameter hides the creator's local after it returned", {kParam, kCreation}, false, 1, 0, kParam},
      {"the creator's local while it runs", {kCreation, kEvaluating, kPublic}, true, 1, 0, kCreation},
      {"the creator's local after it returned", {kCreation, kEvaluating, kPublic}, false, 1, 0, kCreation},
      {"the evaluator's local after the creator's", {kEvaluating, kField, kStatic}, false, 1, 0, kEvaluating},
      {"while the creator runs, statics come before the evaluator's locals", {kEvaluating, kStatic}, true, 1, 0, kStatic},
      {"the evaluator's local when the creator runs below it", {kEvaluating}, true, 1, 0, kEvaluating},
      {"a field before statics", {kField, kStatic, kPrivate}, true, 1, 0, kField},
      {"no field while search is disabled", {kField, kStatic}, true, 1, 1, kStatic},
      {"no field while search is disabled, returned", {kField, kStatic}, false, 1, 1, kStatic},
      {"a caller without field search still gets it in the second pass", {kField}, true, 0, 0, kField},
      {"but the first pass prefers statics then", {kField, kStatic}, true, 0, 0, kStatic},
      {"statics before privates", {kStatic, kPrivate, kPublic}, false, 1, 0, kStatic},
      {"privates before publics", {kPrivate, kPublic}, true, 1, 0, kPrivate},
      {"publics last", {kPublic}, false, 1, 0, kPublic},
      {"nowhere", {}, true, 1, 0, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPublicEnv app;
    app.getDisableDBSearchCount() = c.fieldsDisabled;
    tProgramAbs program(&app);
    tLocalEnv privates(nullptr, &app, nullptr, 2);
    tLocalEnv current(&privates, &app, nullptr);
    app.setCurrentEnv(&current);
    tLocalEnv fields(nullptr, &app, nullptr);
    FakeDb db(&app, fields);
    tLocalEnv creation(nullptr, &app, &db);
    tLocalEnv evaluating(c.creatorRunning ? &creation : nullptr, &app, &db);
    tCodeBlockEnv block(&evaluating, &app, &db);
    block.creation = &creation;
    block.program = &program;

    tLocalEnv* frames[] = {&block, &creation, &evaluating, &fields, program.staticEnv(), &privates, &app.baseFrame};
    tNamedVar* declared[kNone + 1] = {};
    for (Holder h : c.holders) declared[h] = Declare(*frames[h], "X");

    name_as_number key{};
    tNamedVar::NameKey("X", key);
    const int bucket = tVariableList::hashfunc("X");
    for (name_as_number* k : {&key, static_cast<name_as_number*>(nullptr)}) {
      EXPECT_EQ(block.vars(bucket, "X", c.searchFields, k), declared[c.found]) << (k ? "packed" : "by text");
      // The pass lends the creation frame for its duration only.
      EXPECT_EQ(block.owner(), &evaluating);
    }
  }
}

// A block evaluated with no frame below it looks at the creation frame
// and takes that frame's application for the pass.
TEST_F(CodeBlockEnvTest, WithoutEvaluatingFrameTheCreationFrameLends) {
  tPublicEnv app;
  tLocalEnv creation(nullptr, &app, nullptr);
  tNamedVar* local = Declare(creation, "X");
  tCodeBlockEnv block(nullptr, nullptr, nullptr);
  block.creation = &creation;
  EXPECT_EQ(block.vars(tVariableList::hashfunc("X"), "X", 1, nullptr), local);
  EXPECT_EQ(block.owner(), nullptr);
}

// Names that agree in their first 10 characters: one variable with names
// significant to 10, two with 255, in both passes.
TEST_F(CodeBlockEnvTest, SignificantLength) {
  for (int length : {10, 255}) {
    for (bool running : {true, false}) {
      SCOPED_TRACE(testing::Message() << length << (running ? " running" : " returned"));
      tPublicEnv app;
      app.getVarNameLen() = length;
      tLocalEnv creation(nullptr, &app, nullptr);
      tLocalEnv evaluating(running ? &creation : nullptr, &app, nullptr);
      tNamedVar* stored = Declare(creation, "COUNTERNUMA", length);
      tCodeBlockEnv block(&evaluating, &app, nullptr);
      block.creation = &creation;
      name_as_number key{};
      tNamedVar::NameKey("COUNTERNUMB", key);
      const int bucket = tVariableList::hashfunc("COUNTERNUMB");
      EXPECT_EQ(block.vars(bucket, "COUNTERNUMB", 1, &key), length == 10 ? stored : nullptr);
      EXPECT_EQ(block.vars(bucket, "COUNTERNUMB", 1, nullptr), length == 10 ? stored : nullptr);
    }
  }
}

class NamedFunction : public tInterFunction {
 public:
  explicit NamedFunction(const char* name) { fname = name; }
};

TEST_F(CodeBlockEnvTest, StaticFunctionsOfTheBlockProgramComeFirst) {
  tPublicEnv app;
  tProgramAbs program(&app);
  auto* statFn = new NamedFunction("HELPER");
  program.staticEnv()->FunctionList().Add(statFn);
  auto publicFn = std::make_unique<NamedFunction>("HELPER");
  app.baseFrame.func(publicFn.get(), -1);
  tLocalEnv evaluating(nullptr, &app, nullptr);
  tCodeBlockEnv block(&evaluating, &app, nullptr);
  EXPECT_EQ(block.func("HELPER", 10, 0, 0), publicFn.get());
  block.program = &program;
  EXPECT_EQ(block.func("HELPER", 10, 0, 0), statFn);
  auto local = std::make_unique<NamedFunction>("OWN");
  EXPECT_EQ(block.func(local.get()), local.get());
  EXPECT_EQ(block.func("OWN", 10, 0, 0), local.get());
  app.baseFrame.unregister(publicFn.get());
}

// ---- Parameter records ----

tInstrVar* NameItem(const char* name) {
  auto* item = new tInstrVar;
  *item = tString(name);
  return item;
}

TEST_F(CodeBlockEnvTest, ParsedParametersBecomeRecords) {
  tInterFunction f;
  f.Add(new tParmDefDet("OLD", 'N', nullptr));
  auto* parsed = new tParmDef;
  auto* annotation = reinterpret_cast<tAnnotationRT*>(&f);  // only compared, never read
  parsed->Add(NameItem("FIRST"));
  parsed->Add(new tIdentifierTyped(1, "TYPED", 'C', annotation));
  parsed->Add(new tInstrVar);  // nil: no name
  f.cpydelParmDef(parsed);
  ASSERT_EQ(f.Count(), 3);
  EXPECT_STREQ(f[0]->name.Str(), "FIRST");
  EXPECT_EQ(f[0]->type, 'U');
  EXPECT_EQ(f[0]->annotation, nullptr);
  EXPECT_EQ(f[0]->hash, tVariableList::hashfunc("FIRST"));
  EXPECT_STREQ(f[1]->name.Str(), "TYPED");
  EXPECT_EQ(f[1]->type, 'C');
  EXPECT_EQ(f[1]->annotation, annotation);
  EXPECT_STREQ(f[2]->name.Str(), "");
  EXPECT_EQ(f[2]->hash, 0);

  f.cpydelParmDef(new tParmDef);
  EXPECT_EQ(f.Count(), 0);
}

// Buckets agree over the first 10 characters (signed bytes) and stay in
// 0..511.
TEST_F(CodeBlockEnvTest, ParameterHashes) {
  EXPECT_EQ(tParmDefDet("COUNTERNUMA", 'U', nullptr).hash, tParmDefDet("COUNTERNUMB", 'U', nullptr).hash);
  EXPECT_NE(tParmDefDet("COUNTERNUA", 'U', nullptr).hash, tParmDefDet("COUNTERNUB", 'U', nullptr).hash);
  const char high[] = {'\xE9', '\xFF', 'A', 0};
  int h = 0;
  for (const char* p = high; *p; ++p) h = h * 31 + static_cast<signed char>(*p);
  EXPECT_EQ(tParmDefDet(high, 'U', nullptr).hash, h & 511);
  EXPECT_EQ(tParmDefDet(nullptr, 'U', nullptr).hash, 0);
}

}  // namespace
