// Assignments, BEGIN SEQUENCE, TRY and jumps run on small hand-built trees.
#include <gtest/gtest.h>
#include "error_answer.h"

#include <functional>
#include <string>
#include <vector>

#include "builtin_fixtures.h"
#include "stream_fixtures.h"
#include "vm/nodes/array.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/objects/classinst.h"
#include "vm/objects/classintf.h"
#include "vm/values/codeblock.h"
#include "vm/nodes/blocks.h"
#include "vm/env/env.h"
#include "vm/objects/errorobj.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/throw.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"
#include "vm_fixtures.h"

namespace {

// A statement that runs an action and answers a code.
class Act : public tInstrVar {
 public:
  using tInstrVar::operator=;
  explicit Act(std::function<int(tLocalEnv*)> fn_) : fn(std::move(fn_)) {}
  int run(tLocalEnv* frame, tDebugger*) override { return fn(frame); }
  std::function<int(tLocalEnv*)> fn;
};

tInstrVar* Number(double x) {
  auto* v = new tInstrVar();
  *v = x;
  return v;
}

tInstrVar* Text(const char* s) { return new tInstrVar(tString(s)); }

tStatList* List(std::initializer_list<tInstrVar*> nodes) {
  auto* list = new tStatList();
  for (tInstrVar* node : nodes) list->Add(node);
  return list;
}

// The value a frame's variable holds, as text ("" when there is none).
// The description of the error object a CATCH bound to the variable.
std::string CaughtText(tLocalEnv* frame, const char* name) {
  tVariableList* vars = frame ? frame->getVarListPointer() : nullptr;
  tInstrVar* var = vars ? vars->getVar(name, 0, frame, 1) : nullptr;
  auto* error = var && var->currentLetter() == 'O' ? dynamic_cast<tError*>(var->get_tClassInstance()) : nullptr;
  return error ? error->getErrorDescription().Str() : "";
}

std::string VarText(tLocalEnv* frame, const char* name) {
  tVariableList* vars = frame ? frame->getVarListPointer() : nullptr;
  if (!vars) return "";
  tString out;
  tPublicEnv::cValToChar(*vars->getVar(name, 0, frame, 1), out, nullptr);
  return out.Str();
}

class FlowTest : public ::testing::Test {
 protected:
  tLocalEnv* frame() { return &app.baseFrame; }
  std::vector<std::string> order;
  tInstrVar* Mark(const char* what, int code = 0) {
    return new Act([this, what, code](tLocalEnv*) {
      order.push_back(what);
      return code;
    });
  }
  tInstrVar* Fail(const char* what, int line = 3) {
    return new Act([this, what, line](tLocalEnv* f) {
      order.push_back(what);
      RaiseRecoverable(f, 2, 33, what, line, nullptr);
      return 0;
    });
  }
  tPublicEnv app;
};

// ---- Selector CASE (read from stored programs only) -----------------------------------

TEST_F(FlowTest, ASelectorCaseRunsTheFirstMatchingBlockOrTheLast) {
  const struct {
    double selector;
    int blocks;       // 3 values; a fourth block is OTHERWISE
    int exitAt;       // the block (0-based) that answers EXIT, or -1
    const char* ran;  // the block that ran, or ""
    int code;
  } cases[] = {
      {2, 4, -1, "b2", 0},
      {9, 4, -1, "b4", 0},
      {9, 3, -1, "", 0},
      {1, 3, 0, "b1", 8},
  };
  for (const auto& c : cases) {
    order.clear();
    tCaseSimple node;
    node.selector = Number(c.selector);
    for (int i = 1; i <= 3; ++i) node.values.Add(Number(i));
    static const char* names[] = {"b1", "b2", "b3", "b4"};
    for (int i = 0; i < c.blocks; ++i) node.bodies.Add(Mark(names[i], i == c.exitAt ? 8 : 0));
    EXPECT_EQ(node.run(frame(), nullptr), c.code) << c.selector;
    EXPECT_EQ(order, c.ran[0] ? std::vector<std::string>{c.ran} : std::vector<std::string>{}) << c.selector;
  }
}

// ---- Assignments -----------------------------------------------------------------------

TEST_F(FlowTest, CompoundAssignments) {
  enum Op { kSum, kSub, kMul, kDiv };
  const struct {
    Op op;
    std::function<tInstrVar*()> target, value;
    bool yelk;
    const char* result;  // the target afterwards, or the error text
    bool error;
  } cases[] = {
      {kSum, [] { return Number(2); }, [] { return Number(3); }, false, "5", false},
      {kSum, [] { return Text("ab"); }, [] { return Text("cd"); }, false, "abcd", false},
      {kSum, [] { return Number(1); }, [] { return Text("x"); }, false, "type mismatch on += ", true},
      {kSub, [] { return Number(5); }, [] { return Number(3); }, false, "2", false},
      {kSub, [] { return Text("ab  "); }, [] { return Text("cd"); }, true, "abcd  ", false},
      {kSub, [] { return Text("ab  "); }, [] { return Text("cd"); }, false, "type mismatch on -= ", true},
      {kMul, [] { return Number(0.1); }, [] { return Number(3); }, false, "0.3", false},
      {kMul, [] { return Text("a"); }, [] { return Number(3); }, false, "type mismatch on *= ", true},
      {kDiv, [] { return Number(10); }, [] { return Number(4); }, false, "2.5", false},
      {kDiv, [] { return Number(10); }, [] { return Number(0); }, false, "0", false},
      {kDiv, [] { return Number(10); }, [] { return new tInstrVar(); }, false, "type mismatch on /= ", true},
  };
  for (const auto& c : cases) {
    tInstrVar* target = c.target();
    tString before;
    tPublicEnv::cValToChar(*target, before, nullptr);
    std::unique_ptr<tAssignBase> node;
    switch (c.op) {
      case kSum: node = std::make_unique<tAssignSum>(target); break;
      case kSub: node = std::make_unique<tAssignSub>(target); break;
      case kMul: node = std::make_unique<tAssignMul>(target); break;
      case kDiv: node = std::make_unique<tAssignDiv>(target); break;
    }
    node->hasValue = 1;
    node->value = c.value();
    node->line = 9;
    frame()->extendedDialect = c.yelk ? 1 : 0;
    const RaisedError raised = CatchRunError(frame(), [&] { node->run(frame(), nullptr); });
    tString after;
    tPublicEnv::cValToChar(*target, after, nullptr);
    if (c.error) {
      EXPECT_EQ(raised.message, c.result);
      EXPECT_EQ(raised.code, 33);
      EXPECT_STREQ(after.Str(), before.Str()) << c.result;
    } else {
      EXPECT_EQ(raised.message, "") << c.result;
      EXPECT_STREQ(after.Str(), c.result);
      EXPECT_STREQ(node->get_tString().Len() ? node->get_tString().Str() : after.Str(), c.result);
    }
  }
  frame()->extendedDialect = 0;
}

// A node that answers a variable's type and name.
class Named : public tInstrVar {
 public:
  Named(const char* name_, int type_ = 31) : text(name_), type(type_) {}
  int eType() override { return type; }
  const char* name() override { return text; }
  const char* text;
  int type;
};

TEST_F(FlowTest, TheAccessFilterNamesItsTarget) {
  struct Case {
    std::function<tInstrVar*()> target;
    const char* name;
  };
  const Case cases[] = {
      {[] { return new Named("CUSTOMER"); }, "CUSTOMER"},
      {[] { return new Named("LOC", 96); }, "LOC"},
      {[] {
         auto* memvar = new tMemVar();
         memvar->inner = new Named("X");
         return memvar;
       },
       "M_X"},
      {[] {
         auto* macro = new tMacroExpr();
         macro->expr = Text("DYN");
         return macro;
       },
       "DYN"},
      {[] {
         auto* element = new tArrayElement();
         element->arrayNode = new Named("A");
         element->indexList = List({Number(2), Number(3)});
         return element;
       },
       "A_2_3"},
      {[] { return new tUniConstArrayElement(new Named("B"), 4); }, "B_4"},
      {[] { return new tUniArrayElement(new tFindObject(new Named("O"), Text("MEMBER")), Number(5.7)); }, "MEMBER_5"},
      {[] { return Number(1); }, ""},
  };
  for (const auto& c : cases) {
    tAssign node(c.target());
    EXPECT_STREQ(node.FilterName(frame(), nullptr).Str(), c.name);
  }
}

// Makes an object, or a number when `object` is off, and notes the mark the
// assignment gave it before it ran.
class NewObject : public tCreateDynObj {
 public:
  NewObject(tClassInterface* intf_, bool object_) : intf(intf_), object(object_) {}
  int run(tLocalEnv*, tDebugger*) override {
    markSeen = accFilterMark;
    if (object)
      assignObj(new tClassInstance(intf, nullptr));
    else
      tInstrVar::operator=(4.0);
    return 0;
  }
  tClassInterface* intf;
  bool object;
  int markSeen = -1;
};

TEST_F(FlowTest, ANewObjectIsShownToTheAccessFilter) {
  tClassInterface intf("CUSTOMER");
  std::vector<std::string> seen;
  std::unique_ptr<tCodeBlock> block(MakeBlock([&seen](tArray<tInstrVar>* args, tInstrVar&) {
    seen.push_back(std::string(args->Items()[1]->get_tString().Str()) + " " + args->Items()[2]->currentLetter());
  }));
  const struct {
    bool installed, object;
    int mark;
    std::vector<std::string> filtered;
  } cases[] = {
      {true, true, 1, {"C O"}},
      {true, false, 1, {}},  // the target holds no object
      {false, true, 2, {}},
  };
  for (const auto& c : cases) {
    seen.clear();
    if (c.installed)
      app.getAccFilterCodeBlock().setCB(block.get());
    else
      app.getAccFilterCodeBlock().setNil();
    auto* created = new NewObject(&intf, c.object);
    tAssign node(new Named("C"));
    node.hasValue = 1;
    node.value = created;
    node.run(frame(), nullptr);
    EXPECT_EQ(created->markSeen, c.mark);
    EXPECT_EQ(created->accFilterMark, c.installed ? 0 : 2);
    EXPECT_EQ(seen, c.filtered);
  }
  app.getAccFilterCodeBlock().setNil();
}

TEST_F(FlowTest, DatesMoveByDays) {
  tInstrVar* day = new tInstrVar();
  *day = static_cast<long double>(1000);
  tAssignSum plus(day);
  plus.hasValue = 1;
  plus.value = Number(5);
  plus.run(frame(), nullptr);
  EXPECT_EQ(day->Type(), 'D');
  EXPECT_EQ(static_cast<double>(static_cast<long double>(*day)), 1005);
  auto* other = new tInstrVar();
  *other = static_cast<long double>(1000);
  tAssignSub minus(new tInstrVar());
  *minus.target = static_cast<long double>(1003);
  minus.hasValue = 1;
  minus.value = other;
  minus.run(frame(), nullptr);
  EXPECT_EQ(minus.target->Type(), 'D');  // a date, not a number of days
  EXPECT_EQ(static_cast<double>(static_cast<long double>(*minus.target)), 3);
}

TEST_F(FlowTest, AMismatchInsideTryEndsWith4096AndRunsCatch) {
  app.tryDepth = 1;
  app.protectionMode = 1;
  AnswerErrorsInsideTry(app);
  tAssignSum node(Number(1));
  node.hasValue = 1;
  node.value = Text("x");
  EXPECT_EQ(node.run(frame(), nullptr), 4096);
  EXPECT_EQ(node.target->get_vekdouble(), 1);
  // Without a handler function the CATCH part takes over.
  app.tryDepth = 0;
  app.protectionMode = 0;
  StopAnsweringErrors(app);
  tTryCatch guarded;
  auto* sum = new tAssignSum(Number(1));
  sum->hasValue = 1;
  sum->value = Text("x");
  guarded.Add(sum);
  guarded.catchPart = new tCatch();
  guarded.catchPart->body = List({Mark("catch")});
  EXPECT_EQ(guarded.run(frame(), nullptr), 0);
  EXPECT_EQ(order, std::vector<std::string>{"catch"});
}

TEST_F(FlowTest, AChainEvaluatesItsValueOnceAndStoresRightToLeft) {
  int evaluations = 0;
  std::vector<tInstrVar*> targets;
  tAssignList chain;
  for (int i = 0; i < 3; ++i) {
    targets.push_back(new tInstrVar());
    chain.Add(new tAssign(targets.back()));
  }
  auto* five = new Act([&evaluations](tLocalEnv*) {
    ++evaluations;
    return 0;
  });
  *five = 5.0;
  chain.value = five;
  EXPECT_EQ(chain.run(frame(), nullptr), 0);
  EXPECT_EQ(evaluations, 1);
  for (tInstrVar* t : targets) EXPECT_EQ(t->get_vekdouble(), 5);
  EXPECT_EQ(chain.get_vekdouble(), 5);
}

TEST_F(FlowTest, APlainAssignmentPassesTheValuesCodeOn) {
  tInstrVar* target = new tInstrVar();
  tAssign node(target);
  node.hasValue = 1;
  auto* value = new Act([](tLocalEnv*) { return 4096; });
  *value = 8.0;
  node.value = value;
  EXPECT_EQ(node.run(frame(), nullptr), 4096);
  EXPECT_EQ(target->get_vekdouble(), 8);
}

TEST_F(FlowTest, ClonesKeepTheirKind) {
  std::vector<std::unique_ptr<tAssignBase>> nodes;
  nodes.push_back(std::make_unique<tAssign>(new tConst(2u, 2, "1")));
  nodes.push_back(std::make_unique<tAssignSum>(new tConst(2u, 2, "1")));
  nodes.push_back(std::make_unique<tAssignDiv>(new tConst(2u, 2, "1")));
  for (auto& node : nodes) {
    node->hasValue = 1;
    node->value = new tConst(2u, 2, "4");
    std::unique_ptr<tInstrVar> copy(node->clone());
    EXPECT_EQ(copy->eType(), node->eType());
    auto* assignment = static_cast<tAssignBase*>(copy.get());
    EXPECT_EQ(assignment->hasValue, 1);
    EXPECT_NE(assignment->value, node->value);
  }
}

// ---- BEGIN SEQUENCE ----------------------------------------------------------------------

tInstrVar* Break(tInstrVar* value) {
  auto* node = new tBreak(2u);
  node->value = value;
  return node;
}

TEST_F(FlowTest, BreakReachesRecoverWithItsValueInAFrameOfItsOwn) {
  std::string seen;
  tLocalEnv* recoverFrame = nullptr;
  tBeginSequence sequence;
  sequence.Add(Break(Number(5)));
  sequence.Add(Mark("after break"));
  sequence.recover = new tRecover();
  sequence.recover->varName = "E";
  sequence.recover->statements = List({new Act([&](tLocalEnv* f) {
    seen = VarText(f, "E");
    recoverFrame = f;
    EXPECT_EQ(app.protectionMode, 0);
    EXPECT_EQ(app.sequenceDepth, 0);
    return 0;
  })});
  EXPECT_EQ(sequence.run(frame(), nullptr), 0);
  EXPECT_EQ(seen, "5");
  EXPECT_NE(recoverFrame, frame());
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(frame()->getVarListPointer() ? frame()->getVarListPointer()->Count() : 0, 0);
}

TEST_F(FlowTest, ReturnInsideRecoverLeavesWithItsValue) {
  tBeginSequence sequence;
  sequence.Add(Break(nullptr));
  sequence.recover = new tRecover();
  auto* ret = new tReturn(3u);
  ret->value = Number(11);
  sequence.recover->statements = List({ret});
  EXPECT_EQ(sequence.run(frame(), nullptr), 1);
  EXPECT_EQ(sequence.get_vekdouble(), 11);
  // Without RECOVER a BREAK continues after the sequence.
  tBeginSequence bare;
  bare.Add(Break(Number(1)));
  bare.Add(Mark("skipped"));
  EXPECT_EQ(bare.run(frame(), nullptr), 0);
  EXPECT_TRUE(order.empty());
}

TEST_F(FlowTest, ASequenceRestoresModeAndDepthWhateverEndsIt) {
  app.protectionMode = 1;
  app.tryDepth = 1;
  const struct {
    const char* name;
    std::function<tInstrVar*()> body;
  } cases[] = {
      {"normal end", [] { return new tInstrVar(); }},
      {"break", [] { return Break(nullptr); }},
      {"other exception", [] { return new Act([](tLocalEnv*) -> int { throw 7; }); }},
  };
  for (const auto& c : cases) {
    tBeginSequence sequence;
    sequence.Add(new Act([this](tLocalEnv*) {
      EXPECT_EQ(app.protectionMode, 2);
      EXPECT_EQ(app.sequenceDepth, 1);
      return 0;
    }));
    sequence.Add(c.body());
    try {
      sequence.run(frame(), nullptr);
    } catch (int) {
    }
    EXPECT_EQ(app.protectionMode, 1) << c.name;
    EXPECT_EQ(app.sequenceDepth, 0) << c.name;
    EXPECT_EQ(app.tryDepth, 1) << c.name;
  }
}

// ---- TRY -----------------------------------------------------------------------------------

tTryCatch* Try(std::initializer_list<tInstrVar*> body, const char* name, tInstrVar* catchBody,
               tInstrVar* finally = nullptr) {
  auto* node = new tTryCatch();
  for (tInstrVar* n : body) node->Add(n);
  node->catchPart = new tCatch();
  node->catchPart->varName = name;
  node->catchPart->body = catchBody;
  node->finalPart = finally;
  return node;
}

TEST_F(FlowTest, AnErrorRunsCatchThenFinally) {
  std::string caught;
  std::unique_ptr<tTryCatch> node(Try({Mark("try"), Fail("bad thing"), Mark("never")}, "ERR",
                                      new Act([&](tLocalEnv* f) {
                                        order.push_back("catch");
                                        caught = CaughtText(f, "ERR");
                                        EXPECT_EQ(app.tryDepth, 0);
                                        return 0;
                                      }),
                                      Mark("finally")));
  EXPECT_EQ(node->run(frame(), nullptr), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"try", "bad thing", "catch", "finally"}));
  EXPECT_EQ(caught, "bad thing");
  EXPECT_EQ(app.lastError.genCode, 33);
  EXPECT_EQ(app.tryDepth, 0);
  EXPECT_EQ(app.protectionMode, 0);
  EXPECT_EQ(app.errorPending, 0);
  // A normal end runs FINALLY only.
  order.clear();
  std::unique_ptr<tTryCatch> calm(Try({Mark("try")}, nullptr, Mark("catch"), Mark("finally")));
  calm->run(frame(), nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"try", "finally"}));
}

