// Array elements: how the three element forms print, name themselves and are
// written back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "stream_fixtures.h"
#include "vm/nodes/array.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/vars.h"

namespace {

tInstrVar* Var(const char* name, unsigned line = 0) { return new tVarRefIdConst(name, line); }

tArrayElement* Element(std::initializer_list<tInstrVar*> indexes, unsigned line = 3) {
  auto* e = new tArrayElement(line);
  e->arrayNode = Var("A", line);
  auto* list = new tParmList(line);
  for (tInstrVar* i : indexes) list->Add(i);
  e->indexList = list;
  return e;
}

std::string Norel(tInstrVar& node) {
  tSrcFile file;
  const bool ok = node.transNorel(nullptr, file);
  std::string text = file.line(3)->Str();
  return (ok ? "1|" : "0|") + text;
}

// The calculator lines joined by "/", then "=" and the pending value.
std::string Cpp(tInstrVar& node) {
  tSrcFile file;
  node.transCpp(nullptr, file);
  std::string joined;
  for (int i = 0; i < file.Count(); ++i) joined += std::string(file.Get(i)->Str()) + "/";
  return joined + "=" + file.expr.Str();
}

TEST(ArrayElementPrinting, NamesAndTexts) {
  std::unique_ptr<tInstrVar> two(Element({Var("I", 3), Var("J", 3)}));
  EXPECT_EQ(two->vName(nullptr).Str(), std::string("A[I][J]"));
  EXPECT_EQ(Norel(*two), "1|A[I][J]");
  EXPECT_EQ(Cpp(*two), "__rpnCalc.Enter(I);/__rpnCalc.Enter(J);/__rpnCalc.Enter(A);/__rpnCalc.ArrayElement( 2 );/"
                       "=__rpnCalc.Use()");

  tUniArrayElement uni(Var("A", 3), Var("I", 3));
  uni.line = 3;
  EXPECT_EQ(uni.vName(nullptr).Str(), std::string("A[I]"));
  EXPECT_EQ(Norel(uni), "1|A[I]");
  EXPECT_EQ(Cpp(uni), "__rpnCalc.Enter(I);/__rpnCalc.Enter(A);/__rpnCalc.ArrayElement( 1 );/=__rpnCalc.Use()");

  tUniConstArrayElement constant(Var("A", 3), 2);
  constant.line = 3;
  EXPECT_EQ(constant.vName(nullptr).Str(), std::string("A[2]"));
  EXPECT_EQ(Norel(constant), "1|A[2]");
  EXPECT_EQ(Cpp(constant), "__rpnCalc.Enter(2);/__rpnCalc.Enter(A);/__rpnCalc.ArrayElement( 1 );/=__rpnCalc.Use()");
}

// Named in a frame, an element writes its subscripts as the execution replay writes values: texts quoted.
TEST(ArrayElementPrinting, InAFrameSubscriptsTakeTheReplayNotation) {
  tPublicEnv app;
  std::unique_ptr<tInstrVar> element(Element({new tConst(3, 3, "key"), new tConst(3, 2, "2")}));
  EXPECT_EQ(element->vName(&app.baseFrame).Str(), std::string("A[\"key\"][2]"));
}

TEST(ArrayElementPrinting, AMissingArrayFails) {
  tArrayElement element(3u);
  element.indexList = new tParmList(3u);
  EXPECT_EQ(Norel(element), "0|");
  tUniArrayElement uni(nullptr, Var("I", 3));
  EXPECT_EQ(Norel(uni), "0|");
}

// The single-index forms are written as the general element and read back
// into the same form.
TEST(ArrayElementPrinting, SingleIndexFormsWriteTheGeneralRecord) {
  tUniConstArrayElement constant(Var("A"), 4);
  tUniArrayElement uni(Var("A"), Var("I"));
  std::unique_ptr<tInstrVar> general(Element({new tConst(0u, eConstNumber, "4")}, 0));
  EXPECT_EQ(Record(constant), Record(*general));

  std::unique_ptr<tInstrVar> back;
  ASSERT_EQ(Refusal([&] { back = ReadBack(Record(constant)); }), "");
  ASSERT_EQ(back->eType(), 97);
  EXPECT_EQ(static_cast<tUniConstArrayElement&>(*back).index, 4);

  ASSERT_EQ(Refusal([&] { back = ReadBack(Record(uni)); }), "");
  ASSERT_EQ(back->eType(), 98);
  EXPECT_STREQ(static_cast<tUniArrayElement&>(*back).subscript->name(), "I");
  // The written node keeps its operands.
  ASSERT_NE(uni.subscript, nullptr);
  EXPECT_STREQ(uni.subscript->name(), "I");
}

}  // namespace
