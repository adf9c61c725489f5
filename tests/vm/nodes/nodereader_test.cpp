#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "lib_base/quitexception.h"
#include "stream_fixtures.h"
#include "vm/nodes/array.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/langbridge.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/nodereader.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/env/program.h"
#include "vm/nodes/vars.h"

namespace {

class NodeReaderTest : public HookedTest {};

tInstrVar* Num(double x, unsigned line = 0) {
  auto* c = new tConst(line);
  *c = x;
  return c;
}
tInstrVar* Text(const char* text) {
  auto* c = new tConst();
  *c = tString(text);
  return c;
}
tInstrVar* Logical(bool on) {
  auto* c = new tConst();
  *c = static_cast<unsigned char>(on ? 1 : 0);
  return c;
}
tInstrVar* Var(const char* name, unsigned line = 0) { return new tVarRefIdConst(name, line); }

template <class T>
tInstrVar* Op(tInstrVar* left, tInstrVar* right, unsigned line = 0) {
  return new T(line, left, right);
}

tInstrVar* Cmp(char kind, tInstrVar* left, tInstrVar* right) {
  auto* c = new tCompare(0u, kind);
  c->left = left;
  c->right = right;
  return c;
}

tInstrVar* Element(std::initializer_list<tInstrVar*> subscripts, unsigned arrayLine = 0) {
  auto* e = new tArrayElement();
  e->arrayNode = Var("A", arrayLine);
  auto* list = new tParmList();
  for (tInstrVar* s : subscripts) list->Add(s);
  e->indexList = list;
  return e;
}

tInstrVar* Ref(tInstrVar* inner) {
  auto* r = new tReference();
  r->inner = inner;
  return r;
}

enum Flags { kNone, kNoFolding, kKeep };

struct RewriteCase {
  const char* name;
  std::function<tInstrVar*()> build;
  Flags flags;
  int code;  // the type code of what is read back
  std::function<void(tInstrVar&)> check;
};

void Value(tInstrVar& node, double x) {
  EXPECT_EQ(node.Type(), 'N');
  EXPECT_DOUBLE_EQ(node.get_vekdouble(), x);
}
void Truth(tInstrVar& node, bool on) {
  ASSERT_EQ(node.Type(), 'L');
  EXPECT_EQ(static_cast<unsigned char>(node), on ? 1 : 0);
}

TEST_F(NodeReaderTest, LoadTimeRewrites) {
  const std::vector<RewriteCase> cases = {
      {"a sum of constants folds", [] { return Op<tSum>(Num(1), Num(2), 7); }, kNone, 25,
       [](tInstrVar& n) {
         Value(n, 3);
         EXPECT_EQ(n.line, 7);
       }},
      {"no folding keeps the sum", [] { return Op<tSum>(Num(1), Num(2)); }, kNoFolding, 16, nullptr},
      {"keep-as-compiled keeps the sum", [] { return Op<tSum>(Num(1), Num(2)); }, kKeep, 16, nullptr},
      {"a sum with a variable stays", [] { return Op<tSum>(Var("X"), Num(2)); }, kNone, 16, nullptr},
      {"a product folds", [] { return Op<tMult>(Num(2), Num(3)); }, kNone, 25, [](tInstrVar& n) { Value(n, 6); }},
      {"a difference folds", [] { return Op<tSub>(Num(5), Num(2)); }, kNone, 25, [](tInstrVar& n) { Value(n, 3); }},
      {"a failing evaluation leaves the operator", [] { return Op<tMod>(Num(1), Num(0)); }, kNone, 22, nullptr},
      {"a typed sum is not folded", [] { return Op<tSumDouble>(Num(1), Num(2)); }, kNone, 4004, nullptr},
      {".AND. with a false constant is that constant", [] { return Op<tAnd>(Logical(false), Var("Y")); }, kNone, 25,
       [](tInstrVar& n) { Truth(n, false); }},
      {".AND. with a true constant is its right operand", [] { return Op<tAnd>(Logical(true), Var("Y")); }, kNone, 31,
       [](tInstrVar& n) { EXPECT_STREQ(n.name(), "Y"); }},
      {".AND. with a variable stays", [] { return Op<tAnd>(Var("X"), Logical(true)); }, kNone, 20, nullptr},
      {".OR. with a true constant is that constant", [] { return Op<tOr>(Logical(true), Var("Y")); }, kNone, 25,
       [](tInstrVar& n) { Truth(n, true); }},
      {".OR. with a false constant is its right operand", [] { return Op<tOr>(Logical(false), Var("Y")); }, kNone, 31,
       nullptr},
      {".OR. kept without folding", [] { return Op<tOr>(Logical(false), Var("Y")); }, kNoFolding, 21, nullptr},
      {"a comparison of constants folds", [] { return Cmp(2, Num(1), Num(2)); }, kNone, 25,
       [](tInstrVar& n) { Truth(n, true); }},
      {"against a number", [] { return Cmp(4, Var("X"), Num(5)); }, kNone, 4003, nullptr},
      {"against a text", [] { return Cmp(0, Var("X"), Text("a")); }, kNone, 4002, nullptr},
      {"= NIL", [] { return Cmp(0, Var("X"), new tNil()); }, kNone, 4000, nullptr},
      {"== NIL", [] { return Cmp(1, Var("X"), new tNil()); }, kNone, 4000, nullptr},
      {"<> NIL", [] { return Cmp(6, Var("X"), new tNil()); }, kNone, 4001, nullptr},
      {"< NIL stays", [] { return Cmp(2, Var("X"), new tNil()); }, kNone, 34, nullptr},
      {"against a logical stays", [] { return Cmp(0, Var("X"), Logical(true)); }, kNone, 34, nullptr},
      {"kept as compiled", [] { return Cmp(4, Var("X"), Num(5)); }, kKeep, 34, nullptr},
      {"a unary operator that cannot run stays", [] {
         auto* u = new tUnary();
         u->op = 1;
         u->operand = Text("x");
         return u;
       },
       kNone, 33, nullptr},
      {"an inline built-in with an empty slot stays", [] {
         auto* t = new tStrZero();
         t->parms[0] = Num(5);
         return t;
       },
       kNone, 90, nullptr},
      {"a constant subscript", [] { return Element({Num(3.9)}, 9); }, kNone, 97,
       [](tInstrVar& n) {
         auto& e = static_cast<tUniConstArrayElement&>(n);
         EXPECT_EQ(e.index, 3);
         EXPECT_EQ(e.line, 9);
         EXPECT_STREQ(e.arrayNode->name(), "A");
       }},
      {"a negative subscript", [] { return Element({Num(-2.5)}); }, kNone, 97,
       [](tInstrVar& n) { EXPECT_EQ(static_cast<tUniConstArrayElement&>(n).index, -2); }},
      {"a variable subscript", [] { return Element({Var("I")}); }, kNone, 98,
       [](tInstrVar& n) { EXPECT_STREQ(static_cast<tUniArrayElement&>(n).subscript->name(), "I"); }},
      {"two subscripts stay", [] { return Element({Num(1), Num(2)}); }, kNone, 60, nullptr},
      {"a subscript kept as compiled", [] { return Element({Num(1)}); }, kKeep, 60, nullptr},
      {"a reference to a constant is the constant", [] { return Ref(Num(4)); }, kNone, 25, nullptr},
      {"even kept as compiled", [] { return Ref(Num(4)); }, kKeep, 25, nullptr},
      {"a reference to a variable stays", [] { return Ref(Var("X")); }, kNone, 61, nullptr},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<tInstrVar> tree(c.build());
    const Bytes bytes = Record(*tree);
    tPublicEnv env;
    env.baseFrame.noFolding = c.flags == kNoFolding;
    env.baseFrame.keepAsCompiled = c.flags == kKeep;
    std::unique_ptr<tInstrVar> back;
    ASSERT_EQ(Refusal([&] { back = ReadBack(bytes, &env); }), "");
    EXPECT_EQ(back->eType(), c.code);
    if (c.check) c.check(*back);
    EXPECT_EQ(env.runNesting, 0);
    back.reset();
  }
  EXPECT_TRUE(testhooks::Logs().empty());
}

// Direct calls of the listed built-ins fold when every argument is constant.
TEST_F(NodeReaderTest, BuiltInCallsFoldAtLoad) {
  auto call = [](const char* name, Bytes args) { return Bytes{0x2E} + Txt(name) + args; };
  const Bytes one = Bytes{0x02, 0x01, 0x00, 0x19, 'N'} + Dbl(5) + Bytes{'F'};
  const Bytes none = {0x02, 0x00, 0x00, 'F'};
  const Bytes variable = Bytes{0x02, 0x01, 0x00, 0x1F, 'U'} + Txt("X") + Bytes{'F'};
  const struct {
    const char* name;
    Bytes bytes;
    Flags flags;
    int code;
  } cases[] = {
      {"Asc with a constant", call("ASC", one), kNone, 25},
      {"PADR with a constant", call("PADR", one), kNone, 25},
      {"asc without arguments", call("ASC", none), kNone, 46},
      {"asc with a variable", call("ASC", variable), kNone, 46},
      {"a built-in outside the list", call("MYFN", one), kNone, 46},
      {"without folding", call("ASC", one), kNoFolding, 46},
      {"kept as compiled", call("ASC", one), kKeep, 46},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPublicEnv env;
    PlusHundred asc("Asc"), padr("padr"), mine("MyFn");
    env.baseFrame.func(&asc, 255);
    env.baseFrame.func(&padr, 255);
    env.baseFrame.func(&mine, 255);
    env.baseFrame.noFolding = c.flags == kNoFolding;
    env.baseFrame.keepAsCompiled = c.flags == kKeep;
    std::unique_ptr<tInstrVar> back;
    ASSERT_EQ(Refusal([&] { back = ReadBack(c.bytes, &env); }), "");
    EXPECT_EQ(back->eType(), c.code);
    if (c.code == 25) {
      EXPECT_DOUBLE_EQ(back->get_vekdouble(), 105);
    }
  }
}

TEST_F(NodeReaderTest, FoldableCallsAreStoredAsTheirConstant) {
  tPublicEnv env;
  PlusHundred asc("Asc"), fixed("Fixed", false);
  auto make = [](tFunction* f, tInstrVar* arg) {
    auto* c = new tDirectFunctionCall();
    c->function = f;
    c->args = new tStatList();
    c->args->Add(arg);
    return std::unique_ptr<tDirectFunctionCall>(c);
  };
  auto write = [&](tInstrVar& node) {
    tInstrVarStream stream(&env);
    node.save(&stream);
    return StreamBytes(stream);
  };
  auto folded = make(&asc, Num(5));
  EXPECT_EQ(write(*folded), (Bytes{0x19, 'N'} + Dbl(105)));
  auto failing = make(&asc, Text("x"));  // the built-in raises a run-time error
  {
    // Thrown as an exception (inside a speculative evaluation): the call is
    // written as it stands.
    tRtErrorSuppression speculative(&env);
    EXPECT_EQ(write(*failing), (Bytes{0x2E} + Txt("ASC") + Bytes{0x02, 0x01, 0x00, 0x19, 'C'} + Txt("x") + Bytes{'F'}));
  }
  // Otherwise the error is the compiling application's, whose default
  // report ends the save.
  bool ended = false;
  try {
    write(*failing);
  } catch (tQuitException* quit) {
    delete quit;
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_STREQ(env.lastError.description.Str(), "argument error");
  env.quitting = 0;
  auto notFoldable = make(&fixed, Num(5));
  EXPECT_EQ(write(*notFoldable), (Bytes{0x2E} + Txt("FIXED") + Bytes{0x02, 0x01, 0x00, 0x19, 'N'} + Dbl(5) + Bytes{'F'}));
  EXPECT_EQ(fixed.runs, 0);
}

TEST_F(NodeReaderTest, ABuiltInCallMustNameABuiltIn) {
  tPublicEnv env;
  tInterFunction user;
  user.fname = "FOO";
  env.baseFrame.func(&user, 255);
  const Bytes foo = Bytes{0x2E} + Txt("FOO") + Bytes{0x02, 0x00, 0x00, 'F'};
  EXPECT_EQ(Refusal([&] { ReadBack(foo, &env); }), "function FOO has compilation problems (eType = 67). Rebuild RPO.");
  const Bytes bar = Bytes{0x2E} + Txt("BAR") + Bytes{0x02, 0x00, 0x00, 'F'};
  EXPECT_EQ(Refusal([&] { ReadBack(bar, &env); }), "function BAR has compilation problems (!_function). Rebuild RPO.");
  EXPECT_NE(testhooks::AllLogText().find("[FATAL][SERVER]"), std::string::npos);
  env.baseFrame.unregister(&user);
}

// The bridge a 4GL engine would register: it wraps the target in a node
// that records what it was given.
class FakeSwap : public tInstrVar {
 public:
  FakeSwap(int line_, tInstrVar* target_, unsigned char flag_) : tInstrVar(line_), target(target_), flag(flag_) {}
  ~FakeSwap() override { delete target; }
  int eType() override { return 2163; }
  tInstrVar* target;
  unsigned char flag;
};

class Fake4GLCall : public tInstrVar {
 public:
  explicit Fake4GLCall(tInterFunctionCall& call) : name(call.funcName), args(call.args) { call.args = nullptr; }
  ~Fake4GLCall() override { delete args; }
  int eType() override { return 2130; }
  tString name;
  tStatList* args;
};

class FakeBridge : public tLanguageBridge {
 public:
  tInstrVar* MakeSwapEnv(int line, tInstrVar* target, unsigned char flag) override { return new FakeSwap(line, target, flag); }
  tInstrVar* Make4GLCall(tInterFunctionCall& call) override { return new Fake4GLCall(call); }
};

Bytes UserCall(const char* name, unsigned line = 0) {
  tInterFunctionCall call(line, nullptr);
  call.nameNode = new tIdentifier(line, name);
  call.args = new tStatList();
  return Record(call);
}

TEST_F(NodeReaderTest, CallsAcrossLanguagesAreWrapped) {
  FakeBridge bridge;
  glbLanguageBridge = &bridge;
  tPublicEnv env;
  auto back = ReadBack(UserCall("_NORELP_SAVE", 8), &env);
  auto* swap = dynamic_cast<FakeSwap*>(back.get());
  ASSERT_NE(swap, nullptr);
  EXPECT_EQ(swap->flag, 1);
  EXPECT_EQ(swap->line, 8);
  auto* target = dynamic_cast<tInterFunctionCall*>(swap->target);
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(target->funcName, "_NORELP_SAVE");
  EXPECT_NE(target->args, nullptr);

  back = ReadBack(UserCall("_4GL_REPORT"), &env);
  swap = dynamic_cast<FakeSwap*>(back.get());
  ASSERT_NE(swap, nullptr);
  EXPECT_EQ(swap->flag, 0);
  auto* call4 = dynamic_cast<Fake4GLCall*>(swap->target);
  ASSERT_NE(call4, nullptr);
  EXPECT_STREQ(call4->name.Str(), "_4GL_REPORT");

  EXPECT_EQ(ReadBack(UserCall("_NOREL_X"), &env)->eType(), 50);
  env.baseFrame.keepAsCompiled = 1;
  EXPECT_EQ(ReadBack(UserCall("_NORELP_SAVE"), &env)->eType(), 50);
  glbLanguageBridge = nullptr;
  env.baseFrame.keepAsCompiled = 0;
  EXPECT_EQ(ReadBack(UserCall("_NORELP_SAVE"), &env)->eType(), 50);  // no 4GL engine: the call stays
}

// With dependency collection on, loads list what programs call and create.
TEST_F(NodeReaderTest, DependencyCollectionListsCalledNames) {
  tProgram program;
  program.SrcName("deps.prg");
  for (const char* name : {"FOO", "FOO", "foo"}) {
    auto* call = new tInterFunctionCall(0u, nullptr);
    call->nameNode = new tIdentifier(0u, "x");
    *call->nameNode = tString(name);
    call->args = new tStatList();
    program.Add(call);
  }
  auto* macro = new tMacroFunctionCall();
  macro->nameExpr = Var("M");
  macro->args = new tStatList();
  program.Add(macro);
  auto* create = new tCreateDynObj();
  create->nameNode = new tIdentifier(0u, "new");
  create->args = new tStatList();
  create->classNode = new tIdentifier(0u, "point");
  program.Add(create);
  program.Add(new tMethodCall(0, Var("O"), new tIdentifier(0u, "draw"), new tStatList()));
  const Bytes bytes = Record(program);

  tPublicEnv env;
  env.collectDeps = 1;
  std::unique_ptr<tInstrVar> back(ReadBack(bytes, &env));
  tCallFunctionList& called = env.CallFunctionList();
  std::vector<std::string> names;
  for (int i = 0; i < called.Count(); ++i) names.push_back(called[i]->Str());
  EXPECT_EQ(names, (std::vector<std::string>{"& (MACRO)", ":DRAW", "FOO", "POINT:NEW"}));
  EXPECT_EQ(env.depCalledFunctions.GetCount(), 3);
  ASSERT_EQ(env.depCreatedClasses.GetCount(), 1);
  EXPECT_STREQ(env.depCreatedClasses.GetString(0), "POINT");
  // Calls by name read with the program are listed with it.
  EXPECT_EQ(static_cast<tProgram*>(back.get())->calls.Count(), 0);  // user calls (code 50) are not
}

TEST_F(NodeReaderTest, TheCalledFunctionListKeepsOneSpellingOfEachName) {
  tCallFunctionList list;
  list.Add(new tString("beta"));
  list.Add(new tString("Alpha"));
  list.Add(new tString("BETA"));
  list.Add(new tString("gamma"));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_STREQ(list[0]->Str(), "Alpha");
  EXPECT_STREQ(list[1]->Str(), "beta");
  EXPECT_STREQ(list[2]->Str(), "gamma");
}

TEST_F(NodeReaderTest, CallsByNameJoinTheirProgramsList) {
  tProgram program;
  auto* call = new tFunctionCall(0u, nullptr);
  call->nameNode = new tIdentifier(0u, "f");
  call->args = new tStatList();
  program.Add(call);
  auto back = ReadBack(Record(program));
  auto* read = static_cast<tProgram*>(back.get());
  ASSERT_EQ(read->calls.Count(), 1);
  EXPECT_EQ(read->calls[0], (*read)[0]);
  EXPECT_EQ(static_cast<tFunctionCall*>((*read)[0])->callTable, &read->calls);
}

TEST_F(NodeReaderTest, RunOpReportsRunTimeErrors) {
  tPublicEnv env;
  std::unique_ptr<tInstrVar> good(Op<tSum>(Num(1), Num(2)));
  EXPECT_TRUE(_RunOP(good.get(), &env));
  EXPECT_DOUBLE_EQ(good->get_vekdouble(), 3);
  std::unique_ptr<tInstrVar> bad(Op<tMod>(Num(1), Num(0)));
  EXPECT_FALSE(_RunOP(bad.get(), &env));
  EXPECT_EQ(env.runNesting, 0);
  EXPECT_FALSE(_RunOP(bad.get(), nullptr));
}

// ---- The type-code table --------------------------------------------------------------

TEST_F(NodeReaderTest, TheTableHoldsEveryAssignedCode) {
  int count = 0;
  const tNodeCode* codes = NodeCodes(count);
  EXPECT_EQ(count, 395);
  int groups[6] = {};
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      EXPECT_LT(codes[i - 1].code, codes[i].code);
    }
    const int c = codes[i].code;
    groups[c <= 122 ? 0 : c < 1000 ? 1 : c < 2000 ? 2 : c < 3000 ? 3 : c < 4000 ? 4 : 5]++;
  }
  EXPECT_EQ(groups[0], 107);
  EXPECT_EQ(groups[1], 2);
  EXPECT_EQ(groups[2], 108);
  EXPECT_EQ(groups[3], 155);
  EXPECT_EQ(groups[4], 18);
  EXPECT_EQ(groups[5], 5);
  // Classes the rewrites make, base classes and the escape are not in it.
  for (int code : {65, 66, 71, 97, 98, 106, 116, 2163, 3001, 4000, 4001, 4002, 4003, 4005})
    EXPECT_EQ(FindNodeCode(code), nullptr) << code;
  ASSERT_NE(FindNodeCode(4009), nullptr);
  EXPECT_STREQ(FindNodeCode(4009)->className, "tCreateJsonElement");
  EXPECT_STREQ(FindNodeCode(2027)->className, "t4GLProgram");
}

