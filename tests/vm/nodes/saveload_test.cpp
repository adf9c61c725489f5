#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "stream_fixtures.h"
#include "vm/builtins/ablfuncs.h"
#include "vm/nodes/alias.h"
#include "vm/nodes/array.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/nodes/stacklinker.h"
#include "vm/nodes/vars.h"

namespace {

class SaveLoadTest : public HookedTest {};

tInstrVar* Var(const char* name, unsigned line = 0) { return new tVarRefIdConst(name, line); }
const Bytes kX = Bytes{0x1F, 'U'} + Txt("X");
const Bytes kY = Bytes{0x1F, 'U'} + Txt("Y");
const Bytes kZ = Bytes{0x1F, 'U'} + Txt("Z");
const Bytes kEmptyList = {0x02, 0x00, 0x00, 'F'};

template <class T, class F>
tInstrVar* Make(F fill) {
  auto* node = new T();
  fill(*node);
  return node;
}

tInstrVar* Const(double x) {
  auto* c = new tConst();
  *c = x;
  return c;
}

tInstrVar* List(std::initializer_list<tInstrVar*> nodes, unsigned line = 0) {
  auto* list = new tStatList(line);
  for (tInstrVar* n : nodes) list->Add(n);
  return list;
}

struct RecordCase {
  const char* name;
  std::function<tInstrVar*()> build;
  Bytes expected;
};

// Small trees, their exact records, and a read back that rebuilds the same
// classes, lines and fields (written again, they give the same bytes).
TEST_F(SaveLoadTest, TreesWriteTheirRecordsAndReadBackTheSame) {
  const std::vector<RecordCase> cases = {
      {"empty statement list", [] { return List({}); }, kEmptyList},
      {"statement list with lines", [] { return List({Var("X", 5), Var("Y", 6)}, 5); },
       Bytes{0x82, 0x05, 0x00, 0x02, 0x00} + kX + Bytes{0x9F, 0x06, 0x00, 'U'} + Txt("Y") + Bytes{'F'}},
      {"numeric constant", [] { return Const(7); }, Bytes{0x19, 'N'} + Dbl(7)},
      {"text constant", [] { return Make<tConst>([](tConst& c) { c = tString("abc"); }); },
       Bytes{0x19, 'C'} + Txt("abc")},
      {"logical constant", [] { return Make<tConst>([](tConst& c) { c = static_cast<unsigned char>(1); }); },
       Bytes{0x19, 'L', 'T'}},
      {"date constant", [] { return Make<tConst>([](tConst& c) { c = 45000.0L; }); }, Bytes{0x19, 'D'} + Dbl(45000)},
      {"nil constant", [] { return new tConst(); }, Bytes{0x19, 'U'}},
      {"NIL", [] { return new tNil(); }, Bytes{0x1A, 'U'}},
      {"identifier", [] { return new tIdentifier(0u, "foo"); }, Bytes{0x1B} + Txt("FOO")},
      {"constant reference", [] { return Make<tConstRef>([](tConstRef& c) { c.index = 3; }); },
       Bytes{0x6A, 0x79, 0x00, 0x00, 0x00} + I32(3)},
      {"sum without right operand", [] { return new tSum(0u, Var("X"), nullptr); }, Bytes{0x10, 'T', 'F'} + kX},
      {"comparison", [] { return Make<tCompare>([](tCompare& c) {
                            c.left = Var("X");
                            c.right = Var("Y");
                            c.kind = 2;
                          }); },
       Bytes{0x22, 'T', 'T'} + kX + kY + Bytes{0x02}},
      {"unary", [] { return Make<tUnary>([](tUnary& u) {
                       u.op = 1;
                       u.operand = Var("X");
                     }); },
       Bytes{0x21, 0x01} + kX},
      {"decrement after", [] { return Make<tDecr>([](tDecr& u) {
                                 u.position = 1;
                                 u.operand = Var("X");
                               }); },
       Bytes{0x2D, 0x01} + kX},
      {"assignment", [] { return Make<tAssign>([](tAssign& a) {
                            a.target = Var("X");
                            a.hasValue = 1;
                            a.value = Var("Y");
                          }); },
       Bytes{0x24} + kX + Bytes{'T'} + kY},
      {"assignment without value", [] { return new tAssign(Var("X")); }, Bytes{0x24} + kX + Bytes{'F'}},
      {"list assignment", [] { return Make<tAssignList>([](tAssignList& a) {
                                 a.Add(Var("X"));
                                 a.Add(Var("Y"));
                                 a.value = Var("Z");
                               }); },
       Bytes{0x25, 0x02, 0x00} + kX + kY + Bytes{'F'} + kZ},
      {"return without value", [] { return new tReturn(); }, Bytes{0x48, 'F'}},
      {"exit with value", [] { return Make<tExit>([](tExit& r) { r.value = Var("X"); }); }, Bytes{0x4A, 'T'} + kX},
      {"IF without ELSE", [] { return Make<tIfStmt>([](tIfStmt& i) {
                                 i.condition = Var("X");
                                 i.thenPart = List({});
                               }); },
       Bytes{0x0C, 'T', 'T', 'F'} + kX + kEmptyList},
      {"FOR with its step", [] { return Make<tForStmt>([](tForStmt& f) {
                                   f.init = new tAssign(Var("X"));
                                   f.limit = Var("Y");
                                   f.step = Const(1);
                                   f.body = List({});
                                 }); },
       Bytes{0x0A, 'T', 'T', 'T', 'T', 0x24} + kX + Bytes{'F'} + kY + Bytes{0x19, 'N'} + Dbl(1) + kEmptyList},
      {"CASE with OTHERWISE", [] { return Make<tCaseSimple>([](tCaseSimple& c) {
                                     c.selector = Var("X");
                                     for (int i = 1; i <= 3; ++i) c.values.Add(Const(i));
                                     for (int i = 0; i < 4; ++i) c.bodies.Add(List({}));
                                   }); },
       Bytes{0x69} + kX + I32(3) + I32(4) + Bytes{0x19, 'N'} + Dbl(1) + Bytes{0x19, 'N'} + Dbl(2) + Bytes{0x19, 'N'} +
           Dbl(3) + kEmptyList + kEmptyList + kEmptyList + kEmptyList},
      {"RECOVER USING", [] { return Make<tRecover>([](tRecover& r) {
                               r.varName = "E";
                               r.statements = List({});
                             }); },
       Bytes{0x4F, 'T'} + Txt("E") + kEmptyList},
      {"TRY with CATCH", [] { return Make<tTryCatch>([](tTryCatch& t) {
                                t.catchPart = new tCatch();
                                t.catchPart->body = List({});
                              }); },
       Bytes{0x65, 0x00, 0x00, 'F', 'T', 0x66, 'F'} + kEmptyList + Bytes{'F'}},
      {"BEGIN SEQUENCE with RECOVER", [] { return Make<tBeginSequence>([](tBeginSequence& b) {
                                             b.recover = new tRecover();
                                             b.recover->statements = List({});
                                           }); },
       Bytes{0x4E, 0x00, 0x00, 'F', 'T', 0x4F, 'F'} + kEmptyList},
      {"NO-ERROR", [] { return new tNoErrorStmt(); }, Bytes{0x6A, 0x7A, 0x00, 0x00, 0x00, 'F'}},
      {"member access", [] { return new tFindObject(Var("X"), new tIdentifier(0u, "m")); }, Bytes{0x4D} + kX + Bytes{0x1B} + Txt("M")},
      {"element with two subscripts", [] { return Make<tArrayElement>([](tArrayElement& e) {
                                             e.arrayNode = Var("X");
                                             auto* list = new tParmList();
                                             list->Add(Var("Y"));
                                             list->Add(Var("Z"));
                                             e.indexList = list;
                                           }); },
       Bytes{0x3C} + kX + Bytes{0x5D, 0x02, 0x00} + kY + kZ + Bytes{'F'}},
      {"empty array literal", [] { return new tCreateArray(); }, Bytes{0x3B, 'F'}},
      {"M->", [] { return Make<tMemVar>([](tMemVar& m) { m.inner = Var("X"); }); }, Bytes{0x20, 'T'} + kX},
      {"macro", [] { return Make<tMacro>([](tMacro& m) { m.varName = "M"; }); }, Bytes{0x35} + Txt("M")},
      {"identifier macro", [] { return Make<tIdentMacroRight>([](tIdentMacroRight& m) {
                                  m.first = Var("X");
                                  m.second = Var("Y");
                                  m.aliasMode = 1;
                                }); },
       Bytes{0x3A} + kX + kY + Bytes{0x01}},
      {"variable by expression", [] { return Make<tVarRef>([](tVarRef& v) { v.nameNode = Var("X"); }); },
       Bytes{0x1E, 'U'} + kX},
      {"typed declaration without a type",
       [] { return Make<tCreateTypedVarIdConst>([](tCreateTypedVarIdConst& v) { v.varName = "X"; }); },
       Bytes{0x6A, 0xF4, 0x01, 0x00, 0x00, 'U'} + Txt("X") + I32(0)},
      {"typed DATETIME declaration", [] { return Make<tCreateTypedVarIdConst>([](tCreateTypedVarIdConst& v) {
                                            v.varName = "X";
                                            v.contentType = 8;
                                            auto* d = static_cast<rContentTypeDateTime*>(rContentTypeFactory::CreateContentFor(8));
                                            d->setFromLimits(1, 4);
                                            d->setToLimits(5, 2);
                                            v.descriptor = d;
                                          }); },
       Bytes{0x6A, 0xF4, 0x01, 0x00, 0x00, 'U'} + Txt("X") + I32(8) + I32(1) + I32(4) + I32(0) + I32(5) + I32(2) +
           I32(0) + Bytes{'F', 'T'}},
      {"HTTP reference", [] { return Make<tHttpVarRefIdConst>([](tHttpVarRefIdConst& v) {
                                v.varName = "X";
                                v.kind = 3;
                              }); },
       Bytes{0x5F, 'U'} + Txt("X") + Bytes{0x03}},
      {"fused assignment", [] { return Make<tAssignVarRefIdConst>([](tAssignVarRefIdConst& v) {
                                  v.varName = "X";
                                  v.value = Var("Y");
                                }); },
       Bytes{0x5E, 'U'} + Txt("X") + kY},
      {"alias constant", [] { return Make<tConstSelectAlias>([](tConstSelectAlias& a) {
                                a.names[0] = "A";
                                a.names[1] = "B";
                                a.names[2] = "C";
                              }); },
       Bytes{0x63} + Txt("A") + Txt("B") + Txt("C")},
      {"JSON member", [] { return Make<tCreateJsonElement>([](tCreateJsonElement& j) {
                             j.valueNode = Var("X");
                             j.key = "k";
                           }); },
       Bytes{0x6A, 0xA9, 0x0F, 0x00, 0x00, 'F'} + kX + Bytes{'F'} + Txt("k")},
      {"inline built-in", [] { return Make<tTrim>([](tTrim& t) { t.parms[0] = Var("X"); }); }, Bytes{0x52, 'T'} + kX},
      {"inline built-in with a free slot", [] { return Make<tSubStrThreeParms>([](tSubStrThreeParms& t) {
                                                  t.parms[0] = Var("X");
                                                  t.parms[1] = Var("Y");
                                                }); },
       Bytes{0x51, 'T'} + kX + Bytes{'T'} + kY + Bytes{'F'}},
      {"unbound built-in call", [] { return Make<tDirectFunctionCall>([](tDirectFunctionCall& c) { c.args = new tStatList(); }); },
       Bytes{0x2E, 0x00} + kEmptyList},
      {"call by name", [] { return Make<tFunctionCall>([](tFunctionCall& c) {
                              c.nameNode = new tIdentifier(0u, "foo");
                              c.args = new tStatList();
                            }); },
       Bytes{0x31, 0x00} + kEmptyList + Bytes{0x1B} + Txt("FOO")},
      {"call by name without identifier", [] { return Make<tInterFunctionCall>([](tInterFunctionCall& c) {
                                                 c.SetFuncName("bar");
                                                 c.args = new tStatList();
                                               }); },
       Bytes{0x32, 0x00} + kEmptyList + Bytes{0x1B} + Txt("BAR")},
      {"method call", [] { return new tMethodCall(0, Var("X"), new tIdentifier(0u, "m"), new tStatList()); },
       Bytes{0x40, 0x00} + kEmptyList + Bytes{0x1B} + Txt("M") + Bytes{'F', 'T'} + kX},
      {"object creation", [] { return Make<tCreateDynObj>([](tCreateDynObj& c) {
                                 c.nameNode = new tIdentifier(0u, "new");
                                 c.args = new tStatList();
                                 c.classNode = new tIdentifier(0u, "point");
                               }); },
       Bytes{0x4C, 0x00} + kEmptyList + Bytes{0x1B} + Txt("NEW") + Bytes{'F', 'F', 0x1B} + Txt("POINT")},
      {"static call", [] { return Make<tStaticFunctionCall>([](tStaticFunctionCall& c) {
                             c.nameNode = new tIdentifier(0u, "f");
                             c.args = new tStatList();
                             c.programName = "prog";
                           }); },
       Bytes{0x6A, 0x90, 0x01, 0x00, 0x00, 0x00} + kEmptyList + Bytes{0x1B} + Txt("F") + Txt("prog")},
      {"macro call", [] { return Make<tMacroFunctionCall>([](tMacroFunctionCall& c) {
                            c.nameExpr = Var("X");
                            c.args = List({});
                          }); },
       Bytes{0x30} + kX + kEmptyList},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<tInstrVar> node(c.build());
    const Bytes written = Record(*node);
    EXPECT_EQ(written, c.expected);
    std::unique_ptr<tInstrVar> back;
    ASSERT_EQ(Refusal([&] { back = ReadBack(written); }), "");
    EXPECT_EQ(typeid(*back), typeid(*node));
    EXPECT_EQ(back->eType(), node->eType());
    EXPECT_EQ(back->line, node->line);
    EXPECT_EQ(Record(*back), written);
  }
}

TEST_F(SaveLoadTest, NodesReadBackTheirLinesAndFields) {
  std::unique_ptr<tInstrVar> list(List({Var("X", 5), Var("Y", 6)}, 5));
  auto back = ReadBack(Record(*list));
  auto* read = dynamic_cast<tStatList*>(back.get());
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 2);
  EXPECT_EQ(read->line, 5);
  EXPECT_EQ((*read)[0]->line, 5);
  EXPECT_EQ((*read)[1]->line, 6);
  EXPECT_STREQ((*read)[1]->name(), "Y");
  auto* y = static_cast<tVarRefIdConst*>((*read)[1]);
  EXPECT_EQ(y->hash, static_cast<unsigned>('Y' & 511));
  ASSERT_NE(y->getNameAsNumber(), nullptr);
  EXPECT_EQ(y->getNameAsNumber()->length, 1);

