#include "vm/values/instrvar.h"

#include <gtest/gtest.h>

#include "lib_base/decimal.h"
#include "vm/objects/classinst.h"
#include "vm/values/contenttype.h"
#include "vm/env/env.h"
#include "vm/values/hashmap.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

class InstrVarTest : public HookedTest {};

class CountedInstance : public tClassInstance {
 public:
  using tClassInstance::tClassInstance;
  ~CountedInstance() override { ++deaths; }
  static inline int deaths = 0;
};

TEST_F(InstrVarTest, ADefaultValueBorrowsNilUntilItsFirstWrite) {
  tInstrVar v;
  EXPECT_EQ(v.Type(), 'U');
  EXPECT_TRUE(v.Borrowed());
  EXPECT_EQ(v.Content(), contentVarNull);

  v.ValueType('N');
  EXPECT_FALSE(v.Borrowed());
  EXPECT_NE(v.Content(), contentVarNull);
  rContent* own = v.Content();

  v.setNil();  // an owning value stays owning
  EXPECT_EQ(v.Type(), 'U');
  EXPECT_EQ(v.Content(), own);
  EXPECT_EQ(contentVarNull->type, 'U');
}

// Every letter: made empty, read, and released with the value (ASan checks
// the release).
TEST_F(InstrVarTest, EveryLetterIsMadeAndReleased) {
  struct Case {
    char letter;
    bool heap;  // the data word points at new heap data
  };
  const Case cases[] = {{'A', true},  {'B', true},  {'C', true},  {'D', false}, {'F', true},  {'J', false},
                        {'L', false}, {'N', false}, {'O', false}, {'R', true},  {'U', false}, {'Y', true},
                        {'X', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    auto* v = new tInstrVar();
    EXPECT_EQ(v->ValueType(c.letter), c.letter);
    EXPECT_EQ(v->Type(), c.letter);
    EXPECT_EQ(v->Data()->p != nullptr, c.heap);
    delete v;
  }
  tInstrVar v;
  v.ValueType('A');
  EXPECT_EQ(v.get_tVarList()->refCount, 1);
  EXPECT_EQ(v.get_tVarList()->holders.Count(), 1);
  v.ValueType('F');
  EXPECT_EQ(v.get_tDecimal()->precision, 16);
  EXPECT_EQ(v.get_tDecimal()->scale, 2);
}

TEST_F(InstrVarTest, MakingATextAgainStartsAnEmptyOne) {
  tInstrVar v(tString("abc"));
  v.ValueType('C');
  EXPECT_STREQ(v.get_tString().Str(), "");
}

TEST_F(InstrVarTest, DeclaredTypesShapeMaking) {
  tInstrVar logical;
  logical.ValueType('U');
  logical.Content()->setContType(ctLogical);
  EXPECT_EQ(logical.ValueType('C'), 'L');
  EXPECT_EQ(logical.Type(), 'C');
  EXPECT_EQ(logical.Data()->p, nullptr);

  tInstrVar decimal;
  decimal.ValueType('U');
  decimal.Content()->setContType(ctDecimal);
  EXPECT_EQ(AssertText([&] { decimal.ValueType('N'); }), "Invalid Type Change.");
  EXPECT_EQ(decimal.Type(), 'N');  // stored before the refusal
}

TEST_F(InstrVarTest, AnArrayDiesWithItsLastHolder) {
  Deaths::arrays() = 0;
  auto* array = new CountedVarList();
  {
    tInstrVar a;
    tInstrVar b;
    a = static_cast<tVarList*>(array);
    b = static_cast<tVarList*>(array);
    EXPECT_EQ(array->refCount, 2);
    a.clear();
    EXPECT_EQ(array->refCount, 1);
    ASSERT_EQ(array->holders.Count(), 1);
    EXPECT_EQ(array->holders[0], b.Content());
    EXPECT_EQ(Deaths::arrays(), 0);
    b.setNil();
    EXPECT_EQ(Deaths::arrays(), 1);
  }
  // Destroying the last holder releases it too.
  Deaths::arrays() = 0;
  {
    tInstrVar a;
    a = static_cast<tVarList*>(new CountedVarList());
  }
  EXPECT_EQ(Deaths::arrays(), 1);
}

TEST_F(InstrVarTest, StoringTheArrayAValueAloneHoldsKeepsIt) {
  Deaths::arrays() = 0;
  tInstrVar a;
  a = static_cast<tVarList*>(new CountedVarList());
  a.get_tVarList()->newEle()->operator=(7.0);
  a = a.get_tVarList();
  ASSERT_EQ(Deaths::arrays(), 0);
  EXPECT_EQ(a.get_tVarList()->refCount, 1);
  EXPECT_EQ(a.get_tVarList()->Get(0)->get_vekdouble(), 7.0);

  // An element array whose only holder is the value's own array.
  tVarList* outer = a.get_tVarList();
  tInstrVar* slot = outer->newEle();
  *slot = static_cast<tVarList*>(new CountedVarList());
  slot->get_tVarList()->newEle()->operator=(tString("inner"));
  a.assign(*slot);  // releases the outer array, which held the inner one
  EXPECT_EQ(Deaths::arrays(), 1);
  ASSERT_NE(a.get_tVarList(), nullptr);
  EXPECT_EQ(a.get_tVarList()->refCount, 1);
  EXPECT_STREQ(a.get_tVarList()->Get(0)->get_tString().Str(), "inner");
}

TEST_F(InstrVarTest, AnObjectHeldByAMarkedFrameContentIsNotCounted) {
  tClassInterface intf("POINT");
  CountedInstance::deaths = 0;
  auto* object = new CountedInstance(&intf, nullptr);
  tLocalEnv frame(nullptr, nullptr, nullptr);
  {
    tInstrVar v;
    v.ValueType('U');
    v.Content()->mark = 1;
    v.Content()->frame = &frame;
    v.assignObj(object);
    EXPECT_EQ(object->refCount, 0);
    EXPECT_EQ(object->getCountRefList()->Count(), 1);
    v.clear();
    EXPECT_EQ(CountedInstance::deaths, 0);
    EXPECT_EQ(object->getCountRefList()->Count(), 0);
  }
  {
    tInstrVar v;
    v.assignObj(object);
    EXPECT_EQ(object->refCount, 1);
  }  // counted: the last holder deletes it
  EXPECT_EQ(CountedInstance::deaths, 1);
}

TEST_F(InstrVarTest, ReferenceCountsStopAtTheirLimits) {
  tVarList array;
  array.delRef();
  EXPECT_EQ(array.refCount, 0);
  const std::string log = testhooks::AllLogText();
  EXPECT_NE(log.find("\n[FATAL][SERVER] ["), std::string::npos);
  EXPECT_NE(log.find("[Thread "), std::string::npos);
  EXPECT_NE(log.find("] Unlink Underflow on tVarList::delRef()\n"), std::string::npos);

  array.refCount = 32700;
  EXPECT_EQ(AssertText([&] { array.addRef(); }), "Reference counter overflow ( over 32700 ) on tVarList::addRef()");
  EXPECT_EQ(array.refCount, 32701);
  array.refCount = 0;

  tClassInterface intf("X");
  tClassInstance object(&intf, nullptr);
  testhooks::Clear();
  object.delRef();
  EXPECT_EQ(object.refCount, 0);
  EXPECT_NE(testhooks::AllLogText().find("] Unlink Underflow on tClassInstance::delRef()"), std::string::npos);
  object.refCount = 32700;
  EXPECT_EQ(AssertText([&] { object.addRef(); }),
            "Reference counter overflow ( over 32700 ) on tClassInstance::addRef()");
  object.refCount = 0;

  tHashMap json(nullptr);
  json.refCount = 32700;
  EXPECT_EQ(AssertText([&] { json.addRef(nullptr); }),
            "Reference counter overflow ( over 32700 ) on tHashMap::addRef()");
  json.refCount = 0;
}

TEST_F(InstrVarTest, SavedContentsComeBackInOrder) {
  tInstrVar v;
  v = 1.0;
  rContent* first = v.Content();
  v.newValue();
  EXPECT_NE(v.Content(), first);
  v = tString("intermediate");  // freed by deleteValue (ASan)
  v.deleteValue();
  EXPECT_EQ(v.Content(), first);
  EXPECT_EQ(v.get_vekdouble(), 1.0);

  v.deleteValue();  // nothing saved: nil
  EXPECT_EQ(v.Type(), 'U');

  // A borrowing value keeps pointing at what it borrows.
  tInstrVar borrower;
  borrower.newValue();
  EXPECT_EQ(borrower.Content(), contentVarNull);
  borrower.deleteValue();
  EXPECT_TRUE(borrower.Borrowed());
}

TEST_F(InstrVarTest, DestroyingAValueWithSavedOwnContentsLogsEach) {
  {
    tInstrVar v;
    v = tString("a");
    v.newValue();
    v = tString("b");
    v.newValue();
  }
  int unexpected = 0;
  for (const CapturedLog& line : testhooks::Logs())
    if (line.text.find("*** UNEXPECTED freeRefContentList of rContent ") != std::string::npos &&
        line.text.find("FIsRef 0") != std::string::npos)
      ++unexpected;
  EXPECT_EQ(unexpected, 2);
}

TEST_F(InstrVarTest, FreeVarReleasesStructuresThatHoldEachOther) {
  Deaths::arrays() = 0;
  tInstrVar a;
  tInstrVar b;
  a = static_cast<tVarList*>(new CountedVarList());
  b = static_cast<tVarList*>(new CountedVarList());
  a.get_tVarList()->newEle()->assign(b);
  b.get_tVarList()->newEle()->assign(a);
  tVarList* cycle = a.get_tVarList();
  a.setNil();
  b.setNil();
  EXPECT_EQ(Deaths::arrays(), 0);  // the cycle keeps both
  delete cycle;                    // what freeVar does: the other one goes with it
  EXPECT_EQ(Deaths::arrays(), 2);
  Deaths::arrays() = 0;

  tInstrVar c;
  tInstrVar d;
  c = static_cast<tVarList*>(new CountedVarList());
  d = static_cast<tVarList*>(new CountedVarList());
  c.get_tVarList()->newEle()->assign(d);
  d.get_tVarList()->newEle()->assign(c);
  c.freeVar();
  d.freeVar();
  EXPECT_EQ(Deaths::arrays(), 2);
  EXPECT_EQ(c.Type(), 'U');
  EXPECT_EQ(d.Type(), 'U');
}

TEST_F(InstrVarTest, ClearingAFieldValueEmptiesTheFieldAndKeepsTheBinding) {
  FakeField field("NAME", 'C');
  field.text = "old";
  tInstrVar v;
  v.assignFld(&field);
  EXPECT_EQ(v.ContentKind(), ckField);
  EXPECT_EQ(v.Type(), 'C');
  v.clear();
  EXPECT_EQ(field.nulled, 1);
  EXPECT_EQ(field.text, "");
  EXPECT_EQ(v.ContentKind(), ckField);
  // Making data keeps the field's type: the field is only emptied.
  EXPECT_EQ(v.ValueType('N'), 'C');
  EXPECT_EQ(v.ContentKind(), ckField);
}

TEST_F(InstrVarTest, NodeDefaults) {
  class Listener : public tValueChangeListener {
   public:
    int valueChanged(tInstrVar* value) override {
      seen = value;
      return 9;
    }
    tInstrVar* seen = nullptr;
  } listener;
  tInstrVar v;
  EXPECT_EQ(v.emitValueChanged(), 0);
  v.setValueChangeListener(&listener);
  EXPECT_EQ(v.emitValueChanged(), 9);
  EXPECT_EQ(listener.seen, &v);
  EXPECT_EQ(v.eType(), 0);
  EXPECT_STREQ(v.instrName(), "GENERIC INSTR");
  EXPECT_EQ(v.getHash(), -1);
  EXPECT_EQ(v.run(nullptr, nullptr), 0);
  EXPECT_TRUE(v.isEquals(&v));
  tInstrVar other;
  EXPECT_FALSE(v.isEquals(&other));
  EXPECT_EQ(AssertText([&] { v.clone(); }), "method clone not implemented!");
}

TEST_F(InstrVarTest, CopiesTakeTextsAndShareArrays) {
  tInstrVar text(tString("hello"));
  tInstrVar copy(text);
  EXPECT_STREQ(copy.get_tString().Str(), "hello");
  EXPECT_NE(copy.Content(), text.Content());

  tInstrVar array;
  array.ValueType('A');
  tInstrVar shared(array);
  EXPECT_EQ(shared.get_tVarList(), array.get_tVarList());
  EXPECT_EQ(array.get_tVarList()->refCount, 2);
}

}  // namespace