// Every language class reports the code it is read under; the 4GL codes are
// refused until the 4GL engine reads them.
TEST_F(NodeReaderTest, ClassesReportTheirCodes) {
  int count = 0;
  const tNodeCode* codes = NodeCodes(count);
  int read = 0;
  for (int i = 0; i < count; ++i) {
    const int code = codes[i].code;
    SCOPED_TRACE(codes[i].className);
    // The header, then zeros: empty texts, clear flags, zero counts and bare
    // value nodes make the smallest record of most classes.
    tInstrVarStream stream;
    if (code < 106)
      stream.WriteVEKByte(static_cast<unsigned char>(code), -1);
    else {
      stream.WriteVEKByte(0x6A, -1);
      stream.WriteVEKInt(code, -1);
    }
    const Bytes zeros(64, 0);
    stream.Write(zeros.data(), 64, -1);
    stream.Position(0);
    const bool language = code < 1000 || code >= 4000 || code == 1072 || code == 1073 || code == 1075;
    const std::string message = Refusal([&] {
      std::unique_ptr<tStreamable> node(stream.ReadNode());
      const int expected = code == 104 ? 1 : code == 109 ? 67 : code == 120 ? 16 : code;
      EXPECT_EQ(node->eType(), expected);
      ++read;
    });
    if (!language) {
      EXPECT_EQ(message, "Incompatible RPO file (_APOERROR_" + std::to_string(code) + "_). Please check binary version.");
    } else if (!message.empty()) {  // a call's argument list or a code block's function must be of their class
      EXPECT_EQ(message, "Incompatible RPO file (_APOERROR_0_). Please check binary version.");
    }
  }
  EXPECT_GE(read, 100);
}

