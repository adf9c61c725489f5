#include "vm/values/varlist.h"

#include <gtest/gtest.h>

#include <memory>

#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/env/env.h"
#include "vm/values/hashmap.h"
#include "vm_fixtures.h"

namespace {

class VarListTest : public HookedTest {};

tVarList* ArrayOf(tInstrVar& v) {
  if (v.Type() != 'A') v.ValueType('A');
  return v.get_tVarList();
}

TEST_F(VarListTest, SizesUpToTheLimit) {
  tInstrVar v;
  tVarList* array = ArrayOf(v);
  array->aSize(100000);
  EXPECT_EQ(array->Count(), 100000);
  EXPECT_EQ(array->Get(99999)->Type(), 'U');
  EXPECT_EQ(AssertText([&] { array->aSize(100001); }), "Array size overflow!");
  EXPECT_EQ(array->Count(), 100000);
  EXPECT_EQ(AssertText([&] { array->aSize(-1); }), "invalid negative size in aSize");
  array->newEle();  // appending passes the limit; a shrink still works
  EXPECT_EQ(array->Count(), 100001);
  array->aSize(3);
  EXPECT_EQ(array->Count(), 3);
  array->aSize(0);
  EXPECT_EQ(array->Count(), 0);
  EXPECT_EQ(array->Capacity(), 0);
}

TEST_F(VarListTest, InsertingNeedsAnExistingPosition) {
  tVarList array;
  *array.newEle() = 1.0;
  *array.newEle() = 3.0;
  *array.newEle(1) = 2.0;
  ASSERT_EQ(array.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array[i]->get_vekdouble(), i + 1.0);
  EXPECT_NE(CatchAssert([&] { array.newEle(3); }), nullptr);
  EXPECT_NE(CatchAssert([&] { array[3]; }), nullptr);
  EXPECT_EQ(array.Count(), 3);
}

// Every guard set on the way down is cleared again when a copy is refused.
void ExpectNoGuards(tVarList* a, tVarList* b = nullptr) {
  EXPECT_EQ(a->guard, 0);
  if (b) {
    EXPECT_EQ(b->guard, 0);
  }
}

TEST_F(VarListTest, DeepCopiesRefuseCycles) {
  tInstrVar self;
  ArrayOf(self)->newEle()->assign(self);  // holds itself
  tInstrVar a, b;
  ArrayOf(b);
  ArrayOf(a)->newEle()->assign(b);
  ArrayOf(b)->newEle()->assign(a);  // a and b hold each other

  for (tInstrVar* source : {&self, &a}) {
    tVarList copy;
    EXPECT_EQ(AssertText([&] { copy.aClone(source->get_tVarList()); }),
              "Invalid Circular Reference on tVarList::aClone");
    tVarList all;
    EXPECT_EQ(AssertText([&] { all.aCloneAll(source->get_tVarList(), 0); }),
              "Invalid Circular Reference on tVarList::aCloneAll");
    ExpectNoGuards(a.get_tVarList(), b.get_tVarList());
    ExpectNoGuards(self.get_tVarList());
  }
  self.freeVar();
  a.freeVar();
}

TEST_F(VarListTest, ASharedInnerArrayIsCopiedTwice) {
  tInstrVar inner;
  *ArrayOf(inner)->newEle() = tString("x");
  tInstrVar outer;
  ArrayOf(outer)->newEle()->assign(inner);
  ArrayOf(outer)->newEle()->assign(inner);

  for (int all = 0; all < 2; ++all) {
    tInstrVar copyValue;
    tVarList* copy = ArrayOf(copyValue);
    if (all)
      copy->aCloneAll(outer.get_tVarList(), 0);
    else
      copy->aClone(outer.get_tVarList());
    ASSERT_EQ(copy->Count(), 2);
    tVarList* first = copy->Get(0)->get_tVarList();
    tVarList* second = copy->Get(1)->get_tVarList();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, inner.get_tVarList());
    EXPECT_STREQ(first->Get(0)->get_tString().Str(), "x");
  }
}

