// The array nodes where a compiled program cannot reach: 4GL lists and a 4GL
// application, the assignment-target flag, error lines, the value
// layers, clone, printing, and the 4GL compiler's walks over an element.
#include "vm/nodes/array.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operator_fixtures.h"
#include "vm/nodes/array4gl.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/ilist.h"
#include "vm/print/srcfile.h"
#include "vm/values/varlist.h"

namespace {

using opfix::Describe;
using opfix::Num;
using opfix::Text;

// A constant holding a fresh array of the numbers.
tInstrVar* Numbers(std::initializer_list<double> numbers) {
  auto* c = new tConst();
  c->ValueType('A');
  for (double n : numbers) *c->get_tVarList()->newEle() = n;
  return c;
}

// A constant holding a 4GL list of `slots` elements; the numbers fill the
// first slots, the rest are missing (made on a write).
tInstrVar* List4GL(int slots, std::initializer_list<double> numbers) {
  auto* list = new t4GLVarList();
  for (double n : numbers) *list->newEle() = n;
  while (list->Count() < slots) list->Add(nullptr);
  auto* c = new tConst();
  *c = list;
  return c;
}

tInstrVar* Json() {
  auto* c = new tConst();
  *c = new tHashMap(nullptr);
  return c;
}

tParmList* Subscripts(std::initializer_list<tInstrVar*> items) {
  auto* list = new tParmList(0u);
  for (tInstrVar* item : items) list->stats.Add(item);
  return list;
}

tArrayElement* Element(int line, tInstrVar* base, std::initializer_list<tInstrVar*> items) {
  auto* e = new tArrayElement(static_cast<unsigned>(line));
  e->arrayNode = base;
  e->indexList = Subscripts(items);
  return e;
}

tRudexApp* AnyRudexApp(tPublicEnv* app) { return reinterpret_cast<tRudexApp*>(app); }

class ArrayNodeTest : public opfix::OperatorTest {
 protected:
  void TearDown() override {
    glbRudexAppOf = nullptr;
  }