TEST_F(NodeReaderTest, UnassignedAnd4GLCodesAreIncompatible) {
  const struct {
    Bytes header;
    int code;
  } cases[] = {
      {{0x2A}, 42},
      {Bytes{0x6A} + I32(4005), 4005},
      {Bytes{0x6A} + I32(5000), 5000},
      {Bytes{0xEA} + I32(106) + U16(3), 106},
      {Bytes{0x6A} + I32(-1), -1},
      {Bytes{0x6A} + I32(97), 97},
      {Bytes{0x6A} + I32(1000), 1000},
      {Bytes{0x6A} + I32(2130), 2130},
      {Bytes{0x6A} + I32(3003), 3003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    tInstrVarStream stream;
    Fill(stream, c.header);
    EXPECT_EQ(Refusal([&] { stream.ReadNode(); }),
              "Incompatible RPO file (_APOERROR_" + std::to_string(c.code) + "_). Please check binary version.");
    EXPECT_EQ(stream.loadDepth, 0);
  }
}

// A node that cannot stand where it was read is refused the same way.
TEST_F(NodeReaderTest, NodesOfTheWrongClassAreIncompatible) {
  // A function where an expression stands.
  const Bytes function = Bytes{0x43, 0x00} + Txt("F") + Bytes{'F'} + I32(0) + I32(0) + I32(0) + Bytes{'F'} + Txt("") + I32(0);
  EXPECT_EQ(Refusal([&] { ReadBack(Bytes{0x48, 'T'} + function); }),
            "Incompatible RPO file (_APOERROR_67_). Please check binary version.");
  // A constant where a call's argument list stands.
  EXPECT_EQ(Refusal([&] { ReadBack(Bytes{0x31, 0x00, 0x19, 'U'}); }),
            "Incompatible RPO file (_APOERROR_25_). Please check binary version.");
}

}  // namespace