// An error object thrown gives its own code (truncated) and description; any
// other value raises the application's current error.
TEST_F(FlowTest, ThrowReachesCatch) {
  tClassInterface intf("ERRORCLASS");
  const struct {
    bool object;
    double code;
    const char* description;
  } cases[] = {{false, 77, "thrown"}, {true, 88, "from object"}};
  for (const auto& c : cases) {
    order.clear();
    app.fillErrorClasss(2, 77, "thrown", 0, nullptr, nullptr);
    auto* thrower = new tNorelThrow(4u);
    thrower->value = Number(1);
    if (c.object) thrower->value->assignObj(new tError(&intf, nullptr, 88.9, tString("from object")));
    std::unique_ptr<tTryCatch> node(Try({thrower, Mark("never")}, nullptr, Mark("catch")));
    EXPECT_EQ(node->run(frame(), nullptr), 0);
    EXPECT_EQ(order, std::vector<std::string>{"catch"});
    EXPECT_EQ(app.lastError.severity, 7);
    EXPECT_EQ(app.lastError.genCode, c.code);
    EXPECT_STREQ(app.lastError.description.Str(), c.description);
    EXPECT_EQ(app.lastError.line, 4);
  }
}

TEST_F(FlowTest, ReturnInsideCatchLeavesWithItsValue) {
  auto* ret = new tReturn(2u);
  ret->value = Number(3);
  std::unique_ptr<tTryCatch> node(Try({Fail("x")}, nullptr, List({ret}), Mark("finally")));
  EXPECT_EQ(node->run(frame(), nullptr), 1);
  EXPECT_EQ(node->get_vekdouble(), 3);
  EXPECT_EQ(order.back(), "finally");
}