  // "<value>" or "E:<description>:<code>@<line> <value>" with the run code
  // when it is not 0.
  std::string Run(tInstrVar& node) {
    const int before = app.errorCount;
    const int code = node.run(frame(), nullptr);
    std::string out;
    if (app.errorCount != before) {
      char tail[48];
      std::snprintf(tail, sizeof tail, ":%g@%g ", app.lastError.genCode, app.lastError.line);
      out = std::string("E:") + app.lastError.description.Str() + tail;
    }
    out += Describe(node);
    if (code != 0) out += " rc" + std::to_string(code);
    return out;
  }
};

TEST_F(ArrayNodeTest, FourGLApplicationTakesArraysAsListsAndTextAsZero) {
  glbRudexAppOf = AnyRudexApp;
  struct Row {
    const char* what;
    tInstrVar* node;
    const char* outcome;
  };
  const Row rows[] = {
      // The error's answer does not become the value in a 4GL application.
      {"a text subscript", Element(7, Numbers({10, 20}), {Text("x")}), "E:array out of bounds [0] of [2]:2@7 U"},
      {"past the end", Element(7, Numbers({10, 20}), {Num(3)}), "E:array out of bounds [3] of [2]:2@7 U"},
      {"an array read as a list", Element(7, Numbers({10, 20}), {Num(2)}), "N:20"},
      {"a 4GL list", Element(7, List4GL(2, {5, 6}), {Num(1)}), "N:5"},
      {"the single-subscript form is not 4GL-aware", new tUniArrayElement(Numbers({10}), Text("x")),
       "E:type mismatch in array subscriptor - expected N->C:33@0 N:999"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Run(*row.node), row.outcome) << row.what;
    delete row.node;
  }
}

TEST_F(ArrayNodeTest, FourGLListsOutsideA4GLApplication) {
  struct Row {
    const char* what;
    tInstrVar* node;
    const char* outcome;
  };
  const Row rows[] = {
      {"general form in range", Element(3, List4GL(2, {5, 6}), {Num(2)}), "N:6"},
      {"general form past the end", Element(3, List4GL(2, {5, 6}), {Num(3)}), "E:array out of bounds :2@3 N:999"},
      {"computed form past the end", new tUniArrayElement(List4GL(1, {5}), Num(0)),
       "E:array out of bounds :2@0 N:999"},
      {"constant form in range", new tUniConstArrayElement(List4GL(1, {5}), 1), "N:5"},
      {"constant form past the end", new tUniConstArrayElement(List4GL(1, {5}), 2),
       "E:array out of bounds :2@0 N:999"},
      {"a text subscript", Element(3, List4GL(1, {5}), {Text("a")}),
       "E:type mismatch in array subscriptor - expected N->C:33@3 N:999"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Run(*row.node), row.outcome) << row.what;
    delete row.node;
  }
}

TEST_F(ArrayNodeTest, OnlyAWriteMakesAMissingListElement) {
  tInstrVar* base = List4GL(2, {5});
  t4GLVarList* list = base->get_t4GLVarList();
  std::unique_ptr<tArrayElement> read(Element(1, base, {Num(2)}));
  EXPECT_EQ(Run(*read), "U");
  EXPECT_EQ(list->Get(1), nullptr) << "a read answers the template and keeps the slot empty";

  read->linkedRun = 1;  // an assignment target
  read->run(frame(), nullptr);
  ASSERT_NE(list->Get(1), nullptr);
  static_cast<tInstrVar&>(*read) = 8.0;
  EXPECT_EQ(Describe(*list->Get(1)), "N:8") << "the store went into the made element";
}

TEST_F(ArrayNodeTest, ErrorLines) {
  // The node's line, else the subscript's; for a value that is not an array
  // the indexed value's; no line for a member name that is not text.
  auto at = [](int line, tInstrVar* node) {
    node->line = line;
    return node;
  };
  struct Row {
    const char* what;
    tInstrVar* node;
    const char* outcome;
  };
  const Row rows[] = {
      {"general, own line", Element(4, Numbers({1}), {at(9, Num(5))}), "E:array out of bounds ( 5 of 1 ) :2@4 N:999"},
      {"general, the subscript's line", Element(0, Numbers({1}), {at(9, Num(5))}),
       "E:array out of bounds ( 5 of 1 ) :2@9 N:999"},
      {"general, not an array", Element(0, at(6, Num(1)), {at(9, Num(1))}),
       "E:variable is not array - Type [N]:33@6 N:999"},
      {"general, JSON name", Element(4, at(6, Json()), {Num(1)}),
       "E:property name is not a char - Type [N]:33@0 N:999"},
      {"computed, the subscript's line", new tUniArrayElement(Numbers({1}), at(9, Num(0))),
       "E:array out of bounds [0] of [1] :2@9 N:999"},
      {"constant, the base's line", new tUniConstArrayElement(at(6, Num(1)), 1),
       "E:variable is not array - Type [N]:33@6 N:999"},
      {"constant, JSON", new tUniConstArrayElement(at(6, Json()), 1),
       "E:variable is not array - Type [J]:33@6 N:999"},
      // A JSON value whose object was never made indexes like NIL.
      {"general, JSON without object", Element(4, opfix::Operand('J'), {Text("a")}),
       "E:variable is not array - Type [U]:33@4 N:999"},
      {"computed, JSON without object", new tUniArrayElement(opfix::Operand('J'), at(9, Text("a"))),
       "E:type mismatch in array subscriptor - expected N->C:33@9 N:999"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Run(*row.node), row.outcome) << row.what;
    delete row.node;
  }
}

TEST_F(ArrayNodeTest, ElementRefersToTheStoredValue) {
  tInstrVar* base = Numbers({1, 0});
  std::unique_ptr<tUniConstArrayElement> constant(new tUniConstArrayElement(base, 2));
  constant->run(frame(), nullptr);
  static_cast<tInstrVar&>(*constant) = tString("x");
  EXPECT_EQ(Describe(*base->get_tVarList()->Get(1)), "C:x");
  // A fractional subscript is truncated toward zero.
  std::unique_ptr<tUniArrayElement> computed(new tUniArrayElement(Numbers({4, 5}), Num(2.9)));
  EXPECT_EQ(Run(*computed), "N:5");
}

TEST_F(ArrayNodeTest, ValueLayersOfATargetAreOnlyCleared) {
  std::unique_ptr<tArrayElement> e(Element(1, Numbers({1, 2}), {Num(2)}));
  e->run(frame(), nullptr);
  e->newValue();
  EXPECT_EQ(e->refContents ? e->refContents->Count() : 0, 1) << "a read pushes its value";
  e->deleteValue();
  e->linkedRun = 1;
  e->newValue();
  EXPECT_EQ(e->refContents ? e->refContents->Count() : 0, 0) << "a target does not";
  EXPECT_EQ(e->currentLetter(), 'U');
  e->deleteValue();
}

TEST_F(ArrayNodeTest, CloneAndLiteralPrinting) {
  std::unique_ptr<tArrayElement> e(Element(5, Numbers({1, 2}), {Num(2)}));
  std::unique_ptr<tInstrVar> copy(e->clone());
  auto* cloned = dynamic_cast<tArrayElement*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->line, 5);
  EXPECT_NE(cloned->indexList, e->indexList);
  EXPECT_EQ(static_cast<tStatList*>(cloned->indexList)->Count(), 1);

  tCreateArray empty(3u);
  tSrcFile out;
  EXPECT_TRUE(empty.transNorel(frame(), out));
  EXPECT_STREQ(out.line(3)->Str(), "{}");

  tCreateArray literal(2u);
  literal.elements = Subscripts({new tConst(2u, 2, "1"), new tConst(2u, 3, "a")});
  tSrcFile printed;
  EXPECT_TRUE(literal.transNorel(frame(), printed));
  EXPECT_STREQ(printed.line(2)->Str(), "{1,\"a\"}");
}