  tCreateTypedVarIdConst typed;
  typed.varName = "D";
  typed.contentType = 8;
  auto* d = static_cast<rContentTypeDateTime*>(rContentTypeFactory::CreateContentFor(8));
  d->setFromLimits(1, 4);
  d->setToLimits(5, 2);
  typed.descriptor = d;
  auto typedBack = ReadBack(Record(typed));
  auto* t = dynamic_cast<tCreateTypedVarIdConst*>(typedBack.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->contentType, 8);
  auto* limits = dynamic_cast<rContentTypeDateTime*>(t->descriptor);
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(limits->fromQualifier, 1);
  EXPECT_EQ(limits->fromPrecision, 4);
  EXPECT_EQ(limits->toQualifier, 5);
  EXPECT_EQ(limits->toPrecision, 2);
}

// A tree whose nodes all have line 0 carries no line field at all.
TEST_F(SaveLoadTest, LineZeroTreesCarryNoLines) {
  std::unique_ptr<tInstrVar> tree(List({new tSum(0u, Var("X"), Var("Y")), new tReturn()}));
  const Bytes bytes = Record(*tree);
  EXPECT_EQ(bytes, (Bytes{0x02, 0x02, 0x00, 0x10, 'T', 'T'} + kX + kY + Bytes{0x48, 'F', 'F'}));
}