TEST_F(FlowTest, BreakPassesATryOnItsWayToTheSequence) {
  tBeginSequence sequence;
  sequence.Add(Try({Break(Number(2))}, nullptr, Mark("catch"), Mark("finally")));
  sequence.recover = new tRecover();
  sequence.recover->statements = List({Mark("recover")});
  EXPECT_EQ(sequence.run(frame(), nullptr), 0);
  EXPECT_EQ(order, std::vector<std::string>{"recover"});
  EXPECT_EQ(app.tryDepth, 0);
}

TEST_F(FlowTest, AnErrorInsideASequenceInsideTryIsNotCaught) {
  auto* sequence = new tBeginSequence();
  sequence->Add(Fail("inner"));
  std::unique_ptr<tTryCatch> node(Try({sequence}, nullptr, Mark("catch")));
  const RaisedError raised = CatchRunError(frame(), [&] { node->run(frame(), nullptr); });
  EXPECT_EQ(raised.message, "inner");
  EXPECT_EQ(order, std::vector<std::string>{"inner"});
  EXPECT_EQ(app.tryDepth, 0);
  EXPECT_EQ(app.sequenceDepth, 0);
  EXPECT_EQ(app.protectionMode, 0);
}

TEST_F(FlowTest, AfterNestedSequencesTheTryStillCatches) {
  auto* inner = new tBeginSequence();
  inner->Add(Mark("inner"));
  auto* outer = new tBeginSequence();
  outer->Add(inner);
  std::unique_ptr<tTryCatch> node(Try({outer, Fail("late")}, nullptr, Mark("catch")));
  app.protectionMode = 2;  // whatever was in force before
  node->run(frame(), nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "late", "catch"}));
  EXPECT_EQ(app.protectionMode, 2);
}