TEST_F(ArrayNodeTest, LiteralRunsEveryElementOnceAndCopies) {
  tCreateArray literal(1u);
  literal.elements = Subscripts({Num(1), Numbers({2, 3})});
  literal.run(frame(), nullptr);
  tVarList* first = literal.get_tVarList();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->Count(), 2);
  EXPECT_EQ(first->Get(1)->get_tVarList()->Count(), 2);
  tInstrVar keep;
  keep.assign(literal);
  literal.run(frame(), nullptr);
  EXPECT_NE(literal.get_tVarList(), keep.get_tVarList()) << "a held array is not reused";
}

// A leaf the walks pass through unchanged.
class Leaf : public tConst {
 public:
  Leaf() { *this = 1.0; }
  using tConst::operator=;
  tInstrVar* walkNode(eWalkOp, void*) override { return this; }
};

// The 4GL compiler's walks: what it declared and what it built.
class FakeWalker : public t4GLArrayWalker {
 public:
  bool isCharDeclaration(tInstrVar*, bool elementOfArray) override {
    askedElement = elementOfArray;
    return charBase;
  }
  tInstrVar* dirFunctionCall(const char* name, tInstrVar* arguments) override {
    calls.push_back(name);
    auto* call = new tStatList(0u);
    call->stats.Add(arguments);
    return call;
  }
  tInstrVar* CheckArray(int line, tInstrVar*) override {
    checkedLine = line;
    return replace ? new tConst(static_cast<unsigned>(line), 2, "1") : nullptr;
  }
  tInstrVar* newScreenField(int line, tInstrVar* base, tInstrVar* subscripts) override {
    auto* field = new tStatList(static_cast<unsigned>(line));
    field->stats.Add(base);
    field->stats.Add(subscripts);
    return field;
  }
  bool charBase = false;
  bool replace = false;
  bool askedElement = false;
  int checkedLine = 0;
  std::vector<std::string> calls;
};

TEST_F(ArrayNodeTest, WalkOneMakesASubstringOfACharBase) {
  FakeWalker walker;
  tArrayElement* plain = Element(4, new Leaf(), {Num(2)});
  EXPECT_EQ(plain->walkNode(static_cast<eWalkOp>(1), &walker), plain);
  delete plain;

  walker.charBase = true;
  tInstrVar* base = new Leaf();
  tArrayElement* substring = Element(4, base, {Num(2), Num(3)});
  substring->indexList->line = 8;
  tInstrVar* call = substring->walkNode(static_cast<eWalkOp>(1), &walker);
  ASSERT_EQ(walker.calls, std::vector<std::string>{"4GLSUBSTR"});
  EXPECT_EQ(call->line, 8);
  auto* arguments = static_cast<tStatList*>((*static_cast<tStatList*>(call))[0]);
  ASSERT_EQ(arguments->Count(), 3);
  EXPECT_EQ((*arguments)[0], base) << "the base is the first argument";
  delete call;

  tArrayElement* nested = Element(4, Element(4, new Leaf(), {Num(1)}), {Num(2)});
  walker.charBase = false;
  nested->walkNode(static_cast<eWalkOp>(1), &walker);
  EXPECT_TRUE(walker.askedElement) << "an element of an array asks about the array's elements";
  delete nested;
}

TEST_F(ArrayNodeTest, WalksTwoToSix) {
  FakeWalker walker;
  tArrayElement* kept = Element(4, new Leaf(), {Num(2)});
  kept->indexList->line = 6;
  EXPECT_EQ(kept->walkNode(static_cast<eWalkOp>(2), &walker), kept);
  EXPECT_EQ(walker.checkedLine, 6);
  walker.replace = true;
  tInstrVar* replaced = kept->walkNode(static_cast<eWalkOp>(2), &walker);
  EXPECT_EQ(replaced->eType(), 25);
  delete replaced;

  tInstrVar* base = new Leaf();
  tArrayElement* taken = Element(4, base, {Num(2)});
  tInstrVar* subscripts = taken->indexList;
  std::unique_ptr<tInstrVar> field(taken->walkNode(static_cast<eWalkOp>(3), &walker));
  EXPECT_EQ(field->line, 4);
  EXPECT_EQ((*static_cast<tStatList*>(field.get()))[0], base);
  EXPECT_EQ((*static_cast<tStatList*>(field.get()))[1], subscripts) << "walk 3 takes over the list";

  std::unique_ptr<tArrayElement> stays(Element(4, new Leaf(), {Num(2)}));
  tInstrVar* built = stays->walkNode(static_cast<eWalkOp>(4), &walker);
  EXPECT_NE((*static_cast<tStatList*>(built))[1], stays->indexList) << "walk 4 clones the list";
  auto* builtList = static_cast<tStatList*>(built);
  builtList->stats.Remove(0);  // the base stays the element's
  delete built;

  EXPECT_EQ(stays->walkNode(eWalkReportCounter, &walker), stays.get());
  EXPECT_EQ(stays->walkNode(eWalkReportCounterOnLastRow, &walker), stays.get());
}

}  // namespace