TEST_F(SaveLoadTest, AWhileListWithoutALineTakesItsCondition) {
  tWhileStmt loop;
  loop.condition = Var("X", 12);
  const Bytes bytes = Record(loop);
  EXPECT_EQ(bytes, (Bytes{0x0B, 0x00, 0x00, 'F', 0x9F, 0x0C, 0x00, 'U'} + Txt("X")));
  auto back = ReadBack(bytes);
  EXPECT_EQ(back->line, 12);
}

TEST_F(SaveLoadTest, AReturnOfABareValueReadsBackWithoutOne) {
  auto back = ReadBack(Bytes{0x48, 'T', 0x00});
  auto* ret = dynamic_cast<tReturn*>(back.get());
  ASSERT_NE(ret, nullptr);
  EXPECT_EQ(ret->value, nullptr);
}

TEST_F(SaveLoadTest, ACatchKeepsItsVariableByName) {
  tCatch handler;
  handler.variable = new tIdentifier(0u, "x");
  *handler.variable = tString("oErr");  // a name in mixed case
  handler.body = List({});
  auto back = ReadBack(Record(handler));
  auto* read = dynamic_cast<tCatch*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->variable, nullptr);
  EXPECT_STREQ(read->varName, "OERR");
  EXPECT_EQ(read->varName, GlobalSymTab().getSymTabRef("OERR", 0));
  EXPECT_EQ(Record(*read), (Bytes{0x66, 'F'} + kEmptyList));
}