TEST_F(FlowTest, ACatchMadeInMemoryBindsItsVariable) {
  std::string caught;
  std::unique_ptr<tTryCatch> node(Try({Fail("boom")}, nullptr, new Act([&](tLocalEnv* f) {
                                        caught = CaughtText(f, "E");
                                        return 0;
                                      })));
  node->catchPart->variable = new tInstrVar(tString("E"));
  node->run(frame(), nullptr);
  EXPECT_EQ(caught, "boom");
}

// ---- Labels and GOTO -------------------------------------------------------------------------

tInstrVar* Label(const char* name, bool isGoto = false) {
  tLabelNorelStmt* node = isGoto ? new tGotoNorelStmt(1u) : new tLabelNorelStmt(1u);
  *node = tString(name);
  return node;
}

// A GOTO compiled in memory (not reloaded) lands on its label and the list
// runs on from there: a backward jump repeats the statements after the label.
TEST_F(FlowTest, GotoLandsOnItsLabelAndRunsOnFromThere) {
  int passes = 0;
  // IF passes < 3 ; GOTO again ; ENDIF
  auto* again = new tIfStmt();
  auto* cond = new Act(nullptr);
  again->condition = cond;
  cond->fn = [&passes, cond](tLocalEnv*) {
    *cond = static_cast<unsigned char>(passes < 3 ? 1 : 0);
    return 0;
  };
  again->thenPart = Label("again", true);
  std::unique_ptr<tStatList> body(List({Mark("start"), Label("AGAIN"), new Act([&passes](tLocalEnv*) {
                                          ++passes;
                                          return 0;
                                        }),
                                        again, Mark("end")}));
  body->doStackLink();
  ASSERT_NE(body->linker, nullptr);
  EXPECT_EQ(body->run(frame(), nullptr), 0);
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "end"}));
}