TEST_F(VarListTest, CopyAllKeepsOnlyPlainData) {
  tClassInterface intf("OBJ");
  std::unique_ptr<tCodeBlock> block(MakeBlock([](tArray<tInstrVar>*, tInstrVar&) {}));
  tInstrVar source;
  tVarList* array = ArrayOf(source);
  *array->newEle() = tString("text");
  *array->newEle() = 2.0;
  *array->newEle() = static_cast<unsigned char>(1);
  *array->newEle() = static_cast<long double>(45000);
  array->newEle()->assignObj(new tClassInstance(&intf, nullptr));
  array->newEle()->setCB(block.get());
  *array->newEle() = new tHashMap(nullptr);
  array->newEle()->ValueType('F');

  tVarList copy;
  copy.aCloneAll(array, 0);
  ASSERT_EQ(copy.Count(), 8);
  const char expected[] = {'C', 'N', 'L', 'D', 'U', 'U', 'U', 'U'};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(copy[i]->Type(), expected[i]) << i;
  EXPECT_NE(copy[0]->Data()->str->Ref(), array->Get(0)->Data()->str->Ref());  // a buffer of its own
  EXPECT_STREQ(copy[0]->get_tString().Str(), "text");
  copy.aCloneAll(array, 1);  // appended
  EXPECT_EQ(copy.Count(), 16);

  // aClone shares objects and blocks and copies JSON objects one level.
  tVarList clone;
  clone.aClone(array);
  EXPECT_EQ(clone[4]->get_tClassInstance(), array->Get(4)->get_tClassInstance());
  EXPECT_EQ(clone[5]->get_tCodeBlock()->compiled, block->compiled);
  EXPECT_NE(clone[6]->get_tJsonObj(), array->Get(6)->get_tJsonObj());
  EXPECT_EQ(clone[7]->Type(), 'F');
}

TEST_F(VarListTest, CloningAJsonElementCopiesItsPropertiesInOrder) {
  tInstrVar source;
  auto* object = new tHashMap(nullptr);
  ArrayOf(source)->newEle()->operator=(object);
  object->addValue(tString("b"), 1.0);
  object->addValue(tString("a"), 2.0);
  tVarList clone;
  clone.aClone(source.get_tVarList());
  tHashMap* copy = clone[0]->get_tJsonObj();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, object);
  ASSERT_EQ(copy->PropertyCount(), 2);
  EXPECT_STREQ(copy->FirstProperty()->name.Str(), "b");
  EXPECT_STREQ(copy->FirstProperty()->next->name.Str(), "a");
  EXPECT_EQ(copy->refCount, 1);
}

TEST_F(VarListTest, FourGLEmptiness) {
  tVarList array;
  struct Case {
    double number;
    bool empty;
  };
  for (const Case& c : {Case{0.5, true}, Case{-0.9, true}, Case{1, false}, Case{-1, false}, Case{0, true}}) {
    tInstrVar v;
    v = c.number;
    EXPECT_EQ(array.is4GLEmptyVar(&v), c.empty) << c.number;
  }
  tInstrVar date, otherDate, text, nil;
  date = static_cast<long double>(1);
  otherDate = static_cast<long double>(2);
  text = tString();
  EXPECT_TRUE(array.is4GLEmptyVar(&date));
  EXPECT_FALSE(array.is4GLEmptyVar(&otherDate));
  EXPECT_FALSE(array.is4GLEmptyVar(&text));
  EXPECT_TRUE(array.is4GLEmptyVar(&nil));
  EXPECT_TRUE(array.is4GLEmptyVar(nullptr));

  *array.newEle() = 5.0;
  array.newEle();
  *array.newEle() = tString("x");
  *array.newEle() = 0.0;
  EXPECT_EQ(array.CountElements(nullptr), 3);
  EXPECT_NE(CatchAssert([&] { array.isEmptyRow(nullptr, 4); }), nullptr);

  // Object rows: empty when every data member is.
  tClassInterface intf("ROW", nullptr, 0, nullptr, 0, nullptr, nullptr);
  intf.AddDataMember("QTY");
  tLocalEnv frame(nullptr, nullptr, nullptr);
  tVarList rows;
  auto* object = new tClassInstance(&intf, &frame, 0);
  rows.newEle()->assignObj(object);
  EXPECT_TRUE(rows.isEmptyRow(nullptr, 0));
  tInstrVar* qty = nullptr;
  tInstrVar probe;
  qty = &probe;
  object->GetProperty("QTY", &frame, &qty, nullptr, 0);
  ASSERT_NE(qty, &probe);
  *qty = 4.0;
  EXPECT_FALSE(rows.isEmptyRow(nullptr, 0));
}