// The statement list carries its label linker after its last node.
TEST_F(SaveLoadTest, AStatementListCarriesItsLinker) {
  tStatList body;
  body.Add(Var("X"));
  body.linker = new tStackLinker();
  body.linker->current->push(3);
  body.linker->saveSymbolTree(tString("Done"));
  const Bytes bytes = Record(body);
  EXPECT_EQ(bytes, (Bytes{0x02, 0x01, 0x00} + kX + Bytes{'T'} + I32(1) + Txt("Done") + I32(1) + I32(3)));
  auto back = ReadBack(bytes);
  auto* read = dynamic_cast<tStatList*>(back.get());
  ASSERT_NE(read->linker, nullptr);
  ASSERT_NE(read->linker->getSymbolTree(tString("DONE")), nullptr);
}

// A list read back and saved again writes its paths as it read them, even
// after a jump has popped them.
TEST_F(SaveLoadTest, ALinkerReadBackSavesAsItWasRead) {
  tStatList body;
  body.Add(Var("X"));
  body.linker = new tStackLinker();
  body.linker->current->push(1);
  body.linker->current->push(2);
  body.linker->saveSymbolTree(tString("Deep"));
  const Bytes bytes = Record(body);
  auto back = ReadBack(bytes);
  auto* read = dynamic_cast<tStatList*>(back.get());
  ASSERT_NE(read, nullptr);
  tStackTree* path = read->linker->getSymbolTree(tString("DEEP"))->path;
  path->prepare();
  EXPECT_EQ(path->pop(), 1);
  EXPECT_EQ(path->pop(), 2);
  EXPECT_EQ(Record(*read), bytes);
}

}  // namespace