TEST_F(FlowTest, GotoIntoANestedListAndAMissingLabel) {
  // WHILE .F. { a ; label L ; b } ; GOTO L jumps into the body.
  auto* loop = new tWhileStmt();
  loop->condition = Number(0);
  loop->Add(Mark("a"));
  loop->Add(Label("L"));
  loop->Add(Mark("b"));
  auto* once = new tIfStmt();
  int jumps = 0;
  auto* cond = new Act(nullptr);
  cond->fn = [&jumps, cond](tLocalEnv*) {
    *cond = static_cast<unsigned char>(jumps++ == 0 ? 1 : 0);
    return 0;
  };
  once->condition = cond;
  once->thenPart = Label("l", true);
  std::unique_ptr<tStatList> body(List({loop, once, Mark("after")}));
  body->doStackLink();
  EXPECT_EQ(body->run(frame(), nullptr), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "after"}));
  // A label that no list knows leaves with 64 and the GOTO's name.
  std::unique_ptr<tStatList> lost(List({Label("nowhere", true), Mark("never")}));
  lost->doStackLink();
  EXPECT_EQ(lost->linker, nullptr);
  EXPECT_EQ(lost->run(frame(), nullptr), 64);
  EXPECT_STREQ(lost->get_tString().Str(), "nowhere");
}

TEST_F(FlowTest, LabelsReadBackAndRefuseOtherValues) {
  tLabelNorelStmt label(4u);
  label = tString("HERE");
  std::unique_ptr<tInstrVar> back = ReadBack(Record(label));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->eType(), 107);
  EXPECT_STREQ(back->get_tString().Str(), "HERE");
  tGotoNorelStmt bad(4u);
  bad = 3.0;
  EXPECT_EQ(AssertText([&] { Record(bad); }), "Invalid label type!");
}

}  // namespace