class TemplateNode : public tInstrVar {
 public:
  int run(tLocalEnv*, tDebugger*) override {
    ++runs;
    tInstrVar::operator=(tString("tmpl"));
    return 0;
  }
  int runs = 0;
};

TEST_F(VarListTest, RecordArraysMakeMissingElementsOnAccess) {
  tInstrVar holder;
  holder.ValueType('R');
  t4GLVarList* records = holder.get_t4GLVarList();
  ASSERT_NE(records, nullptr);
  EXPECT_TRUE(records->is4GLVarList());
  records->SetCount(3);
  TemplateNode node;
  records->setCreateInstr(nullptr, &node);
  EXPECT_EQ(records->templateValue.Type(), 'C');
  EXPECT_STREQ(records->templateValue.get_tString().Str(), "");  // the 4GL null of a text

  records->createOnAccess = 0;
  EXPECT_EQ((*records)[1], &records->templateValue);
  EXPECT_EQ(records->Get(1), nullptr);

  records->createOnAccess = 1;
  tInstrVar* made = (*records)[1];
  EXPECT_EQ(records->Get(1), made);
  EXPECT_STREQ(made->get_tString().Str(), "tmpl");
  EXPECT_EQ((*records)[1], made);

  records->nullNewElements = 1;
  tInstrVar* inserted = records->CreateVar(0, 1);
  EXPECT_EQ(records->Count(), 4);
  EXPECT_STREQ(inserted->get_tString().Str(), "");
  EXPECT_NE(CatchAssert([&] { records->CreateVar(4, 1); }), nullptr);
}

TEST_F(VarListTest, ClosingFrameDetachesItsBlocksAndSkipsCycles) {
  tPublicEnv app;
  tLocalEnv closing(nullptr, &app, nullptr);
  tLocalEnv other(nullptr, &app, nullptr);
  closing.IncRefs();  // the calls' own: the frames outlive the blocks here
  other.IncRefs();
  std::unique_ptr<tCodeBlock> made(MakeBlock([](tArray<tInstrVar>*, tInstrVar&) {}));
  std::unique_ptr<tCodeBlock> kept(MakeBlock([](tArray<tInstrVar>*, tInstrVar&) {}));
  made->setCrEnv(&closing);
  kept->setCrEnv(&other);
  tInstrVar outer, inner;
  ArrayOf(inner);
  ArrayOf(outer)->newEle()->setCB(made.get());
  ArrayOf(outer)->newEle()->setCB(kept.get());
  ArrayOf(outer)->newEle()->assign(inner);
  ArrayOf(inner)->newEle()->setCB(made.get());
  ArrayOf(inner)->newEle()->assign(outer);  // a cycle
  EXPECT_EQ(closing.Refs(), 4);
  outer.get_tVarList()->aSetCBLocal(&closing);
  // The closing frame's blocks give their counts back and stay bound weakly.
  EXPECT_EQ(closing.Refs(), 2);
  EXPECT_EQ(outer.get_tVarList()->Get(0)->get_tCodeBlock()->crEnv, &closing);
  EXPECT_EQ(outer.get_tVarList()->Get(0)->get_tCodeBlock()->weak, 1);
  EXPECT_EQ(outer.get_tVarList()->Get(1)->get_tCodeBlock()->crEnv, &other);
  EXPECT_EQ(outer.get_tVarList()->Get(1)->get_tCodeBlock()->weak, 0);
  EXPECT_EQ(inner.get_tVarList()->Get(0)->get_tCodeBlock()->weak, 1);
  EXPECT_EQ(outer.get_tVarList()->guard, 0);

  unsigned size = 0;
  outer.get_tVarList()->getSizeInfo(size);
  EXPECT_GT(size, sizeof(tVarList));
  outer.freeVar();
}

}  // namespace
